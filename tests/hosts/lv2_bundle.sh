#!/usr/bin/env bash
# Checks the built LV2 bundle through a real LV2 host library (lilv): it is listed, named
# "Vardello", has a stereo audio input and a stereo audio output, reports the version the build
# declares (project VERSION in CMakeLists.txt), its choice and switch parameters offer scale points
# whose values are their entries' indices, a host that sets a parameter to a scale point's value
# saves that entry in the plug-in's state, and its maintainer is the maker the build names (its
# web site and a mailto: link to its support address), with no empty link in any Turtle file.
# Usage: lv2_bundle.sh <folder holding Vardello.lv2> <lv2_host program>
set -euo pipefail
export LV2_PATH="$1"
host="$2"
here="$(cd "$(dirname "$0")" && pwd)"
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

sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT

# The version as lilv reads it (its Turtle dump of the plug-in): the release's revision and the
# minor and micro numbers, against the build's declaration.
declared="$(sed -n 's/^project(Vardello VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")"
[ -n "$declared" ] || fail "no project VERSION in CMakeLists.txt"
dump="$sandbox/plugin.ttl"
lv2info -p "$dump" "$uri" > /dev/null
grep -Fq "doap:revision \"$declared\"" "$dump" || fail "the bundle's revision is not $declared: $(grep -F 'doap:revision' "$dump")"
IFS=. read -r _ minor micro <<< "$declared"
grep -Eq "lv2:minorVersion $minor ;" "$dump" && grep -Eq "lv2:microVersion $micro ;" "$dump" \
    || fail "the bundle's minor and micro versions are not those of $declared"
echo "reports version $declared"

# The maintainer as a host shows it, against the build's one definition of the maker's addresses.
# The host itself fails on an empty or file-relative link.
plugin_cmake="$here/../../cmake/Plugin.cmake"
maker_value() { sed -n "s/^set(VARDELLO_MAKER_$1 \"\(.*\)\")$/\1/p" "$plugin_cmake"; }
site="$(maker_value SITE)"
email="$(maker_value EMAIL)"
company="$(sed -n 's/^ *COMPANY_NAME "\(.*\)"$/\1/p' "$plugin_cmake")"
[ -n "$site" ] && [ -n "$email" ] && [ -n "$company" ] || fail "no maker's site, e-mail or name in cmake/Plugin.cmake"
author="$("$host" "$uri" author)" || fail "the maintainer's links are empty or file-relative: $author"
field() { echo "$author" | awk -F '\t' -v k="$1" '$1 == k { print $2 }'; }
[ "$(field name)" = "$company" ] || fail "the maintainer is not $company: $author"
[[ "$(field homepage)" =~ ^https://$site/?$ ]] || fail "the maintainer's homepage is not the web site of $site: $author"
[ "$(field email)" = "mailto:$email" ] || fail "the maintainer's e-mail is not mailto:$email: $author"
bundle="$LV2_PATH/Vardello.lv2"
empty="$(grep -Fn '<>' "$bundle"/*.ttl || true)"
[ -z "$empty" ] || fail "empty links in the bundle's Turtle files: $empty"
if echo "$info" | grep -E '^[[:space:]]*Author (Email|Homepage):' | grep -Fq 'file:'; then
    fail "lv2info shows a file link for the author"
fi
echo "maintainer: $(field name), $(field homepage), $(field email)"

# Scale points as a host reads them to build a menu: entry k carries the value k.
points="$("$host" "$uri" points)"
[ -n "$points" ] || fail "no parameter has scale points"
wrong="$(echo "$points" | awk -F '\t' '{ for (i = 4; i <= NF; ++i) { split($i, p, "="); if (p[1] != i - 4) print $1 ": " $i } }')"
[ -z "$wrong" ] || fail "scale points whose value is not their index: $wrong"
for menu in $'Model\t0\t2\t0=SMALL\t1=MEDIUM\t2=LARGE' \
            $'Grid\t0\t5\t0=1/4\t1=1/8\t2=1/8T\t3=1/16\t4=1/16T\t5=1/32' \
            $'Only keys\t0\t1\t0=OFF\t1=ON' $'Preview\t0\t1\t0=OFF\t1=ON'; do
    echo "$points" | grep -Fxq "$menu" || fail "no menu $menu among: $points"
done
echo "scale points: $(echo "$points" | wc -l) menus, each point's value its index"

# A host picks a menu entry and saves the project: the state holds that entry.
saved() {
    HOME="$sandbox" XDG_CONFIG_HOME= XDG_DATA_HOME= VD_SUPPORT_DIR="$sandbox/support" VD_UPDATE_URL="file:///nonexistent/versions.json" \
        "$host" "$uri" set "$1" "$2" | /usr/bin/python3 "$here/juce_state.py"
}
# parameter label | menu entry | state id | saved value
for choice in "Model|LARGE|model|2" "Grid|1/16|grid|3" "Model|SMALL|model|0" "Only drums|ON|fam3|1"; do
    IFS='|' read -r label entry id value <<< "$choice"
    state="$(saved "$label" "$entry")" || fail "no state saved after setting $label to $entry"
    echo "$state" | grep -Eq "^$id $value(\.0)?$" \
        || fail "$label set to $entry saves: $(echo "$state" | grep "^$id ")"
done
echo "a host's menu choice is saved as that entry"
