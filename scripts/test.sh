#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  1. the Release build with all tests (GUI tests on Qt's offscreen platform),
#  2. the core tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
#  3. the threaded tests under ThreadSanitizer,
#  4. each fuzz target (the assembler, the machine, the language server) for a
#     fixed time,
#  5. the browser edition: built first, so that the runner's tests of step 1
#     also run its WebAssembly build under Node; its page tested last in
#     headless Chromium;
#  6. the VS Code extension: type-checked, packed into a .vsix from the
#     Release build's grammar writer, and its grammar and package tested.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)
jobs=$(nproc)
fuzz_seconds=${TAVRIN_FUZZ_SECONDS:-60}

tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}" "${TAVRIN_FUZZ_PACKAGES[@]}" \
    "${TAVRIN_EDITOR_TEST_PACKAGES[@]}" "${TAVRIN_DUMP_TEST_PACKAGES[@]}" xvfb xauth locales \
    libxml2-utils

# The assembler must fold letters the same way under a Turkish locale.
if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
    localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 || echo "warning: tr_TR.UTF-8 locale not available"
fi

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

step() { printf '\n=== %s ===\n' "$*"; }

step "Browser edition: build"
tavrin_install "${TAVRIN_WEB_PACKAGES[@]}"
tavrin_build_web "$jobs"

step "Release build and all tests"
cmake -S "$root" -B "$root/build/test-release" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/test-release" --parallel "$jobs"
ctest --test-dir "$root/build/test-release" --parallel "$jobs" --timeout 300

step "Core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build/test-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_SANITIZE=address,undefined -DTAVRIN_GUI=OFF -DTAVRIN_BENCH=OFF
cmake --build "$root/build/test-asan" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/test-asan" -L core --parallel "$jobs" --timeout 600

step "Threaded tests under ThreadSanitizer"
cmake -S "$root" -B "$root/build/test-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_SANITIZE=thread -DTAVRIN_BENCH=OFF
cmake --build "$root/build/test-tsan" --parallel "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$root/build/test-tsan" -L tsan --parallel "$jobs" --timeout 600

step "Fuzzing each target for ${fuzz_seconds} s"
CXX=clang++ cmake -S "$root" -B "$root/build/test-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRIN_FUZZ=ON -DTAVRIN_GUI=OFF -DTAVRIN_BENCH=OFF -DTAVRIN_TESTS=OFF
for target in parse run lsp; do
    cmake --build "$root/build/test-fuzz" --parallel "$jobs" --target "fuzz_$target"
    "$root/fuzz/run.sh" "$root/build/test-fuzz/fuzz/fuzz_$target" "$fuzz_seconds"
done

step "Browser edition: the page in headless Chromium"
(cd "$root/web" && node --test tests/)

step "VS Code extension: type check, .vsix and its tests"
tavrin_install "${TAVRIN_VSCODE_PACKAGES[@]}"
tavrin_build_vscode "$root/build/test-release"
(cd "$root/editors/vscode" && TAVRIN_BUILD_DIR="$root/build/test-release" node --test tests/)

step "All tests passed"
