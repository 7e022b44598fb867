import pytest

from engine_runner import Engine


@pytest.fixture
def engine(tmp_path):
    return Engine(tmp_path)
