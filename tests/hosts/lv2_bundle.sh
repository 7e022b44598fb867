#!/usr/bin/env bash
# Checks the built LV2 bundle through a real LV2 host library (lilv): it is listed, named
# "Vardello", has a stereo audio input and a stereo audio output, and reports the version the
# build declares (project VERSION in CMakeLists.txt).
# Usage: lv2_bundle.sh <folder holding Vardello.lv2>
set -euo pipefail
export LV2_PATH="$1"
uri="https://zamp.audio/plugins/vardello"

if ! lv2ls | grep -Fxq "$uri"; then
    echo "lv2ls does not list $uri; it lists:"
    lv2ls
    exit 1
fi

info="$(lv2info "$uri")"
fail() { echo "$1"; echo "$info"; exit 1; }

echo "$info" | grep -Eq '^[[:space:]]*Name:[[:space:]]+Vardello$' || fail "the plug-in is not named Vardello"

# One line per audio port: direction and channel designation.
ports="$(echo "$info" | awk '
    /^\tPort [0-9]+:/ { if (audio) print dir, side; audio = 0; dir = ""; side = "" }
    /lv2core#AudioPort/ { audio = 1 }
    /lv2core#InputPort/ { dir = "in" }
    /lv2core#OutputPort/ { dir = "out" }
    /Designation:.*port-groups#left/ { side = "left" }
    /Designation:.*port-groups#right/ { side = "right" }
    END { if (audio) print dir, side }')"

expected="$(printf 'in left\nin right\nout left\nout right')"
[ "$(echo "$ports" | sort)" = "$expected" ] || fail "audio ports are not stereo in and stereo out: $ports"
echo "listed as $uri: stereo in, stereo out"

# The version as lilv reads it (its Turtle dump of the plug-in): the release's revision and the
# minor and micro numbers, against the build's declaration.
declared="$(sed -n 's/^project(Vardello VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"
[ -n "$declared" ] || fail "no project VERSION in CMakeLists.txt"
dump="$(mktemp)"
trap 'rm -f "$dump"' EXIT
lv2info -p "$dump" "$uri" > /dev/null
grep -Fq "doap:revision \"$declared\"" "$dump" || fail "the bundle's revision is not $declared: $(grep -F 'doap:revision' "$dump")"
IFS=. read -r _ minor micro <<< "$declared"
grep -Eq "lv2:minorVersion $minor ;" "$dump" && grep -Eq "lv2:microVersion $micro ;" "$dump" \
    || fail "the bundle's minor and micro versions are not those of $declared"
echo "reports version $declared"
