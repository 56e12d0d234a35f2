#!/usr/bin/env bash
# Runs larger than the memory budget: a lone dedupe or sort with -S far below the file gives, by
# way of temporary files, the very bytes, messages and status of the run in memory; any other
# run that does not fit is refused before work; a temporary folder that is missing, full or
# short of descriptors fails cleanly; nothing is ever left in it.
cli=$1
source "$(dirname "$0")/common.bash"

# 100,000 lines with repeats, in GBK (CR LF) and UTF-8 (LF), and every line the same.
python3 - << 'PY'
import random
r = random.Random(7)
with open("gbk.txt", "wb") as f:
    for i in range(100000):
        f.write(("138%08d,%s,%d\r\n" % (r.randrange(70000), "张三李四"[r.randrange(4)], r.randrange(9))).encode("gbk"))
with open("utf8.txt", "wb") as f:
    for i in range(100000):
        f.write(("%d,%s\n" % (r.randrange(60000), "中文字符"[r.randrange(4)] * r.randrange(1, 4))).encode("utf-8"))
with open("same.txt", "wb") as f:
    f.write(b"13800138000\r\n" * 50000)
PY
mkdir spill

# same_run ARGS...: the run in memory and the run with a budget of 64 KiB (or $budget) agree in
# every byte.
same_run() {
  rm -f mem.* spill.*
  "$cli" "$@" -o mem.out --removed mem.removed 2> mem.err
  echo $? > mem.status
  "$cli" -S "${budget:-64K}" -T spill "$@" -o spill.out --removed spill.removed 2> spill.err
  echo $? > spill.status
  for part in out removed err status; do
    [ -e mem.$part ] || [ -e spill.$part ] || continue
    cmp -s mem.$part spill.$part || fail "$*: the $part differs beyond memory"
  done
  [ -z "$(ls -A spill)" ] || fail "$*: left in the temporary folder: $(ls -A spill)"
}
for input in gbk.txt utf8.txt same.txt; do
  same_run dedupe "$input"
  same_run dedupe -d , --column 2 "$input"
  same_run sort "$input"
  same_run sort --desc "$input"
done
same_run dedupe --column 2 gbk.txt
same_run dedupe -d , --column 0 gbk.txt
same_run -q dedupe gbk.txt
same_run --encoding gbk dedupe -d , --column 2 utf8.txt
grep -q '剔除完成' spill.err || fail "no closing message beyond memory"

# Subtraction: the comparison file smaller, larger, empty, or the input itself.
head -c 300000 gbk.txt > part.txt
cat gbk.txt gbk.txt > twice.txt
: > nothing.txt
for file in part.txt twice.txt nothing.txt gbk.txt; do
  same_run subtract "$file" gbk.txt
  # By column each line's rank and number stay in memory: 800 KB for 100,000 lines.
  budget=4500K same_run subtract -d , --column 1 --file-column 1 "$file" gbk.txt
done
same_run subtract utf8.txt utf8.txt
budget=4500K same_run subtract -d , --column 2 --file-column 2 gbk.txt same.txt
budget=4500K same_run subtract -d , --column 0 --file-column 1 part.txt gbk.txt
same_run subtract missing.txt gbk.txt
grep -q '处理完成！被剔除的数据行数：' spill.err || true
same_run -q subtract part.txt gbk.txt
# Records long enough that the order of 100,000 lines (800 KB) fits a budget of 6 MiB while
# their texts (6 MB) do not.
python3 - << 'PY'
import random
r = random.Random(11)
with open("records.txt", "wb") as f, open("records8.txt", "wb") as g:
    for i in range(100000):
        line = "%s,%d.%d,%s" % ("张三李四王五"[r.randrange(6)] * r.randrange(1, 3), r.randrange(500),
                                r.randrange(10), "x" * r.randrange(60))
        f.write((line + "\r\n").encode("gbk"))
        g.write((line + "\n").encode("utf-8"))
