#!/usr/bin/env bash
# Runs every test that meets another process (a child of the test program,
# a second program, a print service, a lock another process holds) on one
# core that three busy loops share, as a slow or loaded machine would run
# it: a test whose verdict hangs on the machine's speed fails here.
#   tools/slow-tests.sh [REGEX]   only the found tests whose name matches
# The tests are found as they run: every test is run once through ctest,
# side by side, and each one that started or waited for another process
# names itself (TAKUCHO_PROCESS_TESTS, tests/support/main.cpp). Those then
# run one at a time, each in a process of its own pinned with its children
# to core TAKUCHO_SLOW_CORE (the last one by default). Prints each failed
# test and its output, then "N passed, M failed"; exits 1 on a failure.
# The tests found are kept in build/slow-tests.list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
pattern=${1:-}
"$root/tools/build.sh"
work=$(mktemp -d)
loops=()
cleanup() {
  ((${#loops[@]})) && kill "${loops[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "slow-tests: finding the tests that meet another process (every test once, through ctest)"
(cd "$build" && TAKUCHO_PROCESS_TESTS="$work/found" QT_QPA_PLATFORM=offscreen \
   ctest --parallel "${TAKUCHO_JOBS:-$(nproc)}" --timeout 600 >"$work/finding.log" 2>&1) ||
  echo "slow-tests: some tests failed while finding them (they are run again below if they meet a process)"
touch "$work/found"
sort -u "$work/found" >"$work/tests"
cp "$work/tests" "$build/slow-tests.list"   # kept, to be looked at
if [ -n "$pattern" ]; then
  grep -E -- "$pattern" "$work/tests" >"$work/chosen" || true
  mv "$work/chosen" "$work/tests"
fi

core=${TAKUCHO_SLOW_CORE:-$(($(nproc) - 1))}
for _ in 1 2 3; do
  taskset -c "$core" bash -c 'while :; do :; done' &
  loops+=($!)
done
total=$(wc -l <"$work/tests")
echo "slow-tests: $total tests, one at a time on core $core with three busy loops"
passed=0 failed=0
started=$(date +%s)
while read -r program name; do
  at=$(date +%s)
  if (cd "$build/tests" && QT_QPA_PLATFORM=offscreen taskset -c "$core" timeout 1800 \
        "./$program" --gtest_filter="$name" >"$work/out" 2>&1 </dev/null); then
    passed=$((passed + 1))
    echo "slow-tests: ok $(($(date +%s) - at)) s $program $name"
  else
    failed=$((failed + 1))
    echo "slow-tests: FAILED $program $name"
    sed 's/^/    /' "$work/out"
  fi
done <"$work/tests"
echo "slow-tests: $(( ($(date +%s) - started + 59) / 60 )) minutes on one core"
echo "$passed passed, $failed failed"
((failed == 0))
