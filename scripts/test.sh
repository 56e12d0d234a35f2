#!/usr/bin/env bash
# Sets up a fresh machine, checks the formatting, builds the tool and runs every test: the plain
# build, the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer
# included), the job and threading tests and the window's job hand-off under ThreadSanitizer,
# and a short run of every fuzz target.
# QUORVAN_QUICK=1 runs the formatting check and the plain build's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh --test
start=$SECONDS
stage() { echo "== $1 ($((SECONDS - start)) s)"; }

stage "formatting"
# Every C++ source as the committed .clang-format lays it out (clang-format -i fixes a file).
find app bench cli core fuzz io ops platform spill tests ui -name '*.cpp' -o -name '*.h' |
  sort | xargs clang-format-14 --dry-run --Werror

stage "plain build"
# On: scripts/run.sh may have configured the same tree without them.
scripts/build.sh -DQUORVAN_BUILD_TESTS=ON
ctest --test-dir "${QUORVAN_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
[ "${QUORVAN_QUICK:-0}" = 1 ] && exit 0

# Each sanitizer has a build tree of its own; only the test programs are built.
sanitized() {
  local tree=$1 sanitizers=$2
  shift 2
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON \
    -DQUORVAN_SANITIZE="$sanitizers" >/dev/null
  cmake --build "$tree" -j 2 --target "$@"
}

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
sanitized build-asan address,undefined all
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

stage "ThreadSanitizer"
ui_handoff=(ui_main_window_test ui_context_menu_test ui_whole_run_test ui_timer_during_job_test)
sanitized build-tsan thread core_tests io_tests ops_tests spill_tests "${ui_handoff[@]}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
build-tsan/tests/core_tests --gtest_brief=1
build-tsan/tests/io_tests --gtest_brief=1 --gtest_filter='ReadCountedLines.LargeFiles*'
build-tsan/tests/ops_tests --gtest_brief=1 \
  --gtest_filter='OperationTable*:DispatchOperation*:Endurance*:*LongLists*:SortLines.*:LineStream*'
# Dedupe beyond memory marks two partitions at once; a stream passes its lines on two lanes.
build-tsan/tests/spill_tests --gtest_brief=1 --gtest_filter='BeyondMemory.Dedupe*:LineLanes*'
# The window's tests that hand jobs between the job thread and the window thread.
for test in "${ui_handoff[@]}"; do
  QT_QPA_PLATFORM=offscreen QUORVAN_EXAMPLES=$PWD/examples "build-tsan/tests/ui/$test" -silent
done

stage "fuzz targets, 20 s each"
QUORVAN_FUZZ_JOBS=2 scripts/fuzz.sh 20
stage "done"
