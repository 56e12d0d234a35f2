#!/usr/bin/env bash
# Steps that work line by line stream, from a file or from standard input, with the same
# bytes, removed lines, messages and status either way (the golden cases hold those of the run
# in memory, and the engine's tests compare the two ways line for line); output starts before
# input ends; memory stays bounded whatever the file.
cli=$1
source "$(dirname "$0")/common.bash"

python3 - << 'PY'
import random
r = random.Random(11)
words = ["张三", "李四", "abc", "", " x ", "13800138000", "1", "中文"]
def record():
    return ",".join(r.choice(words) + (str(r.randrange(100)) if r.randrange(3) == 0 else "")
                    for _ in range(r.randrange(1, 6)))
with open("gbk.txt", "wb") as f:
    for i in range(30000):
        f.write((record() + "\r\n").encode("gbk"))
    f.write("最后,一行".encode("gbk"))
with open("utf8.txt", "wb") as f:
    f.write(b"\xEF\xBB\xBF")
    for i in range(30000):
        f.write((record() + "\n").encode("utf-8"))
with open("odd.txt", "wb") as f:
    f.write(b"\r\n\n1,2,3\r\n" + b"x" * 300000 + b",4\r\n\r\n5,6\x00 7,8\r\n")
PY
: > empty.txt

# same_run ARGS...: streamed from the file and from standard input (the same bytes, under
# 4 MiB, tell the same encoding) agree in every byte the run leaves.
same_run() {
  local input=${*: -1} args=("${@:1:$#-1}") part
  rm -f file.* pipe.*
  "$cli" "${args[@]}" "$input" -o file.out --removed file.removed 2> file.err
  echo $? > file.status
  "$cli" "${args[@]}" -o pipe.out --removed pipe.removed < "$input" 2> pipe.err
  echo $? > pipe.status
  for part in out removed err status; do
    [ -e file.$part ] || [ -e pipe.$part ] || continue
    cmp -s file.$part pipe.$part || fail "$*: the $part differs between file and pipe"
  done
}
for input in gbk.txt utf8.txt odd.txt empty.txt; do
  same_run swap -d , 1 3 "$input"
  same_run delete-column -d , 2 "$input"
  same_run suffix -d , --column 2 _后 "$input"
  same_run replace 张 章 "$input"
  same_run format -d , "$input"
  same_run generate -d , 生成 "$input"
  same_run strip -d , --column 1 --digits "$input"
  same_run filter -d , --column 2 --shorter 3 "$input"
  same_run mobile -d , --column 1 --keep mobile "$input"
  same_run replace 张 章 then filter -d , --column 1 --has-digit then mobile -d , --column 2 \
    --keep mobile then format -d , "$input"
  same_run -q replace 1 '' then swap -d , 2 1 then format -d , "$input"
  # Refused after the steps before it ran: their messages, then the refusal; nothing written.
  same_run replace 1 2 then swap -d , 2 2 then format -d , "$input"
  same_run replace 1 2 then format "$input"
done

# Messages once the input has ended, in the order of the run in memory: the import, the steps
# that ran, the refusal; nothing written.
printf 'a,1\r\n\r\nb,2\r\n' > two.txt
printf 'old\r\n' > kept.txt
expect_status 2 "$cli" replace 1 2 then swap -d , 2 2 then format -d , two.txt -o kept.txt \
  --removed gone.txt 2> refused.err
same_bytes refused.err '导入完毕，总数：2 行！\nquorvan-cli: 注意：两个列位置相同！\n'
same_bytes kept.txt 'old\r\n'
[ -e gone.txt ] && fail "a refused stream wrote the removed lines"
# Without a step that removes lines, --removed gets no line (but the byte order mark).
printf '\xEF\xBB\xBFa,1\n' | "$cli" -q replace 1 2 --removed marked.txt > marked.out
same_bytes marked.out '\xEF\xBB\xBFa,2\r\n'
same_bytes marked.txt '\xEF\xBB\xBF'

