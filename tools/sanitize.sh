#!/usr/bin/env bash
# Builds the test programs of the layers below the screens (text, profile,
# database, tools) with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $TAKUCHO_ASAN_BUILD) and runs them: memory faults and
# undefined behaviour (an out-of-range cast, an overflow) fail the run.
# TAKUCHO_WARNINGS_AS_ERRORS=ON fails the build on a warning, as for build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_ASAN_BUILD:-$root/build-asan}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# The postal codes set-up fetched for the main build (tools/fetch-zip.sh).
zip=${TAKUCHO_BUILD:-$root/build}/zip
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAKUCHO_BENCH=OFF -DTAKUCHO_ZIP_DIR="$zip" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${TAKUCHO_WARNINGS_AS_ERRORS:-OFF}" "${launcher[@]}" >/dev/null
programs=(test_platform_text test_platform_profile test_platform_db test_tools)
targets=()
for t in "${programs[@]}" test_db_child; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${TAKUCHO_JOBS:-$(nproc)}" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
# Leaks of the uninstrumented system libraries (fontconfig, Qt) are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# In a shuffled order too: TAKUCHO_TEST_SEED=N replays a run.
seed=${TAKUCHO_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
status=0
for t in "${programs[@]}"; do
  echo "sanitized: $t (--gtest_shuffle --gtest_random_seed=$seed)"
  (cd "$build/tests" && "./$t" --gtest_brief=1 --gtest_shuffle --gtest_random_seed="$seed") || status=1
done
exit $status
