#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz with libFuzzer for a number of minutes.
# Usage: scripts/fuzz.sh TARGET MINUTES [libFuzzer options...]
#   TARGET: sample_wav sample_aiff sample_flac sample_mp3 sample_ogg sample_m4a state settings
#           engine_line network_answer manifest
#   FUZZ_WORKERS=N  fuzzing processes at once (default 1); FUZZ_BUILD=dir (default build-fuzz);
#   FUZZ_BUILD_JOBS=N  compile jobs of the build (default: all cores)
# The clang build (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer's coverage) is
# configured in FUZZ_BUILD on first use. The run grows a working corpus in
# FUZZ_BUILD/fuzz/TARGET/corpus, starting from the checked-in tests/fuzz/corpus/TARGET (only read),
# and saves each input that crashed, hung or ran out of memory in FUZZ_BUILD/fuzz/TARGET/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

targets="sample_wav sample_aiff sample_flac sample_mp3 sample_ogg sample_m4a state settings engine_line network_answer manifest"
if [ $# -lt 2 ] || ! [[ " $targets " == *" $1 "* ]] || ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 TARGET MINUTES [libFuzzer options...]" >&2
    echo "targets: $targets" >&2
    exit 2
fi
target="$1"
minutes="$2"
shift 2
build="${FUZZ_BUILD:-build-fuzz}"
workers="${FUZZ_WORKERS:-1}"

if ! grep -qs '^VARDELLO_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g1"
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVARDELLO_FUZZ=ON -DVARDELLO_TESTS=OFF -DVARDELLO_BENCH=OFF \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "${launcher[@]}"
fi
cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target "fuzz_$target"

# A dictionary of the input's tokens: chunk and box names of each sample format, XML markup of a
# state and of the settings file, JSON and field names of the engine's lines and the network's answers.
case "$target" in
    sample_*) dict="tests/fuzz/dict/${target#sample_}.dict" ;;
    state) dict="tests/fuzz/dict/xml.dict" ;;
    settings) dict="tests/fuzz/dict/settings.dict" ;;
    *) dict="tests/fuzz/dict/json.dict" ;;
esac

out="$build/fuzz/$target"
mkdir -p "$out/corpus" "$out/findings"
log="$out/fuzz.log"
seeds="tests/fuzz/corpus/$target"

# Fork mode: the fuzzing runs in child processes, so a fault is saved and the run goes on to find
# the next one instead of ending at the first.
set +e
"$build/fuzz_$target" "$out/corpus" "$seeds" \
    -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -dict="$dict" -artifact_prefix="$out/findings/" -print_final_stats=1 "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

echo
echo "== $target: $minutes min with $workers worker(s), log in $log"
last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
echo "executions: $(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")"
echo "coverage:   $(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$last" || echo unknown)"
echo "corpus:     $(find "$out/corpus" -type f | wc -l) inputs in $out/corpus"
findings=$(find "$out/findings" -type f | sort)
if [ -n "$findings" ]; then
    echo "findings:   $(wc -l <<<"$findings")"
    sed 's/^/  /' <<<"$findings"
    # The crashes by their first report (addresses and process ids left out), with one input each:
    # many inputs usually share a fault.
    crashes=$(grep '/crash-' <<<"$findings" || true)
    if [ -n "$crashes" ]; then
        echo "crashes by report:"
        while read -r f; do
            report=$(timeout 60 "$build/fuzz_$target" "$f" 2>&1 \
                | grep -m1 -E 'runtime error|ERROR: AddressSanitizer|check failed|deadly signal' \
                | sed -E 's/0x[0-9a-f]+//g; s/==[0-9]+==//g; s/-?[0-9]{3,}/N/g' || true)
            echo "${report:-no report on replay (a suppressed report?)}	$f"
        done <<<"$crashes" | sort | awk -F'\t' '{ n[$1]++; if (!($1 in first)) first[$1] = $2 }
            END { for (r in n) printf "  %d x %s\n      e.g. %s\n", n[r], r, first[r] }'
    fi
else
    echo "findings:   none"
fi
exit "$status"
