#!/usr/bin/env bash
# Grades a class: 300 submissions of a 10-test exercise through
# `tavrin-run --check`, and reports the wall-clock time. Exits with 1 when it
# takes 5 s or more.
#
# The exercise asks for the Collatz sequence of n on Port A and its length on
# port 0 (about 30 lines, a few thousand instructions per test). The class:
# 250 working solutions written in slightly different ways, 30 with an
# off-by-one mistake, 10 that do not assemble and 10 that never stop, which
# run every test to its step limit of 100 000 instructions.
#
# Usage: bench/exercise/check_bench.sh build/bench/cli/tavrin-run [JOBS]
set -euo pipefail
runner=$(realpath "${1:?usage: $0 PATH/TO/tavrin-run [JOBS]}")
jobs=${2:-$(nproc)}
limit_ms=5000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    echo 'title = "Collatz"'
    echo 'steps = 100000'
    for n in 1 2 3 6 7 9 27 97 871 6171; do
        # The sequence from n down to 1, as the model computes it.
        values=() ; v=$n
        while [ "$v" -ne 1 ]; do
            values+=("$v")
            if [ $((v % 2)) -eq 0 ]; then v=$((v / 2)); else v=$((3 * v + 1)); fi
        done
        values+=(1)
        list=$(IFS=,; echo "${values[*]}")
        printf '\n[[test]]\nname = "n = %s"\ninput = [%s]\n[test.expect]\nA = [%s]\noutput = [%s]\n' \
            "$n" "$n" "$list" "${#values[@]}"
    done
} > "$work/collatz.toml"

model() {  # $1: a comment that makes each file a little different
    cat <<ASM
# Collatz - $1
        IN
        STAD n
        LDAU 0
        STAD count
        IOPTU 65537
next:
        LDAD n
        OUT
        LDAD count
        ADDU 1
        STAD count
        LDAD n
        CMPU 1
        JZ done
        MODU 2
        CMPU 0
        JZ even
        LDAD n
        MULU 3
        ADDU 1
        STAD n
        JMP next
even:
        LDAD n
        DIVU 2
        STAD n
        JMP next
done:
        IOPTU 0
        LDAD count
        OUT
        STOP
ASM
}

for i in $(seq 1 300); do
    file="$work/student$(printf %03d "$i").asm"
    if [ "$i" -le 250 ]; then
        model "student $i" > "$file"
    elif [ "$i" -le 280 ]; then
        model "student $i" | sed '0,/LDAU 0/s//LDAU 1/' > "$file"  # counts one too many
    elif [ "$i" -le 290 ]; then
        model "student $i" | sed 's/DIVU 2/DIVD 2/' > "$file"  # does not assemble
    else
        model "student $i" | sed 's/^        JMP next$/        JMP even/' > "$file"  # never stops
    fi
done

start=$(date +%s%N)
set +e
"$runner" --check "$work/collatz.toml" -j "$jobs" "$work"/student*.asm > "$work/out.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))

passed=$(grep -c ': 10/10 points$' "$work/out.txt" || true)
echo "300 submissions x 10 tests, $jobs jobs: ${elapsed_ms} ms (exit $status, $passed with 10/10 points)"
if [ "$status" -ne 5 ] || [ "$passed" -ne 250 ]; then
    echo "unexpected results:" >&2
    grep -v PASS "$work/out.txt" | head -20 >&2
    exit 1
fi
if [ "$elapsed_ms" -ge "$limit_ms" ]; then
    echo "slower than ${limit_ms} ms" >&2
    exit 1
fi
