#!/usr/bin/env bash
# Steps joined by "then" in one run give the bytes of the same steps run one by one through
# pipes; the options before the first operation hold for every step and a step's own only for
# it; a refused or failed step, or a chain that cannot be meant, writes nothing.
cli=$1
source_dir=$2
source "$(dirname "$0")/common.bash"

cp "$source_dir/examples/mobile-numbers.txt" list.txt

# chain_matches CHAIN... -- STEP1 -- STEP2 ...: the chain over list.txt writes the bytes (and
# the removed lines of its last removing step) that the steps write one after another.
chain_matches() {
  local chain=() steps=() i
  while [ "$1" != -- ]; do chain+=("$1"); shift; done
  shift
  expect_status 0 "$cli" -q "${chain[@]}" list.txt -o chain.txt --removed chain-removed.txt
  cp list.txt step.txt
  : > step-removed.txt
  while [ $# -gt 0 ]; do
    steps=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do steps+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    "$cli" -q "${steps[@]}" --removed removed.txt < step.txt > next.txt ||
      fail "step '${steps[*]}' failed"
    mv next.txt step.txt
    # Only a removing step replaces the removed lines.
    [ -s removed.txt ] && mv removed.txt step-removed.txt
    rm -f removed.txt
  done
  cmp -s chain.txt step.txt || fail "'${chain[*]}' differs from its steps one by one"
  cmp -s chain-removed.txt step-removed.txt || fail "'${chain[*]}' removed other lines"
}

# The three steps of the README, the last of them removing nothing.
chain_matches -d , dedupe --column 1 then mobile --column 1 --keep mobile \
  then sort-column --column 4 --numeric --desc \
  -- dedupe -d , --column 1 -- mobile -d , --column 1 --keep mobile \
  -- sort-column -d , --column 4 --numeric --desc
# Two removing steps: --removed gets the second one's lines.
chain_matches -d , filter --column 4 --less 100 then dedupe --column 1 then sort \
  -- filter -d , --column 4 --less 100 -- dedupe -d , --column 1 -- sort
# A step's own option holds for that step only: the second sort is ascending again.
chain_matches sort --desc then dedupe then sort -- sort --desc -- dedupe -- sort
[ -s chain.txt ] && [ -s chain-removed.txt ] || fail "the chains wrote nothing"

# -d before the operation holds for every step; a step's own -d wins for that step.
printf 'a,b;c\r\n' > in.txt
expect_status 0 "$cli" -q -d ';' swap 1 2 then swap -d , 1 2 in.txt -o swapped.txt
same_bytes swapped.txt 'b,c;a\r\n'
expect_status 0 "$cli" -q -d , swap 1 2 then swap 1 2 in.txt -o same.txt
same_bytes same.txt 'a,b;c\r\n'

# A refused middle step (no delimiter) or a failed one (a missing file) stops the chain:
# the status of that step alone, an existing output and removed-lines file left as they were.
printf 'old\r\n' > out.txt
printf 'old\r\n' > removed.txt
expect_status 2 "$cli" -q dedupe then swap 1 2 then sort list.txt -o out.txt \
  --removed removed.txt 2> refused.err
grep -q '注意：没有分隔符！' refused.err || fail "no word of the refused step: $(cat refused.err)"
expect_status 1 "$cli" -q dedupe then subtract missing.txt then sort list.txt -o out.txt \
  --removed removed.txt 2> failed.err
grep -q '注意：无法读取文件：missing.txt' failed.err || fail "no word of the missing file"
same_bytes out.txt 'old\r\n'
same_bytes removed.txt 'old\r\n'

# Chains that cannot be meant are refused before anything is read or written.
while IFS='|' read -r args message; do
  read -r -a words <<< "$args"
  expect_status 2 "$cli" "${words[@]}" -o usage.txt < list.txt 2> usage.err
  grep -qF -e "$message" usage.err || fail "'$args': $(cat usage.err)"
  [ -e usage.txt ] && fail "'$args' wrote its output"
done <<'EOF'
dedupe list.txt then sort|输入文件写在最后一步的后面
dedupe --removed r.txt then sort|--removed 写在第一个操作之前或最后一步中
split 2 . then sort|只能是最后一步
--desc sort then dedupe|先写操作，再写它的选项
EOF

# "then" with no operation after it is a value like any other: the text to find, the text put
# in its place, INPUT.
printf 'then\r\nnow\r\n' > then
expect_status 0 "$cli" replace -q then - then -o value.txt
same_bytes value.txt '\055\r\nnow\r\n'
expect_status 0 "$cli" replace -q now then then -o value.txt
same_bytes value.txt 'then\r\nthen\r\n'
finish
