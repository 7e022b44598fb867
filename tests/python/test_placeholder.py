def test_python_runner_works():
    assert 1 + 1 == 2
