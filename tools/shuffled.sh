#!/usr/bin/env bash
# Runs every test program in FOLDER once, directly, its tests shuffled with
# one seed for the run (TAKUCHO_TEST_SEED, else a new one), the programs side
# by side. Prints the seed and how to replay a program with it; a failing
# program's failures are printed in full.
#   tools/shuffled.sh FOLDER
set -euo pipefail
folder=$(cd "$1" && pwd)
seed=${TAKUCHO_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
programs=()
for p in "$folder"/test_*; do
  [ -f "$p" ] && [ -x "$p" ] || continue
  case $(basename "$p") in *_child) continue ;; esac   # helpers the tests start
  programs+=("$(basename "$p")")
done
echo "shuffled: ${#programs[@]} test programs, seed $seed"
echo "shuffled: replay one with $folder/<program> --gtest_shuffle --gtest_random_seed=$seed"
# The longest first, so the side-by-side runs end together.
ordered=$(for p in "${programs[@]}"; do echo "$(stat -c %s "$folder/$p") $p"; done | sort -rn | cut -d' ' -f2)
status=0
echo "$ordered" | QT_QPA_PLATFORM=offscreen xargs -P "${TAKUCHO_JOBS:-$(nproc)}" -I{} sh -c \
  'cd "$1" && timeout 1800 "./$2" --gtest_shuffle --gtest_random_seed="$3" --gtest_brief=1 >"$4/$2.log" 2>&1 \
     || { echo "$2" >>"$4/failed"; exit 0; }' sh "$folder" {} "$seed" "$logs" || status=1
if [ -f "$logs/failed" ]; then
  while read -r p; do
    echo "shuffled: $p failed with seed $seed:"
    cat "$logs/$p.log"
  done <"$logs/failed"
  status=1
fi
[ $status -eq 0 ] && echo "shuffled: every test program passed in the order of seed $seed"
exit $status
