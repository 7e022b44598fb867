// Compiled into the test runner of the sanitizer build only. The runtimes ask for these defaults
// at start-up, so the runner behaves the same from CTest, a shell or a debugger; a variable set
// by hand (ASAN_OPTIONS, UBSAN_OPTIONS) still adds to them.

extern "C"
{
const char* __asan_default_options();
const char* __ubsan_default_options();

// Any report ends the run with an error. Leaks are not looked for: the only ones are the
// framework's process-wide X11 and GLX state.
const char* __asan_default_options()
{
    return "detect_leaks=0:halt_on_error=1:abort_on_error=0:allow_user_segv_handler=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" VARDELLO_SOURCE_DIR "/tests/sanitizers/ubsan.supp";
}
}
