#!/usr/bin/env bash
# Sets up, builds and runs every test: first each test program once with its
# tests in a shuffled order (a test that passes only after, or before, another
# shows up), then every test through ctest, each in a process of its own.
# The shuffle's seed is printed, and TAKUCHO_TEST_SEED=N replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Qt's QVERIFY/QCOMPARE/QTRY_* return from a failing check without telling
# gtest, so a test using them passes whatever happens.
if grep -rnE '\bQ(VERIFY|COMPARE|TRY_[A-Z_]+)[0-9]?\(' "$root/tests"; then
  echo "tests use Qt's test macros: use EXPECT_/ASSERT_ with QTest::qWaitFor instead" >&2
  exit 1
fi
"$root/tools/setup.sh"
"$root/tools/build.sh"
build=${TAKUCHO_BUILD:-$root/build}
"$root/tools/shuffled.sh" "$build/tests"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
