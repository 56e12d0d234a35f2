#!/usr/bin/env bash
# A file the run writes that is also where standard output goes: refused before any work, so
# that neither the result nor the removed lines are lost; a device may take both.
cli=$1
source "$(dirname "$0")/common.bash"

printf 'a\r\nb\r\na\r\n' > in.txt

# The result goes to standard output, and --removed names that very file.
expect_status 2 "$cli" dedupe -q in.txt --removed rem.txt > rem.txt 2> clash.err
same_bytes clash.err 'quorvan-cli: --removed 和标准输出指向同一个文件\n'
"$cli" dedupe -q in.txt --removed /dev/stdout 2> clash.err | cat > mixed.txt
[ "${PIPESTATUS[0]}" = 2 ] || fail "--removed /dev/stdout into a pipe: exit ${PIPESTATUS[0]}"
[ -s mixed.txt ] && fail "the removed lines were mixed into the result"
same_bytes clash.err 'quorvan-cli: --removed 和标准输出指向同一个文件\n'
# The removed lines go to standard output, and -o names that very file.
printf 'old\r\n' > out.txt
expect_status 2 "$cli" dedupe -q in.txt -o out.txt --removed - >> out.txt 2> clash.err
same_bytes clash.err 'quorvan-cli: -o 和标准输出指向同一个文件\n'
same_bytes out.txt 'old\r\n'
# Another file, or a device, is no clash.
expect_status 0 "$cli" dedupe -q in.txt --removed other.txt > result.txt
same_bytes result.txt 'a\r\nb\r\n'
same_bytes other.txt 'a\r\n'
expect_status 0 "$cli" dedupe -q in.txt --removed /dev/null > /dev/null

# A part of split that standard output writes into, or that --removed names.
mkdir parts
printf 'old part\r\n' > parts/1_in.txt
expect_status 2 "$cli" dedupe -q then split 2 parts in.txt --removed - >> parts/1_in.txt 2> clash.err
same_bytes clash.err 'quorvan-cli: parts/1_in.txt：split 的这一部分和标准输出指向同一个文件\n'
expect_status 2 "$cli" dedupe -q then split 2 parts in.txt --removed parts/2_in.txt 2> clash.err
same_bytes clash.err 'quorvan-cli: parts/2_in.txt：split 的这一部分和 --removed 指向同一个文件\n'
same_bytes parts/1_in.txt 'old part\r\n'
[ -e parts/2_in.txt ] && fail "a refused split wrote a part"
expect_status 0 "$cli" dedupe -q then split 2 parts in.txt --removed - > removed.txt
same_bytes removed.txt 'a\r\n'
same_bytes parts/1_in.txt 'a\r\n'
same_bytes parts/2_in.txt 'b\r\n'
finish
