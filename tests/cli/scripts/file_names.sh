#!/usr/bin/env bash
# File names are the system's bytes, in every role a path has: a UTF-8 name with characters GBK
# lacks, a name in GBK bytes (as unzipped from a Windows archive) and a name of bytes that are
# no text at all are opened as they are, and shown in messages as UTF-8, or as \xHH where their
# bytes are not UTF-8.
cli=$1
source "$(dirname "$0")/common.bash"

utf8=$'Gr\xc3\xb6\xc3\x9fe'
gbk=$'\xd6\xd0\xce\xc4'
bad=$'bad\xff\xfe'
shown_utf8=$'Gr\xc3\xb6\xc3\x9fe'
shown_gbk='\xD6\xD0\xCE\xC4'
shown_bad='bad\xFF\xFE'

printf 'b\r\na\r\nb\r\nc\r\n' > in.txt
printf '13800000000,x\r\n13000000000,y\r\n' > numbers.txt
for i in $(seq 1 5000); do printf 'line %05d of the spilled sort\r\n' $(( (i * 7919) % 5000 )); done > big.txt
sort big.txt > big.sorted

for kind in utf8 gbk bad; do
  name=${!kind}
  shown_var=shown_$kind
  shown=${!shown_var}
  mkdir "$name.d"
  cp in.txt "$name.txt"
  # INPUT, -o and --removed.
  expect_status 0 "$cli" dedupe -q "$name.txt" -o "out $name.txt" --removed "rem $name.txt"
  same_bytes "out $name.txt" 'b\r\na\r\nc\r\n'
  same_bytes "rem $name.txt" 'b\r\n'
  # A file to merge, subtract's FILE.
  printf 'z\r\n' > "with $name.txt"
  expect_status 0 "$cli" merge -q --with "with $name.txt" in.txt -o merged.txt
  same_bytes merged.txt 'b\r\na\r\nb\r\nc\r\nz\r\n'
  printf 'b\r\n' > "minus $name.txt"
  expect_status 0 "$cli" subtract -q "minus $name.txt" in.txt -o subtracted.txt
  same_bytes subtracted.txt 'a\r\nc\r\n'
  # Split's folder; the parts are the folder's bytes, the number and the input's name.
  expect_status 0 "$cli" split -q 2 "$name.d" "$name.txt"
  same_bytes "$name.d/1_$name.txt" 'b\r\na\r\n'
  same_bytes "$name.d/2_$name.txt" 'b\r\nc\r\n'
  # The temporary folder of a run beyond memory.
  mkdir "spill $name"
  expect_status 0 "$cli" -S 64K -T "spill $name" sort -q big.txt -o spilled.txt
  cmp -s spilled.txt big.sorted || fail "the sort spilled into 'spill $name' differs"
  [ -z "$(ls -A "spill $name")" ] || fail "left in 'spill $name'"
  # A carrier table.
  printf '138,移动\n130,联通\n' > "table $name.txt"
  expect_status 0 "$cli" mobile -q -d , --column 1 --keep mobile --carrier-table "table $name.txt" \
    numbers.txt -o kept.txt
  same_bytes kept.txt '13800000000,x\r\n'
  # The printed table's heading names its file as messages do.
  expect_status 0 "$cli" mobile --carrier-table "table $name.txt" --print-carrier-table > printed.txt
  grep -qF "# 来自 table $shown.txt" printed.txt || fail "$kind: $(sed -n 2p printed.txt)"
  # Messages name the file as it is shown.
  expect_status 1 "$cli" sort -q "gone $name.txt" -o out.txt 2> read.err
  grep -qF "无法读取文件：gone $shown.txt" read.err || fail "$kind: $(cat read.err)"
  expect_status 1 "$cli" sort -q in.txt -o "no such $name/out.txt" 2> write.err
  grep -qF "无法写入文件：no such $shown/out.txt" write.err || fail "$kind: $(cat write.err)"
  expect_status 1 "$cli" subtract -q "gone $name.txt" in.txt -o out.txt 2> subtract.err
  grep -qF "gone $shown.txt" subtract.err || fail "$kind: $(cat subtract.err)"
done

# A name may hold "|", which the window's box uses between names: the batch tool keeps its
# names apart, alone, beside another name, in memory and streamed.
printf 'p\r\n' > 'pipe|name.txt'
printf 'q\r\n' > plain.txt
expect_status 0 "$cli" merge -q --with 'pipe|name.txt' --with plain.txt in.txt -o merged.txt
same_bytes merged.txt 'b\r\na\r\nb\r\nc\r\np\r\nq\r\n'
expect_status 0 "$cli" merge -q --with 'pipe|name.txt' then dedupe in.txt -o merged.txt
same_bytes merged.txt 'b\r\na\r\nc\r\np\r\n'
expect_status 0 "$cli" replace a A then merge -q --with 'pipe|name.txt' in.txt -o merged.txt
same_bytes merged.txt 'b\r\nA\r\nb\r\nc\r\np\r\n'
expect_status 1 "$cli" merge -q --with 'gone|name.txt' in.txt -o merged.txt 2> pipe.err
grep -qF 'gone|name.txt' pipe.err || fail "the missing name with | is not named whole: $(cat pipe.err)"
[ ! -e out.txt ] || fail "a failed run left out.txt"

finish
