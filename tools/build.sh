#!/usr/bin/env bash
# Configures and builds into build/ (or $TAKUCHO_BUILD): every target, or
# only those named on the command line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${TAKUCHO_JOBS:-$(nproc)}" "${targets[@]}"
