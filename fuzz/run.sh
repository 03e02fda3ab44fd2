#!/usr/bin/env bash
# Runs the assembler fuzzer for a fixed time on a fresh seed corpus made from
# the examples. Fails on any crash or sanitizer report; prints the number of
# executions.
#   fuzz/run.sh <fuzz_parse binary> <seconds>
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 <fuzz_parse binary> <seconds>" >&2
    exit 2
fi
binary=$1
seconds=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work="$root/build/fuzz-parse"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$root"/examples/*.asm "$work/corpus/"

status=0
"$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt" | tail -n 1)
echo "fuzz_parse: ${executions:-unknown} executions in ${seconds} s"
if [ "$status" -ne 0 ] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$work/log.txt"; then
    echo "fuzz_parse: FAILED (exit $status); log: $work/log.txt" >&2
    tail -n 60 "$work/log.txt" >&2
    exit 1
fi
echo "fuzz_parse: no crash and no sanitizer report"
