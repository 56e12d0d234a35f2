#!/usr/bin/env bash
# Runs every example of the README's "Batch tool" section on the example file and checks what
# they write against awk and sort, which know nothing of the tool.
cli=$1
source_dir=$2
source "$(dirname "$0")/common.bash"
set -o pipefail
export LC_ALL=C

bin=$tmp/bin
mkdir "$bin" && ln -s "$cli" "$bin/quorvan-cli"
mkdir -p work/examples && cp "$source_dir/examples/mobile-numbers.txt" work/examples/
examples=$(sed -n '/^## Batch tool/,/^## /p' "$source_dir/README.md" | sed -n 's/^    \$ //p')
[ "$(echo "$examples" | wc -l)" -ge 5 ] || fail "too few examples found"
while IFS= read -r example; do
  (cd work && PATH=$bin:$PATH bash -c "$example" 2> /dev/null) || fail "example failed: $example"
done <<< "$examples"
cd work

# same FILE COMMAND...: the file holds exactly what the command prints.
same() {
  local file=$1; shift
  cmp -s <("$@") "$file" || fail "$file differs from: $*"
}
file=examples/mobile-numbers.txt
same unique.txt awk -F, '!seen[$1]++' "$file"
same repeated.txt awk -F, 'seen[$1]++' "$file"
# The segments of the built-in table (none of them inside another carrier's segment).
segments() {
  awk -F, -v carrier="$1" 'BEGIN {
    split("134 135 136 137 138 139 147 148 150 151 152 157 158 159 165 1703 1705 1706 172 178 182 183 184 187 188 195 197 198", m, " ")
    split("133 149 153 162 1700 1701 1702 173 174 177 180 181 189 190 191 193 199", t, " ")
    for (i in m) if (carrier == "mobile") s[m[i]] = 1
    for (i in t) if (carrier == "telecom") s[t[i]] = 1
    if (carrier == "telecom") s["1740"] = 1 }
  length($1) == 11 && $1 ~ /^[0-9]+$/ && (substr($1, 1, 3) in s || substr($1, 1, 4) in s)' "$2"
}
same china-mobile.txt segments mobile unique.txt
grep -q '^17067988413,' china-mobile.txt || fail "china-mobile.txt misses a number of segment 1706"
same china-telecom.txt segments telecom unique.txt
grep -qx '1740,电信   # added by hand' carriers.txt || fail "carriers.txt misses the added line"
same large.txt awk -F, '!($4 + 0 < 100)' unique.txt
same sorted.txt sort -u "$file"
# Equal amounts may come in any order: the same lines, amounts never rising.
cmp -s <(sort by-amount.txt) <(sort large.txt) || fail "by-amount.txt holds other lines"
awk -F, 'NR > 1 && $4 + 0 > last + 0 { bad = 1 } { last = $4 } END { exit bad }' by-amount.txt ||
  fail "by-amount.txt is not from large to small"
# The chain: the China Mobile numbers of unique.txt, amounts never rising.
cmp -s <(sort best.txt) <(sort china-mobile.txt) || fail "best.txt holds other lines"
awk -F, 'NR > 1 && $4 + 0 > last + 0 { bad = 1 } { last = $4 } END { exit bad }' best.txt ||
  fail "best.txt is not from large to small"
same <(cat parts/1_unique.txt parts/2_unique.txt parts/3_unique.txt) cat unique.txt
n=$(wc -l < unique.txt)
[ "$(wc -l < parts/1_unique.txt)" = $((n / 3)) ] || fail "part 1 holds $(wc -l < parts/1_unique.txt) lines"
[ -s china-mobile.txt ] && [ -s china-telecom.txt ] && [ -s repeated.txt ] && [ -s large.txt ] || fail "an example wrote nothing"
finish
