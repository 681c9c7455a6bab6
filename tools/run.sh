#!/usr/bin/env bash
# Sets up, builds, prepares a data folder with a fresh database (kept on
# later runs) and a Takucho.ini pointing at it, and starts the program.
#
# A run that finds the packages, the sources, the postal codes and the
# built program as the last run left them skips the set-up and the build
# (its stamp: build/run.stamp). Takucho.ini beside the program is written
# only when there is none, or when it is still the one the build or this
# script wrote: one a clerk edited (pointed at a share, say) is kept.
#   TAKUCHO_BUILD  the build folder (default: build/)
#   TAKUCHO_DATA   the data folder it prepares (default: run-data/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAKUCHO_BUILD:-$root/build}
data=${TAKUCHO_DATA:-$root/run-data}
stamp=$build/run.stamp

# Every source file's content, by its path in the tree.
sources() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard
  else
    (cd "$root" && find . \( -name .git -o -path './build*' -o -path ./run-data \) -prune -o -type f -print0)
  fi | (cd "$root" && xargs -0 -r sha1sum 2>/dev/null) || true  # a file deleted but not yet staged has no sum
}

# What the set-up and the build go by: the packages' versions, the sources,
# the postal-code package the set-up fetched, and the build's settings.
inputs() {
  local names
  names=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/tools/packages.txt")
  # shellcheck disable=SC2086  # one name a word
  dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' $names 2>/dev/null || true
  echo "npm: $(command -v npm || true)"
  echo "build: $build, warnings as errors: ${TAKUCHO_WARNINGS_AS_ERRORS:-OFF}"
  echo "sources: $(sources | sha1sum)"
  sha1sum "$build/zip/package/package.json" 2>/dev/null || true
}

# What the build made, as it left it.
outputs() { stat -c '%n %s %Y' "$build/bin/takucho" "$build/data/DATA.MDB" "$build/bin/Message.ini" 2>/dev/null || true; }

if [ -f "$stamp" ] && [ "$(inputs; outputs)" = "$(cat "$stamp")" ]; then
  echo "run: set-up and build skipped: packages, sources and program as the last run left them"
else
  rm -f "$stamp"
  "$root/tools/setup.sh"
  before=$(inputs)
  "$root/tools/build.sh" takucho template_db
  # Without the postal codes (an offline set-up) no stamp: the next run
  # tries the set-up again.
  if [ -f "$build/zip/package/package.json" ]; then
    printf '%s\n%s\n' "$before" "$(outputs)" >"$stamp.part"
    mv "$stamp.part" "$stamp"
  fi
fi

ini=$build/bin/Takucho.ini
copied=$build/data/Takucho.ini.sample  # the build's copy of data/Takucho.ini, as it wrote it
ours=$build/data/Takucho.ini.run       # as this script last wrote it
mkdir -p "$build/data"
# Takucho.ini beside the program, in code page 932 with CR LF.
{
  printf '[Caption]\r\nBackColor=&H00C0C0C0\r\n'
  printf '[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=%s/\r\n' "$data"
} | iconv -f UTF-8 -t CP932 >"$ours.part"
if [ ! -e "$ini" ] || cmp -s "$ini" "$ours.part" || cmp -s "$ini" "$copied" || cmp -s "$ini" "$ours"; then
  mkdir -p "$data"
  if [ ! -f "$data/DATA.MDB" ]; then
    cp "$build/data/DATA.MDB" "$data/DATA.MDB"
    echo "run: fresh database written to $data/DATA.MDB"
  fi
  cp "$ours.part" "$ini.part"
  mv "$ini.part" "$ini"
  mv "$ours.part" "$ours"
  echo "run: starting on the data folder $data/"
else
  # Which folder it names is the program's to read: only it reads the file
  # as it was saved.
  rm -f "$ours.part"
  echo "run: $ini kept as edited"
fi
exec "$build/bin/takucho" "$@"
