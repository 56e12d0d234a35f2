#!/usr/bin/env bash
# Where the result goes: through a symbolic link, to a device or a pipe, under a long name, to
# one file under two names; and a result that cannot take its place leaves the removed lines'
# old file as it was.
cli=$1
source "$(dirname "$0")/common.bash"

# no_hidden DIR: no temporary or kept file is left in the folder.
no_hidden() {
  [ -z "$(cd "$1" && ls -A | grep '^\.')" ] || fail "left in $1: $(cd "$1" && ls -A | grep '^\.')"
}

printf 'b\r\na\r\nb\r\n' > in.txt

# Through links: the links stay, their final target gets the lines.
mkdir real && printf 'old\r\n' > real/target.txt
ln -s real/target.txt link.txt && ln -s link.txt chain.txt
expect_status 0 "$cli" sort -q in.txt -o chain.txt
[ -L link.txt ] && [ -L chain.txt ] || fail "a link was replaced by a file"
same_bytes real/target.txt 'a\r\nb\r\nb\r\n'
no_hidden . && no_hidden real

# Devices and pipes are written directly; their write errors still fail the run.
expect_status 0 "$cli" dedupe -q in.txt -o /dev/null --removed >(cat > substituted.txt)
wait $!
same_bytes substituted.txt 'b\r\n'
# A named pipe whose reader comes later is waited for, as the shell's `>` waits; an interrupt
# ends the wait with nothing written.
mkfifo removed.fifo
"$cli" dedupe -q in.txt -o deduped.txt --removed removed.fifo & tool=$!
sleep 0.3
cat removed.fifo > late.txt
wait $tool
status=$?
[ "$status" = 0 ] || fail "a FIFO whose reader came late: exit status $status"
same_bytes late.txt 'b\r\n'
same_bytes deduped.txt 'b\r\na\r\n'
rm deduped.txt late.txt
"$cli" dedupe -q in.txt -o deduped.txt --removed removed.fifo & tool=$!
sleep 0.3
kill -TERM $tool
wait $tool
status=$?
[ "$status" = 143 ] || fail "an interrupted wait for a FIFO's reader: exit status $status"
[ -e deduped.txt ] && fail "an interrupted run wrote its result"
no_hidden .
exec 5<> removed.fifo
expect_status 0 "$cli" dedupe -q in.txt -o deduped.txt --removed removed.fifo
dd bs=3 count=1 <&5 > piped.txt 2> /dev/null
exec 5<&-
same_bytes piped.txt 'b\r\n'
same_bytes deduped.txt 'b\r\na\r\n'
[ -p removed.fifo ] || fail "the pipe was replaced"
expect_status 1 "$cli" sort -q in.txt -o /dev/full 2> full.err
same_bytes full.err 'quorvan-cli: 注意：无法写入文件：/dev/full: 设备上没有空间\n'
rm removed.fifo deduped.txt piped.txt substituted.txt full.err

# One file under two names is refused before any work, and nothing changes.
printf 'old\r\n' > same.txt
ln -s same.txt same-link.txt
for removed in ./same.txt "$PWD/same.txt" same-link.txt real/../same.txt; do
  expect_status 2 "$cli" dedupe -q in.txt -o same.txt --removed "$removed" 2> same.err
  same_bytes same.err 'quorvan-cli: -o 和 --removed 指向同一个文件\n'
done
same_bytes same.txt 'old\r\n'
expect_status 2 "$cli" dedupe -q in.txt -o new.txt --removed ./new.txt 2> same.err
[ -e new.txt ] && fail "a refused run wrote new.txt"
# A device under two names is written twice over, not replaced: nothing is lost.
ln -s /dev/null null-link
expect_status 0 "$cli" dedupe -q in.txt -o /dev/null --removed null-link
rm same.txt same-link.txt same.err null-link
no_hidden .

# A name of 255 bytes is written, and replaced.
long=$(printf 'x%.0s' {1..251}).txt
expect_status 0 "$cli" sort -q in.txt -o "$long"
expect_status 0 "$cli" dedupe -q in.txt -o "$long"
same_bytes "$long" 'b\r\na\r\n'
rm "$long"
no_hidden .

# The result cannot take its place (its name became a folder during the run): the removed
# lines' file is put back as it was, and the run fails.
printf 'old removed\r\n' > removed.txt && printf 'old out\r\n' > out.txt
mkfifo input.fifo
"$cli" dedupe -q -o out.txt --removed removed.txt < input.fifo 2> became.err & tool=$!
exec 3> input.fifo
wait_for '[ -n "$(ls -A | grep "^\.out\.txt\.")" ]'
rm out.txt && mkdir out.txt && touch out.txt/inside
cat in.txt >&3
exec 3>&-
wait $tool
status=$?
[ "$status" = 1 ] || fail "a result that could not take its place: exit status $status"
grep -q '^quorvan-cli: 注意：无法写入文件：out.txt: ' became.err || fail "message: $(cat became.err)"
same_bytes removed.txt 'old removed\r\n'
no_hidden .
finish
