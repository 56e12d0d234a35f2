#!/usr/bin/env bash
# run_case.sh --update writes back exactly the expected files of a case from a run: spoiled
# copies of committed cases (a written file, an in-place rewrite, a refusal) come back
# byte for byte as they are committed, and pass.
cli=$1
root=$2
source "$(dirname "$0")/common.bash"

cases=$root/tests/cli/cases
for name in dedupe-column output-over-input dedupe-column-no-delimiter; do
  cp -a "$cases/$name" "$name"
  rm -rf "$name/out"
  printf 'wrong\n' > "$name/stderr"
  printf 'wrong' > "$name/stdout"
  printf '0\n' > "$name/status"
  expect_status 0 bash "$root/tests/cli/run_case.sh" --update "$cli" "$name" > "$name.log"
  diff -r "$cases/$name" "$name" || fail "$name: the update differs from the committed case"
done
finish
