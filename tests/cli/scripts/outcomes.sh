#!/usr/bin/env bash
# How a run ended decides the exit status, for every kind of ending: done 0, refused 2 (the
# silent refusals of the window said aloud), a file error 1, memory running short 1.
cli=$1
source "$(dirname "$0")/common.bash"

printf 'a,b\r\nc,d\r\n' > in.txt
expect_status 0 "$cli" swap -q -d , 1 2 in.txt -o swapped.txt
same_bytes swapped.txt 'b,a\r\nd,c\r\n'

# Refused in the window without a word: here with the reason, and no output.
expect_status 2 "$cli" swap -d , 1 1 in.txt -o refused.txt 2> refused.err
grep -q '注意：两个列位置相同！' refused.err || fail "no reason for the refusal"
[ -e refused.txt ] && fail "a refused run wrote its output"

expect_status 1 "$cli" sort missing.txt -o none.txt 2> missing.err
grep -q '注意：无法读取文件：' missing.err || fail "no word of the missing file"

# Memory running short: every operation that runs out says so the same way and changes
# nothing ("generate" runs out on one line of 200 M digits). A suffix that makes 500 MB of
# 5,000 lines streams line by line and never holds them all.
# (An address-space limit does not mix with a sanitizer's shadow memory.)
if ! ldd "$cli" | grep -qE 'lib(a|t|ub)san'; then
  for i in $(seq 5000); do printf '%d,x\r\n' "$i"; done > many.txt
  suffix=$(head -c 100000 /dev/zero | tr '\0' s)
  (ulimit -v 400000; exec "$cli" -q suffix -d , --column 1 "$suffix" many.txt -o /dev/null) ||
    fail "suffix did not stream within the limit"
  for op in generate; do
    case $op in
      generate) args=(generate -d , '\200000000\' in.txt) ;;
    esac
    (ulimit -v 400000; exec "$cli" "${args[@]}" -o big.txt) 2> memory.err
    status=$?
    [ "$status" = 1 ] || fail "$op out of memory exited with $status"
    grep -q '注意：内存不足，数据未改变！' memory.err || fail "$op: $(cat memory.err)"
    [ -e big.txt ] && fail "$op wrote its output"
  done
fi
finish
