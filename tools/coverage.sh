#!/usr/bin/env bash
# Builds the program and its tests with gcc's coverage counters into
# build-coverage/ (or $TAKUCHO_COVERAGE_BUILD), runs every test through
# ctest, and prints for each source file of src/ the lines the tests ran,
# then every function of src/ that no test runs: where the next dead code is.
# Run by hand: it is a second full build, unoptimised, and CI does not run it.
# A function listed may still have a caller that no test reaches (a button no
# test presses, a benchmark's), so look before deleting. Not seen at all: an
# inline function of a header that nothing calls (it makes no code), and a
# template nothing instantiates.
#
# Needs gcov (Debian's gcc, which the build already needs) and python3
# (Debian's python3). TAKUCHO_JOBS limits the build's and the tests' jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_COVERAGE_BUILD:-$root/build-coverage}
jobs=${TAKUCHO_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
# Unoptimised, so that each line's count is its own; NDEBUG as in the tests'
# usual build. The postal codes are the main build's (tools/fetch-zip.sh).
zip=${TAKUCHO_BUILD:-$root/build}/zip
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Coverage -DTAKUCHO_BENCH=OFF -DTAKUCHO_ZIP_DIR="$zip" \
  -DCMAKE_CXX_FLAGS_COVERAGE="-O0 -DNDEBUG --coverage" -DCMAKE_EXE_LINKER_FLAGS_COVERAGE="--coverage" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"

# Counters add up across runs: start from none.
find "$build" -name '*.gcda' -delete
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --parallel "$jobs" --timeout 1800 --output-on-failure) || status=$?

python3 - "$root" "$build" "$jobs" <<'EOF'
import json, os, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

root, build, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
src = os.path.join(root, "src") + os.sep

# Every object, with or without counts (one that no test program links shows
# as never run); the tests' own too, for the inline functions of src/ headers.
notes = sorted(os.path.join(folder, n) for folder, _, names in os.walk(build) for n in names if n.endswith(".gcno"))

def gcov(batch):
    out = subprocess.run(["gcov", "--json-format", "--stdout", *batch], cwd=build,
                         capture_output=True, text=True, check=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]

batches = [notes[i:i + 20] for i in range(0, len(notes), 20)]
lines = {}       # file -> {line: count}
functions = {}   # (file, line, column) -> [name, count]
with ThreadPoolExecutor(max(1, jobs)) as pool:
    for reports in pool.map(gcov, batches):
        for report in reports:
            cwd = report["current_working_directory"]
            for f in report["files"]:
                path = os.path.realpath(os.path.join(cwd, f["file"]))
                if not path.startswith(src):
                    continue
                path = path[len(root) + 1:]
                counts = lines.setdefault(path, {})
                for line in f["lines"]:
                    n = line["line_number"]
                    counts[n] = counts.get(n, 0) + line["count"]
                for fn in f["functions"]:
                    key = (path, fn["start_line"], fn["start_column"])
                    entry = functions.setdefault(key, [fn["demangled_name"], 0])
                    entry[1] += fn["execution_count"]

print(f"\n{'lines run':>9} {'of':>6} {'%':>6}  file (src/, lowest first)")
total = run = 0
def share(counts):
    return sum(1 for c in counts.values() if c) / len(counts) if counts else 1
for path in sorted(lines, key=lambda p: (share(lines[p]), p)):
    counts = lines[path]
    hit = sum(1 for c in counts.values() if c)
    total += len(counts)
    run += hit
    print(f"{hit:9} {len(counts):6} {100 * share(counts):6.1f}  {path}")
print(f"{run:9} {total:6} {100 * run / max(total, 1):6.1f}  all of src/")

# A lambda is part of the function around it, and its lines are counted above.
never = sorted(k + (v[0],) for k, v in functions.items() if v[1] == 0 and "{lambda(" not in v[0])
print(f"\nFunctions no test runs ({len(never)}):")
for path, line, _, name in never:
    print(f"  {path}:{line}  {name}")
EOF
exit $status
