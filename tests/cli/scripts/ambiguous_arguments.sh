#!/usr/bin/env bash
# An argument that may not mean what was typed is refused (exit 2, nothing read or written):
# an existing file's name taken as a value because INPUT was left out, and a left-out INPUT
# while standard input is a terminal, where the run would wait for typing.
cli=$1
source "$(dirname "$0")/common.bash"

printf '1,abc\r\n2,xyz\r\n' > data.txt

# The file name became a value: INPUT is missing and the message names the file and the value.
while IFS='|' read -r what args; do
  read -ra words <<< "$args"
  expect_status 2 "$cli" "${words[@]}" -o out.txt 2> swallowed.err < data.txt
  same_bytes swallowed.err "quorvan-cli: 没有给出输入文件，而“data.txt”是已有的文件，却被当作 $what。请先给出全部的值，再给出输入文件；读取标准输入请写 -\n"
  [ -e out.txt ] && fail "'${words[*]}' wrote its output"
done <<'LIST'
--range-is 的值 X|filter -d , --column 1 --range-is 1 3 data.txt
REPLACEMENT|replace - data.txt
TEXT|suffix -d , --column 1 data.txt
--prefixes 的值 LIST|mobile -d , --column 1 --prefixes data.txt
LIST
# Said with "-", standard input is meant, and a value may be any text.
expect_status 0 "$cli" replace -q a data.txt - -o out.txt < data.txt
same_bytes out.txt '1,data.txtbc\r\n2,xyz\r\n'
# The same value with INPUT given is no question.
expect_status 0 "$cli" filter -q -d , --column 2 --range-is 1 3 data.txt data.txt -o out.txt
same_bytes out.txt '1,abc\r\n2,xyz\r\n'

# A value short of its count is refused, whatever follows it.
for tail in "" "-o out.txt" "--has-digit"; do
  # shellcheck disable=SC2086
  expect_status 2 "$cli" filter -d , --column 1 data.txt --range-is 1 3 $tail 2> short.err
  grep -q '^quorvan-cli: --range-is：需要 3 个值（A B X）$' short.err ||
    fail "short --range-is before '$tail': $(cat short.err)"
done

# INPUT left out on a terminal: refused at once instead of waiting; "-" reads the terminal.
if command -v script > /dev/null; then
  script -qec "'$cli' sort -o out2.txt; echo status=\$?" terminal.txt > /dev/null < /dev/null
  grep -aq '没有给出输入文件，而标准输入是终端' terminal.txt || fail "terminal: $(cat terminal.txt)"
  grep -aq 'status=2' terminal.txt || fail "terminal status: $(cat terminal.txt)"
  [ -e out2.txt ] && fail "a refused run on a terminal wrote its output"
fi
finish
