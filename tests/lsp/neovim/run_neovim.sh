#!/usr/bin/env bash
# Runs diagnostic.lua in a headless Neovim against tavrin-lsp and compares
# what Neovim's client received with the expected line and message.
#   run_neovim.sh SERVER WORK_DIR
# Exits 77 (skipped) when nvim is not installed; scripts/test.sh installs it.
set -euo pipefail
server=$1
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v nvim >/dev/null; then
    echo "lsp_neovim: skipped, nvim is not installed (apt-get install neovim)"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
printf 'LDAU 1\n  FOO 2   # not an instruction\nSTOP\n' >"$work/program.asm"
TAVRIN_LSP=$server TAVRIN_SOURCE=$work/program.asm TAVRIN_RESULT=$work/result.txt \
    HOME=$work XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache \
    nvim --headless --clean -c "luafile $here/diagnostic.lua" </dev/null
expected='2: Unknown command: FOO 2'
actual=$(cat "$work/result.txt")
if [ "$actual" != "$expected" ]; then
    echo "lsp_neovim: expected \"$expected\", Neovim got \"$actual\"" >&2
    exit 1
fi
echo "lsp_neovim: Neovim received \"$actual\""