# A FIFO at $1 fed 600,000 lines at once (past the first block, which tells the encoding), then
# after 4 s the line "last"; $feeder is its writer.
feed_slowly() {
  mkfifo "$1"
  python3 - "$1" << 'PY' &
import sys, time
with open(sys.argv[1], "wb") as f:
    f.write(b"13800138000,a\r\n" * 600000)
    f.flush()
    time.sleep(4)
    f.write(b"last\r\n")
PY
  feeder=$!
}

# A pipeline: the second tool starts writing while the first still has input to read.
feed_slowly feed
timeout 20 "$cli" -q replace a b < feed 2> /dev/null | timeout 20 "$cli" -q swap -d , 1 2 > early.out &
sleep 2.5
[ -s early.out ] || fail "no output before the input ended"
kill -0 "$feeder" 2> /dev/null || fail "the input ended too early for the check"
wait
tail -c 6 early.out | cmp -s - <(printf 'lbst\r\n') || fail "the pipeline lost its last line"
[ "$(wc -l < early.out)" = 600001 ] || fail "the pipeline lost lines"

# Merge in a pipeline: the input's lines go out while it is still read, the merged file's after.
printf '\xCD\xF5,1\r\n' > merged-tail.txt
feed_slowly feed2
timeout 20 "$cli" -q merge --with merged-tail.txt then format -d , < feed2 > merged.out &
sleep 2.5
[ -s merged.out ] || fail "merge: no output before the input ended"
kill -0 "$feeder" 2> /dev/null || fail "merge: the input ended too early for the check"
wait
tail -c 12 merged.out | cmp -s - <(printf 'last\r\n\xCD\xF5,1\r\n') || fail "merge: the end is wrong"
[ "$(wc -l < merged.out)" = 600002 ] || fail "merge: lines lost"

# Bounded memory: 150 MB through a chain under a 64 MiB address-space limit, which a run in
# memory (about twice the file) could not stay within. (An address-space limit does not mix
# with a sanitizer's shadow memory, so a sanitized build is only checked for its lines.)
sanitized=false
ldd "$cli" | grep -qE 'lib(a|t|ub)san' && sanitized=true
python3 -c 'import sys
sys.stdout.buffer.write(b"".join(b"%011d,%d\r\n" % (13000000000 + i * 7919 % 99999999, i % 7) for i in range(1000000)) * 11)' > big.txt
limit=65536
$sanitized && limit=unlimited
if (ulimit -v $limit && "$cli" -q replace , ';' then swap -d ';' 1 2 big.txt -o big.out); then
  [ "$(wc -l < big.out)" = 11000000 ] || fail "bounded run: lines lost"
  [ "$(head -c 15 big.out)" = "0;13000000000"$'\r' ] || fail "bounded run: $(head -c 15 big.out)"
else
  fail "the stream did not run under a 64 MiB limit"
fi
# So do merge and split, whose lines wait in the temporary folder.
mkdir parts
if (ulimit -v $limit && "$cli" -q merge --with two.txt then split 3 parts big.txt); then
  [ "$(cat parts/* | wc -l)" = 11000002 ] || fail "bounded merge and split: lines lost"
  [ "$(tail -c 5 parts/3_big.txt)" = "b,2"$'\r' ] || fail "bounded split: $(tail -c 5 parts/3_big.txt)"
else
  fail "merge and split did not stream under a 64 MiB limit"
fi
rm -r parts

# Interrupted in the middle: the status of the signal, the old output as it was, no temporary
# file beside it.
mkdir target
printf 'old\r\n' > target/out.txt
env --default-signal "$cli" -q replace 1 2 big.txt -o target/out.txt & tool=$!
sleep 0.5
kill -s TERM "$tool"
wait "$tool"
status=$?
[ "$status" = 143 ] || fail "interrupted stream exited with $status"
same_bytes target/out.txt 'old\r\n'
[ "$(ls -A target)" = out.txt ] || fail "left beside the output: $(ls -A target)"
finish
