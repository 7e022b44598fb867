#!/usr/bin/env bash
# Runs every test (C++ and Python) of an already built tree. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --parallel
# Some tests open windows: give them a virtual display when none is there.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" ctest --test-dir "$build" --output-on-failure --parallel 8
fi
exec ctest --test-dir "$build" --output-on-failure --parallel 8
