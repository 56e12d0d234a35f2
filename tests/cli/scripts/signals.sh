#!/usr/bin/env bash
# SIGINT, SIGTERM, SIGHUP and SIGQUIT while the tool reads its input and while it writes: the
# temporary files are removed, the old files stay as they were, the exit status is 128 + the
# signal number.
cli=$1
source "$(dirname "$0")/common.bash"

# Bytes waiting in a pipe: above 0 once the tool has begun to write into it.
waiting_in() {
  python3 -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0])' "$1"
}
old_files_stay() {
  same_bytes out.txt 'old out\r\n'
  same_bytes removed.txt 'old removed\r\n'
  local left
  left=$(ls -A | grep -v -x -e out.txt -e removed.txt -e input.fifo -e removed.fifo -e many.txt -e err.txt)
  [ -z "$left" ] || fail "$1: left behind: $left"
}

# Many repeats: more removed lines than a pipe holds.
yes 13800138000 | head -n 50000 > many.txt
mkfifo input.fifo removed.fifo
printf 'old out\r\n' > out.txt
printf 'old removed\r\n' > removed.txt
for signal in INT TERM HUP QUIT; do
  number=$(kill -l "$signal")

  # While reading: standard input is a pipe that has not ended. A script's background jobs
  # ignore SIGINT and SIGQUIT; env gives the tool the default handling a terminal gives it.
  env --default-signal "$cli" dedupe -q -o out.txt --removed removed.txt < input.fifo 2> err.txt & tool=$!
  exec 3> input.fifo
  printf '1\r\n1\r\n' >&3
  wait_for '[ "$(ls -A | grep -c "^\.\(out\|removed\)\.txt\.")" = 2 ]'
  kill -s "$signal" "$tool"
  wait "$tool"
  status=$?
  exec 3>&-
  [ "$status" = $((128 + number)) ] || fail "SIG$signal while reading: exit status $status"
  old_files_stay "SIG$signal while reading"

  # While writing: the removed lines go into a pipe nobody reads, so the write blocks there.
  if command -v python3 > /dev/null; then
    exec 4<> removed.fifo
    env --default-signal "$cli" dedupe -q many.txt -o out.txt --removed removed.fifo 2> err.txt & tool=$!
    wait_for '[ "$(waiting_in removed.fifo)" -gt 0 ]'
    kill -s "$signal" "$tool"
    wait "$tool"
    status=$?
    exec 4<&-
    [ "$status" = $((128 + number)) ] || fail "SIG$signal while writing: exit status $status"
    old_files_stay "SIG$signal while writing"
  fi
done
command -v python3 > /dev/null || echo "no python3: signals while writing not tested"
finish
