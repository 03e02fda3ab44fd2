#!/usr/bin/env bash
# What recording every run costs the core loop: the same driver
# (recording_cost.cpp) built against today's machine and against the machine
# of a commit from before recording (default ca0e95f), run in alternation;
# prints the best of each in M instructions/s and today's share of the old.
#   bench/recording/recording_cost.sh [BASE] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
base=${1:-ca0e95f}
rounds=${2:-9}
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/base" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

build() {  # source tree, build folder
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_GUI=OFF -DTAVRIN_TESTS=OFF \
        -DTAVRIN_BENCH=OFF >/dev/null
    cmake --build "$2" --parallel "$(nproc)" --target tavrin_board >/dev/null
    g++ -std=c++20 -O2 -I"$1" "$root/bench/recording/recording_cost.cpp" "$2/board/libtavrin_board.a" \
        "$2/machine/libtavrin_machine.a" "$2/isa/libtavrin_isa.a" "$2/word/libtavrin_word.a" \
        -lpthread -o "$2/recording_cost"
}
git -C "$root" worktree add --detach "$work/base" "$base" >/dev/null 2>&1
build "$work/base" "$work/base-build"
build "$root" "$work/head-build"

for loop in arithmetic flood; do
    best_base=0
    best_head=0
    for _ in $(seq "$rounds"); do
        b=$("$work/base-build/recording_cost" "$loop")
        h=$("$work/head-build/recording_cost" "$loop")
        best_base=$(echo "$b $best_base" | awk '{print ($1 > $2) ? $1 : $2}')
        best_head=$(echo "$h $best_head" | awk '{print ($1 > $2) ? $1 : $2}')
    done
    echo "$loop: before recording $best_base, recorded $best_head M instructions/s:" \
        "$(echo "$best_head $best_base" | awk '{printf "%.1f %%", 100 * $1 / $2}')"
done
