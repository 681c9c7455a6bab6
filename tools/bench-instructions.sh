#!/usr/bin/env bash
# The instructions of one iteration of benchmarks under callgrind, which the
# machine's load does not move: each benchmark alone for a few iterations and
# then for more, the difference over the iterations added, so that the
# set-up, the statements' preparation and the first, cold iteration count in
# neither; then each against the first named. The benchmarks must be sides
# registered with ->Apply(bench_support::side). Not part of the tests.
#   tools/bench-instructions.sh completed_costs BM_PaymentTotals_Layer BM_PaymentTotals_Bare
#   TAKUCHO_ITERATIONS="1 2" tools/bench-instructions.sh /tmp/earlier/bench_ledger_bench BM_ConstructionLedger_Bare
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
if [ $# -lt 2 ]; then
  echo "usage: $0 <bench program without bench_ and _bench, or its path> <benchmark>..." >&2
  exit 2
fi
program=$1
shift
read -r few more <<<"${TAKUCHO_ITERATIONS:-2 6}"
((more > few)) || { echo "$0: TAKUCHO_ITERATIONS needs a smaller count first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "$0: valgrind is needed" >&2; exit 1; }

# Built beforehand, as the build of the tree is (tools/build.sh bench_<program>_bench);
# a path names a program of its own (an earlier build kept for a comparison).
bench=$build/bench/bench_${program}_bench
[[ $program == */* ]] && bench=$program
[ -x "$bench" ] || { echo "$0: $bench is not built" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# Generated offices and compared outputs are made natively first: under
# valgrind they would take far longer than the counts.
for name in "$@"; do
  "$bench" --benchmark_filter="^${name}(/iterations:|\$)" --iterations=1 >"$out/native.log" 2>&1 \
    || { cat "$out/native.log" >&2; exit 1; }
done

count() {  # benchmark, iterations
  local fn=${1%%/*}
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect="*${fn}(benchmark::State&)" \
    --callgrind-out-file="$out/cg.out" "$bench" --benchmark_filter="^$1(/iterations:|\$)" --iterations="$2" \
    >"$out/cg.log" 2>&1 || { cat "$out/cg.log" >&2; exit 1; }
  grep -m1 '^summary:\|^totals:' "$out/cg.out" | awk '{print $2}'
}

first=
for name in "$@"; do
  a=$(count "$name" "$few")
  b=$(count "$name" "$more")
  per=$(((b - a) / (more - few)))
  ((per > 0)) || { echo "$0: no instructions counted in $name" >&2; exit 1; }
  [ -n "$first" ] || first=$per
  awk -v n="$name" -v p="$per" -v f="$first" \
    'BEGIN { printf "%-44s %14.0f instructions an iteration, %.3f of the first\n", n, p, p / f }'
done
