#!/usr/bin/env bash
# How the scale benchmark's reports grow with the office, in instructions,
# which the machine's load and caches do not move: each side of each report
# counted under callgrind in one run of one iteration, collection on for
# the measured run alone (the offices generated and the pages compared
# natively first), and the layer's growth over 1 times judged against its
# bare side's at the same size: at most 1.1 times it. The engine's
# page-cache misses of each run (SQLITE_DBSTATUS_CACHE_MISS) and its CPU
# and wall time in the native run beside, as figures. By hand, never in CI:
# every report at 1, 2 and 4 times takes one to two hours.
#   tools/bench-growth.sh                      every report at 1, 2 and 4 times
#   tools/bench-growth.sh 2 8                  at 1, 2 and 8 times
#   TAKUCHO_REPORTS="Payments" tools/bench-growth.sh 4
#   TAKUCHO_REPEAT=1 ...                       each count taken twice, to show they agree
#   TAKUCHO_JOBS=4 ...                         four counts at once (one by default): a
#                                              count is the same however many run beside it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
bench=${TAKUCHO_SCALE_BENCH:-$build/bench/bench_scale_bench}
command -v valgrind >/dev/null || { echo "$0: valgrind is needed" >&2; exit 1; }
[ -x "$bench" ] || { echo "$0: $bench is not built (tools/build.sh bench_scale_bench)" >&2; exit 1; }
read -r -a reports <<<"${TAKUCHO_REPORTS:-Ledger Inspection Payments Purchases}"
factors=(1)
for f in "${@:-2 4}"; do
  for g in $f; do [ "$g" = 1 ] || factors+=("$g"); done
done
with8=()
for f in "${factors[@]}"; do [ "$f" = 8 ] && with8=(--with-8x); done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

names=()
for r in "${reports[@]}"; do
  for s in Layer Bare; do
    for f in "${factors[@]}"; do names+=("${r}_${s}_${f}x"); done
  done
done
filter="^($(IFS='|'; echo "${names[*]}"))(/|\$)"

# Natively first: the offices generated, both sides' outputs compared, and
# the figures of one run (CPU and wall time, cache misses) in JSON: the CSV
# reporter stops at a counter that not every benchmark has.
"$bench" "${with8[@]}" --benchmark_filter="$filter" --iterations=1 --benchmark_out="$out/native.json" \
  --benchmark_out_format=json >"$out/native.log" 2>&1 || { cat "$out/native.log" >&2; exit 1; }

count() {  # benchmark, file for the count
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredRun*' \
    --callgrind-out-file="$2.cg" "$bench" "${with8[@]}" --benchmark_filter="^$1(/|\$)" --iterations=1 \
    >"$2.log" 2>&1 || { cat "$2.log" >&2; return 1; }
  grep -m1 '^summary:\|^totals:' "$2.cg" | awk '{print $2}' >"$2"
}

# Each count on its own files, up to TAKUCHO_JOBS at once.
parallel=${TAKUCHO_JOBS:-1}
counts=()
for n in "${names[@]}"; do
  counts+=("$n:$out/$n.ir")
  if [ -n "${TAKUCHO_REPEAT:-}" ]; then counts+=("$n:$out/$n.again"); fi
done
for c in "${counts[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  count "${c%%:*}" "${c#*:}" &
done
wait
for c in "${counts[@]}"; do
  [ -s "${c#*:}" ] || { echo "$0: ${c%%:*} was not counted" >&2; exit 1; }
done

declare -A ir
for n in "${names[@]}"; do
  ir[$n]=$(cat "$out/$n.ir")
  if [ -n "${TAKUCHO_REPEAT:-}" ]; then
    echo "$n: counted twice, $((ir[$n])) and $(cat "$out/$n.again") instructions"
  fi
done

# The native run's figures by name: real and CPU time (ms), cache misses.
figure() {  # benchmark, field
  awk -v n="$1" -v c="$2" '/^ *"name": / { split($0, q, "\""); name = q[4]; sub(/\/.*/, "", name); next }
    name == n && $1 == "\"" c "\":" { v = $2; sub(/,$/, "", v); print v; exit }' "$out/native.json"
}

missed=0
printf '\n%-11s %-5s %6s %16s %8s %8s %-7s %12s %10s %10s\n' report side factor instructions growth goal verdict \
  "cache misses" "CPU ms" "wall ms"
for r in "${reports[@]}"; do
  for s in Layer Bare; do
    one=${ir[${r}_${s}_1x]}
    bareOne=${ir[${r}_Bare_1x]}
    for f in "${factors[@]}"; do
      n=${r}_${s}_${f}x
      misses=$(figure "$n" cache_misses)
      cpu=$(figure "$n" cpu_time)
      wall=$(figure "$n" real_time)
      if [ "$s" = Layer ] && [ "$f" != 1 ]; then
        verdict=$(awk -v l="${ir[$n]}" -v l1="$one" -v b="${ir[${r}_Bare_${f}x]}" -v b1="$bareOne" \
          'BEGIN { g = l / l1; goal = 1.1 * b / b1; printf "%.2fx %.2fx %s", g, goal, g <= goal ? "met" : "MISSED" }')
        [[ $verdict == *MISSED ]] && missed=1
      elif [ "$f" != 1 ]; then
        verdict=$(awk -v b="${ir[$n]}" -v b1="$one" 'BEGIN { printf "%.2fx - -", b / b1 }')
      else
        verdict="- - -"
      fi
      read -r growth goal judged <<<"$verdict"
      printf '%-11s %-5s %5sx %16s %8s %8s %-7s %12.0f %10.1f %10.1f\n' "$r" "$s" "$f" "${ir[$n]}" "$growth" "$goal" \
        "$judged" "${misses:-0}" "${cpu:-0}" "${wall:-0}"
    done
  done
done
exit $missed
