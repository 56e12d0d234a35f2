#!/usr/bin/env bash
# The help of the tool lists every operation with the window's caption; the help of an
# operation lists its options with the captions of the controls they set, in Chinese, with
# form names only where --set is explained.
cli=$1
source "$(dirname "$0")/common.bash"

expect_status 0 "$cli" -h > tool.txt
while IFS=: read -r command caption; do
  grep -q "^  $command  *$caption" tool.txt || fail "tool help lacks $command $caption"
  expect_status 0 "$cli" "$command" -h > "$command.txt"
  grep -q -- '-d,--delimiter TEXT  *分隔符（\\t 为制表符' "$command.txt" ||
    fail "$command help lacks the delimiter"
  grep -v -- '--set FORMNAME=VALUE' "$command.txt" | grep -q '编辑框\|选择框' &&
    fail "$command help shows form names outside --set"
  grep -q -- '--set FORMNAME=VALUE.*--delimiter 编辑框1' "$command.txt" ||
    fail "$command help lacks the form names under --set"
  grep -qi 'usage\|options:\|print this' "$command.txt" && fail "$command help is in English"
done <<'LIST'
sort:快速排序
dedupe:剔除重复 / 剔除重复(按列对比)
swap:列交换位置
delete-column:指定列删除
replace:文本替换
format:格式化
suffix:指定列添加后缀
generate:生成自定义列
merge:合并文件
filter:筛选数据
mobile:手机号筛选
subtract:文本对比剔除 / 文本对比剔除(按列对比)
blank:加入空行
strip:去除杂质
sort-column:列排序
split:分割导出
shuffle:打乱顺序
LIST
grep -q -- '--desc  *由大到小$' sort.txt || fail "sort help lacks --desc"
grep -q -- '--shorter N  *长度小于 N 删除$' filter.txt || fail "filter help lacks --shorter"
grep -q -- '--range-is A B X  *第 A 到 B 个字符是 X 删除$' filter.txt ||
  fail "filter help lacks --range-is"
grep -q -- '--keep LIST.*mobile 保留移动.*可多次给出' mobile.txt || fail "mobile help lacks --keep"
grep -q -- '--set FORMNAME=VALUE.*--keep mobile=选择框12' mobile.txt ||
  fail "mobile help lacks the form names of --keep"
grep -q '必须给出 --keep 或 --prefixes' mobile.txt || fail "mobile help does not say what it needs"
grep -q -- '--file-column M  *剔除文本列$' subtract.txt || fail "subtract help lacks --file-column"
grep -qi 'usage\|options:\|subcommand\|print this' tool.txt && fail "the tool's help is in English"
grep -q '^退出状态.*141' tool.txt || fail "the tool's help lacks the exit statuses"

expect_status 0 "$cli" --version > version.txt
grep -q '^quorvan-cli.*[0-9]\+\.[0-9]\+\.[0-9]\+$' version.txt || fail "version: $(cat version.txt)"

expect_status 2 "$cli" > /dev/null 2> none.err
same_bytes none.err "quorvan-cli: 缺少操作。'quorvan-cli -h' 或 'quorvan-cli 操作 -h' 显示帮助。\n"
finish
