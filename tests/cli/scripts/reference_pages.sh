#!/usr/bin/env bash
# The manual page and the bash completion written at build time beside the tool: man renders
# the page without a warning and it names every operation; bash, having sourced the
# completion, completes operations, options, list words and file names in every step of a
# chain. Exits 77 (skipped) without man.
cli=$1
source "$(dirname "$0")/common.bash"
page=$(dirname "$cli")/quorvan-cli.1
completion=$(dirname "$cli")/quorvan-cli.bash
[ -f "$page" ] && [ -f "$completion" ] || { echo "FAIL: $page or $completion not built"; exit 1; }
if ! command -v man >/dev/null; then
  echo "man is missing (Debian packages man-db and groff-base)"
  exit 77
fi

# The operations, as the tool's help lists them.
operations=$("$cli" -h | sed -n '/^操作:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ "$(echo "$operations" | wc -l)" -ge 17 ] || fail "too few operations in the help"

# The page is Chinese: a UTF-8 locale, at a narrow and a wide terminal.
for width in 60 100; do
  LC_ALL=C.UTF-8 MANWIDTH=$width man -l --warnings=w "$page" > page.txt 2> warnings.txt ||
    fail "man -l failed at width $width"
  [ -s warnings.txt ] && fail "man warns at width $width: $(head -3 warnings.txt)"
done
for operation in $operations; do
  grep -q "^   $operation — " page.txt || fail "the page has no section for $operation"
done
for text in 'then 操作' '--keep LIST' '最后一个剔除行的步骤' '退出状态'; do
  grep -qF -e "$text" page.txt || fail "the page lacks '$text'"
done

# complete_words WORD...: what bash offers for the last word of the command line.
touch out.txt
complete_words() {
  bash -c 'source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvan_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" quorvan-cli "$@"
}
[ "$(bash -c 'source "$1"; complete -p quorvan-cli' _ "$completion")" = \
  'complete -o filenames -F _quorvan_cli quorvan-cli' ] || fail "complete -p: not registered"
[ "$(complete_words '' | sort)" = "$(echo "$operations" | sort)" ] ||
  fail "an empty word does not offer exactly the operations"
while IFS='|' read -r words want; do
  read -r -a line <<< "$words"
  got=$(complete_words "${line[@]}" | paste -sd' ')
  [ "$got" = "$want" ] || fail "'$words' completes to '$got', expected '$want'"
done <<'EOF'
ded|dedupe
--rem|--removed
-d , -q sort-c|sort-column
mobile --ke|--keep
mobile --keep mobile,un|mobile,unicom
sort --desc -o ou|out.txt
-d , dedupe then mob|mobile
dedupe then mobile --pre|--prefixes
merge --with o|out.txt
sort th|then
EOF
finish
