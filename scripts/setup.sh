#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then configures and builds the test
# build, its sanitizer twin (<build-dir>-san) and a release build without test hooks (<build-dir>-release).
# Usage: scripts/setup.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

mapfile -t packages < <(grep -v '^\s*#' scripts/packages.txt | sed '/^\s*$/d')
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# The developer's test build carries the test hooks; a release build is configured without them.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARDELLO_TEST_HOOKS=ON "${launcher[@]}"
cmake --build "$build" --parallel
# The same sources once more under AddressSanitizer and UndefinedBehaviorSanitizer, for the tests
# that need no window and the replays of the fuzz corpus (scripts/test.sh runs them too).
cmake -S . -B "$build-san" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARDELLO_TEST_HOOKS=ON \
    -DVARDELLO_SANITIZE=ON -DVARDELLO_BENCH=OFF "${launcher[@]}"
cmake --build "$build-san" --parallel --target vardello_tests vardello_fuzz_replays
# A release build as users get it (no test hooks; the plug-ins and the stand-alone only), which the
# install test installs and loads.
cmake -S . -B "$build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARDELLO_TEST_HOOKS=OFF \
    -DVARDELLO_TESTS=OFF -DVARDELLO_BENCH=OFF "${launcher[@]}"
cmake --build "$build-release" --parallel --target Vardello_VST3 Vardello_LV2 Vardello_Standalone
