#!/usr/bin/env bash
# Sets up, builds and runs every test: first each test program once with its
# tests in a shuffled order (a test that passes only after, or before, another
# shows up), then every test through ctest, each in a process of its own.
# The shuffle's seed is printed, and TAKUCHO_TEST_SEED=N replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
build=${TAKUCHO_BUILD:-$root/build}
"$root/tools/shuffled.sh" "$build/tests"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
