#!/usr/bin/env bash
# Every file the tool reads (INPUT, the comparison FILE, each --with) may be a pipe: process
# substitution, a named pipe whose writer comes late, a device. The bytes are those of the same
# run on regular files.
cli=$1
source "$(dirname "$0")/common.bash"

printf 'b\r\na\r\nc\r\na\r\n' > in.txt
printf 'a\r\n' > drop.txt
printf 'm\r\n' > more.txt

# Each run on regular files, then with process substitutions in their place.
"$cli" sort -q in.txt -o sort.files.txt
"$cli" sort -q <(cat in.txt) -o sort.pipes.txt
"$cli" subtract -q drop.txt in.txt -o subtract.files.txt
"$cli" subtract -q <(cat drop.txt) <(cat in.txt) -o subtract.pipes.txt
"$cli" merge -q --with more.txt --with drop.txt in.txt -o merge.files.txt
"$cli" merge -q --with <(cat more.txt) --with <(cat drop.txt) <(cat in.txt) -o merge.pipes.txt
for name in sort subtract merge; do
  [ -s "$name.files.txt" ] || fail "$name: no result from regular files"
  cmp -s "$name.files.txt" "$name.pipes.txt" || fail "$name: pipes and files differ"
done
same_bytes subtract.pipes.txt 'b\r\nc\r\n'
same_bytes merge.pipes.txt 'b\r\na\r\nc\r\na\r\nm\r\na\r\n'

# A named pipe is waited for as `cat` waits for it, not read as empty.
mkfifo late.fifo
(sleep 0.3; cat in.txt > late.fifo) &
expect_status 0 "$cli" sort -q late.fifo -o fifo.txt
wait
same_bytes fifo.txt 'a\r\na\r\nb\r\nc\r\n'
# A named pipe as the comparison file is opened once: the check before the work leaves it be.
(sleep 0.3; cat drop.txt > late.fifo) &
expect_status 0 "$cli" subtract -q late.fifo in.txt -o fifo.txt
wait
same_bytes fifo.txt 'b\r\nc\r\n'

# A device reads as the stream it is.
expect_status 0 "$cli" sort -q /dev/null -o empty.txt
same_bytes empty.txt ''
finish
