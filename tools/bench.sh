#!/usr/bin/env bash
# Builds and runs the database benchmark: the access layer beside bare SQLite,
# in rounds with the two sides next to each other, medians and the rounds'
# ratios at the end; then the instruction counts of both sides under
# callgrind, each action checked against its goal: 1.10 times the bare side
# for the writes, the month total and the report loop, 1.5 for the name
# lookup alone, warm (one Lookups for the action) and through the free
# function a screen calls per lookup (the exit status says whether all met
# theirs). Not part of the tests.
#   tools/bench.sh                 everything
#   tools/bench.sh --no-callgrind  the timings only
# Extra arguments go to the benchmark (e.g. --benchmark_filter=MonthTotal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
callgrind=1
args=()
for a in "$@"; do
  if [ "$a" = --no-callgrind ]; then callgrind=0; else args+=("$a"); fi
done

# valgrind is needed here only, never by the build or the tests.
if ((callgrind)) && ! command -v valgrind >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind
fi

"$root/tools/build.sh" bench_db_bench
bench=$build/bench/bench_db_bench
# Pinned to one processor: a move between cores costs more than the gaps measured.
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$(($(nproc) - 1))")
"${pin[@]}" "$bench" "${args[@]}"

((callgrind)) || exit 0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo
echo "instructions per action under callgrind (20 runs each side, warmed up)"
missed=0
for action in append execute total report lookup lookup-call; do
  goal=1.10
  sizes=(50000 500000 2000000)
  if [[ $action == lookup* ]]; then
    goal=1.50
    sizes=(500000)
  fi
  for lines in "${sizes[@]}"; do
    # The generated file is made natively first: under valgrind it would take an hour.
    "$bench" --callgrind=$action --lines=$lines >/dev/null
    ir() {
      valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$1.out" --toggle-collect="*callgrind$1*" \
        "$bench" --callgrind=$action --lines=$lines >/dev/null 2>"$out/$1.log" || { cat "$out/$1.log" >&2; exit 1; }
      grep -m1 '^summary:\|^totals:' "$out/$1.out" | awk '{print $2}'
    }
    layer=$(ir Layer)
    bare=$(ir Bare)
    awk -v a="$action" -v n="$lines" -v l="$layer" -v b="$bare" -v g="$goal" \
      'BEGIN { r = l / b; printf "%-11s %8d lines  layer %14d  bare %14d  ratio %.3f (goal %.2f: %s)\n", a, n, l / 20, b / 20, r, g,
               r <= g ? "met" : "MISSED"; exit r <= g ? 0 : 1 }' || missed=1
  done
done
exit $missed
