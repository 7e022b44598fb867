#!/usr/bin/env bash
# Runs every test (C++ and Python) of an already built tree, then the C++ tests that need no window
# and the replays of the fuzz corpus once more in its sanitizer twin (<build-dir>-san, made by
# scripts/setup.sh); a sanitizer report fails its test. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
san="$build-san"
if [ ! -d "$san" ]; then
    echo "test.sh: $san is missing: scripts/setup.sh configures it" >&2
    exit 1
fi
cmake --build "$build" --parallel
cmake --build "$san" --parallel --target vardello_tests vardello_fuzz_replays
# The release build that the install test installs (setup.sh makes it): brought up to date too.
if [ -d "$build-release" ]; then
    cmake --build "$build-release" --parallel --target Vardello_VST3 Vardello_LV2 Vardello_Standalone
fi

# Some tests open windows: give them a virtual display when none is there.
run_ctest() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1200x24" ctest "$@"
    else
        ctest "$@"
    fi
}

status=0
run_ctest --test-dir "$build" --output-on-failure --parallel 8 || status=1
echo "== the same C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir "$san" --output-on-failure --parallel 8 || status=1
exit "$status"
