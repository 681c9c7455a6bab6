#!/usr/bin/env bash
# Configures and builds into build/ (or $TAKUCHO_BUILD): every target, or
# only those named on the command line. TAKUCHO_WARNINGS_AS_ERRORS=ON (as CI
# sets it) fails the build on any compiler warning; a build of one's own
# does not by default, so another compiler's new warning never stops it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${TAKUCHO_WARNINGS_AS_ERRORS:-OFF}" "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${TAKUCHO_JOBS:-$(nproc)}" "${targets[@]}"
