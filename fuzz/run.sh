#!/usr/bin/env bash
# Runs one fuzz target for a fixed time and fails on any crash, sanitizer
# report or broken property; prints the executions and their rate.
#   fuzz/run.sh TARGET SECONDS
# TARGET is "parse", "run" or "lsp" (built here in build/fuzz with clang, installed if
# missing) or the path of a fuzz_parse, fuzz_run or fuzz_lsp binary. Each run starts from
# the committed seeds in fuzz/corpus/<name>/ (and for parse the examples) and
# writes what it finds to build/fuzz-<name>/: new inputs to
# corpus/, a failing input to artifacts/, the whole output to log.txt.
# Replay a failing input with: <binary> build/fuzz-<name>/artifacts/<file>
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 parse|run|lsp|<fuzz binary> <seconds>" >&2
    exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
root=$(tavrin_root)
seconds=$2

case $1 in
    parse | run | lsp)
        name=$1
        tavrin_install cmake make "${TAVRIN_FUZZ_PACKAGES[@]}"
        binary="$root/build/fuzz/fuzz/fuzz_$name"
        if [ ! -f "$root/build/fuzz/CMakeCache.txt" ]; then
            CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DTAVRIN_FUZZ=ON -DTAVRIN_GUI=OFF -DTAVRIN_BENCH=OFF -DTAVRIN_TESTS=OFF >/dev/null
        fi
        cmake --build "$root/build/fuzz" --parallel "$(nproc)" --target "fuzz_$name" >/dev/null
        ;;
    *)
        binary=$1
        name=$(basename "$binary")
        name=${name#fuzz_}
        ;;
esac
if [ ! -x "$binary" ]; then
    echo "$0: no fuzz binary at $binary" >&2
    exit 2
fi

work="$root/build/fuzz-$name"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
seeds=()
[ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
[ "$name" = parse ] && cp "$root"/examples/*.asm "$work/corpus/"
options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
    -artifact_prefix="$work/artifacts/")
[ -f "$binary.dict" ] && options+=(-dict="$binary.dict")

echo "fuzz_$name: ${seconds} s, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
status=0
"$binary" "${options[@]}" "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1 || status=$?

stat() { sed -n "s/^stat::$1: *//p" "$work/log.txt" | tail -n 1; }
echo "fuzz_$name: $(stat number_of_executed_units) executions ($(stat average_exec_per_sec)/s)," \
    "$(stat new_units_added) new inputs, peak RSS $(stat peak_rss_mb) MB"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ] ||
    grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$work/log.txt"; then
    echo "fuzz_$name: FAILED (exit $status); log: $work/log.txt" >&2
    ls "$work/artifacts" >&2
    tail -n 60 "$work/log.txt" >&2
    exit 1
fi
echo "fuzz_$name: no crash, no sanitizer report, no broken property"