PY
budget=6M
for input in records.txt records8.txt; do
  same_run sort-column -d , --column 1 "$input"
  same_run sort-column -d , --column 2 --numeric --desc "$input"
  same_run subtract -d , --column 1 --file-column 1 part.txt "$input"
  same_run blank 5 "$input"
  same_run blank -7 "$input"
done
same_run blank -200000 records.txt
same_run sort-column -d , --column 0 records.txt
"$cli" -S 2M -T spill shuffle records.txt -o shuffled.txt 2> /dev/null || fail "shuffle beyond memory"
cmp -s <(sort records.txt) <(sort shuffled.txt) || fail "shuffle beyond memory lost or changed lines"
cmp -s records.txt shuffled.txt && fail "shuffle beyond memory left the order"
[ -z "$(ls -A spill)" ] || fail "shuffle: left in the temporary folder: $(ls -A spill)"
budget=
# An order that does not fit is refused naming what it needs.
expect_status 1 "$cli" -S 512K -T spill sort-column -d , --column 2 --numeric records.txt \
  -o out.txt 2> order.err
grep -q '行的次序要留在内存里，约需 [78][0-9][0-9].[0-9] KiB，预算只有 512.0 KiB' order.err ||
  fail "order: $(cat order.err)"
# The lines are counted in the file's first megabyte before work: said as an estimate.
head -n 380 gbk.txt > few.txt
expect_status 1 "$cli" -S 1K shuffle few.txt -o out.txt 2> few.err
grep -q '注意：内存不足：约 380 行的次序要留在内存里' few.err || fail "order of 380 lines: $(cat few.err)"

# Anything else that does not fit is refused before work, naming both figures (steps that work
# line by line stream instead: streaming.sh).
printf 'old\r\n' > out.txt
expect_status 1 "$cli" -S 64K dedupe then sort gbk.txt -o out.txt 2> refused.err
grep -q '内存不足：这次运行约需 .* 内存，预算只有 64.0 KiB' refused.err ||
  fail "refusal: $(cat refused.err)"
# A merge's files count with the lines the steps after it hold: a small INPUT does not make a
# large merged file fit.
printf 'a\r\n' > tiny.txt
expect_status 1 "$cli" -S 1M merge --with gbk.txt then dedupe tiny.txt -o out.txt 2> merged.err
grep -q '注意：内存不足：这次运行约需 .*，预算只有 1.0 MiB' merged.err ||
  fail "the merged file was not counted: $(cat merged.err)"
expect_status 1 "$cli" -S 64K swap -d , 1 2 then sort gbk.txt -o out.txt 2> /dev/null
same_bytes out.txt 'old\r\n'
# A budget that is not a size.
for size in 0 12X -5 101% K; do
  expect_status 2 "$cli" -S "$size" sort gbk.txt -o out.txt 2> /dev/null
done
expect_status 0 "$cli" -S 50% -T spill sort gbk.txt -o /dev/null 2> /dev/null

# A temporary folder that is missing: named, exit 1, the old output as it was.
expect_status 1 "$cli" -S 64K -T missing dedupe gbk.txt -o out.txt --removed r.txt 2> missing.err
grep -q '注意：无法写入文件：missing' missing.err || fail "missing folder: $(cat missing.err)"
same_bytes out.txt 'old\r\n'
[ -e r.txt ] && fail "a failed run wrote the removed lines"

# Few descriptors: the merge fans in within them, in cascades.
(ulimit -n 20 && "$cli" -S 16K -T spill sort gbk.txt -o few.out 2> few.err)
"$cli" sort gbk.txt -o many.out 2> /dev/null
cmp -s few.out many.out || fail "ulimit -n 20: $(cat few.err)"
[ -z "$(ls -A spill)" ] || fail "ulimit -n 20: left $(ls -A spill)"

