#!/usr/bin/env bash
# installs_batch_tool.sh BUILD: installs BUILD into a temporary prefix and uses the batch tool
# from there as a shell user would: by name on the PATH, its manual page found by man under
# the prefix, and its bash completion where bash-completion looks for it.
set -euo pipefail
. "$(dirname "$0")/installed_prefix.sh"
export PATH=$prefix/bin:$PATH
[ "$(command -v quorvan-cli)" = "$prefix/bin/quorvan-cli" ] || fail "quorvan-cli is not on the PATH"
quorvan-cli --version >/dev/null || fail "the installed quorvan-cli does not run"
printf 'b\r\na\r\nb\r\n' | quorvan-cli -q dedupe then sort > sorted.txt.$$ &&
  cmp -s sorted.txt.$$ <(printf 'a\r\nb\r\n') || fail "the installed chain gives other lines"
rm -f sorted.txt.$$

page=$prefix/share/man/man1/quorvan-cli.1
completion=$prefix/share/bash-completion/completions/quorvan-cli
[ -f "$page" ] || fail "no share/man/man1/quorvan-cli.1"
[ -f "$completion" ] || fail "no share/bash-completion/completions/quorvan-cli"
if command -v man >/dev/null; then
  # As after an install into ~/.local: man finds the page beside the bin/ on the PATH.
  rendered=$(unset MANPATH; LC_ALL=C.UTF-8 man quorvan-cli 2>&1) || true
  [[ $rendered == *"quorvan-cli [选项] 操作"* ]] ||
    fail "man does not find quorvan-cli under the prefix: ${rendered:0:200}"
fi
bash -c 'source "$1" && complete -p quorvan-cli' _ "$completion" >/dev/null ||
  fail "the installed completion registers nothing"
echo "installed: bin/quorvan-cli on the PATH, its manual page and its bash completion"
