#!/usr/bin/env bash
# run_case.sh --update writes back exactly the expected files of a case from a run: spoiled
# copies of committed cases (a written file, an in-place rewrite, a refusal) come back
# byte for byte as they are committed, and pass. A path that is not the tool changes nothing.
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
  # The tool by a path relative to here, as a user types it: the case runs in another folder.
  expect_status 0 bash "$root/tests/cli/run_case.sh" --update "$(realpath --relative-to=. "$cli")" \
    "$name" > "$name.log"
  diff -r "$cases/$name" "$name" || fail "$name: the update differs from the committed case"
done
cp -a dedupe-column spoiled
printf 'wrong\n' > spoiled/stderr
expect_status 1 bash "$root/tests/cli/run_case.sh" --update ./no-such-tool spoiled > spoiled.log
same_bytes spoiled/stderr 'wrong\n'
finish