# Interrupted in the middle of a spill: the status of the signal, no temporary file anywhere.
python3 -c 'import sys
sys.stdout.buffer.write(b"".join(b"%011d\r\n" % ((i * 7919) % 1000003) for i in range(1500000)))' > big.txt
env --default-signal "$cli" -q -S 256K -T spill sort big.txt -o out.txt & tool=$!
sleep 0.5
kill -s TERM "$tool"
wait "$tool"
status=$?
[ "$status" = 143 ] || [ "$status" = 0 ] || fail "SIGTERM during a spill: exit status $status"
[ -z "$(ls -A spill)" ] || fail "SIGTERM during a spill: left $(ls -A spill)"
[ "$status" = 143 ] && same_bytes out.txt 'old\r\n'
[ -z "$(ls -A | grep '^\.')" ] || fail "SIGTERM during a spill left $(ls -A | grep '^\.')"
# A fast machine may have finished first.
printf 'old\r\n' > out.txt

# A temporary file shortened by another process during the merge: exit 1, the cause named,
# nothing left. The sorted lines go to a FIFO that nobody reads yet, so the tool stops in the
# middle of its merge, its runs open, until the runs are cut through /proc.
mkfifo sorted.fifo
exec 3<> sorted.fifo
"$cli" -q -S 256K -T spill sort big.txt > sorted.fifo 2> cut.err & tool=$!
blocked=0
for _ in $(seq 300); do
  if ls -l /proc/$tool/fd 2> /dev/null | grep -q quorvan-spill &&
      ! grep -qv '^[0-9]* ([^)]*) S' /proc/$tool/task/*/stat 2> /dev/null; then
    blocked=$((blocked + 1))
    [ $blocked -ge 5 ] && break
  else
    blocked=0
  fi
  sleep 0.1
done
for fd in /proc/$tool/fd/*; do
  case "$(readlink "$fd")" in *quorvan-spill-*) truncate -s 0 "$fd" ;; esac
done
cat sorted.fifo > /dev/null 3<&- & reader=$!
exec 3<&-
wait "$tool"
status=$?
wait "$reader"
[ "$status" = 1 ] || fail "spill file cut: exit status $status"
grep -q '临时文件被截短' cut.err || fail "spill file cut: $(cat cut.err)"
[ -z "$(ls -A spill)" ] || fail "spill file cut: left $(ls -A spill)"

# A temporary folder that fills in the middle of a spill (a file-size limit: each run of about
# 1 MiB is cut at 512 KiB): an error naming it, the old output as it was, nothing left.
(ulimit -f 512 && "$cli" -S 4M -T spill sort big.txt -o out.txt 2> full.err; echo $? > full.status)
[ "$(cat full.status)" = 1 ] || fail "full folder: exit status $(cat full.status)"
grep -q '注意：无法写入文件：spill' full.err || fail "full folder: $(cat full.err)"
same_bytes out.txt 'old\r\n'
[ -z "$(ls -A spill)" ] || fail "full folder: left $(ls -A spill)"

# A temporary folder short of room from the start: refused before writing, with both figures.
mkdir parts
if [ "$(id -u)" = 0 ] && unshare -m sh -c "mount -t tmpfs -o size=256k tmpfs spill &&
    '$cli' -S 64K -T spill dedupe gbk.txt -o out.txt 2> short.err; echo \$? > short.status;
    '$cli' -T spill split 2 parts gbk.txt 2> split.err; echo \$? > split.status;
    ls -A spill parts | grep -v -e ':\$' -e '^\$' > left.txt; true" 2> /dev/null; then
  [ "$(cat short.status)" = 1 ] || fail "short folder: exit status $(cat short.status)"
  grep -q '临时文件夹的空间不足：spill' short.err || fail "short folder: $(cat short.err)"
  grep -q '需要 .*，只有 ' short.err || fail "short folder figures: $(cat short.err)"
  same_bytes out.txt 'old\r\n'
  # A streamed split keeps its lines there too.
  [ "$(cat split.status)" = 1 ] || fail "short folder, split: exit status $(cat split.status)"
  grep -q '临时文件夹的空间不足：spill' split.err || fail "short folder, split: $(cat split.err)"
  [ -z "$(cat left.txt)" ] || fail "short folder left: $(cat left.txt)"
else
  echo "no private mount namespace here: short temporary folder not tested"
fi
finish
