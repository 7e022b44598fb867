#!/usr/bin/env bash
# Installs a release build as a user would (`cmake --install BUILD --prefix P`) into a temporary
# prefix, then loads what was installed, not what was built: the LV2 bundle from P/lib/lv2 through
# lilv (lv2_bundle.sh), the VST3 module from P/lib/vst3 through its factory (vst3_factory.py); the
# stand-alone application must be an executable in P/bin. None of them may carry the test hooks.
# With a fourth argument, a build configured with the test hooks, installing that one must be
# refused with a message that says why, and copy nothing.
# Usage: install_release.sh <release build> <lv2_host program> <python> [<build with test hooks>]
set -euo pipefail
release="$1"
host="$2"
python="$3"
hooked="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "install_release: $1"; exit 1; }

if ! grep -qs '^VARDELLO_TEST_HOOKS:BOOL=OFF' "$release/CMakeCache.txt"; then
    fail "$release is not a release build configured without test hooks: scripts/setup.sh configures and builds one"
fi

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$release" --prefix "$prefix/usr" || fail "cmake --install $release failed"
vst3="$prefix/usr/lib/vst3/Vardello.vst3"
lv2="$prefix/usr/lib/lv2/Vardello.lv2"
app="$prefix/usr/bin/Vardello"
[ -f "$lv2/manifest.ttl" ] || fail "no LV2 bundle in lib/lv2: $(cd "$prefix" && find . | sort)"
module="$(find "$vst3/Contents" -name Vardello.so -path '*-linux/*' | head -1)"
[ -n "$module" ] || fail "no VST3 module in lib/vst3: $(cd "$prefix" && find . | sort)"
[ -x "$app" ] && [ -f "$app" ] || fail "no stand-alone application in bin"
tops="$(cd "$prefix/usr" && find . -mindepth 1 -not -path './lib/vst3/Vardello.vst3/*' -not -path './lib/lv2/Vardello.lv2/*' | sort)"
expected="$(printf '%s\n' ./bin ./bin/Vardello ./lib ./lib/lv2 ./lib/lv2/Vardello.lv2 ./lib/vst3 ./lib/vst3/Vardello.vst3)"
[ "$tops" = "$expected" ] || fail "installed other than the three products: $tops"
for f in "$module" "$lv2"/*.so "$app"; do
    if grep -Fq VD_TEST_CATALOG "$f"; then
        fail "$f carries the test hooks"
    fi
done
echo "installed: lib/vst3/Vardello.vst3, lib/lv2/Vardello.lv2, bin/Vardello"

bash "$here/lv2_bundle.sh" "$prefix/usr/lib/lv2" "$host" || fail "the installed LV2 bundle does not load"
"$python" "$here/vst3_factory.py" "$module" || fail "the installed VST3 module does not load"

if [ -n "$hooked" ]; then
    refused="$prefix/refused"
    if out="$(cmake --install "$hooked" --prefix "$refused" 2>&1)"; then
        fail "a build with test hooks was installed"
    fi
    echo "$out" | grep -q "VARDELLO_TEST_HOOKS=ON" && echo "$out" | grep -q "catalog" \
        || fail "the refusal does not say why: $out"
    [ -z "$(find "$refused" -type f 2>/dev/null)" ] || fail "the refused install copied files: $(find "$refused" -type f)"
    echo "a build with test hooks is refused"
fi
