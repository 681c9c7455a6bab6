#!/usr/bin/env bash
# Sets up, builds, prepares a data folder with a fresh database (kept on
# later runs) and a Takucho.ini pointing at it, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" takucho template_db
build=${TAKUCHO_BUILD:-$root/build}
data=${TAKUCHO_DATA:-$root/run-data}
mkdir -p "$data"
if [ ! -f "$data/DATA.MDB" ]; then
  cp "$build/data/DATA.MDB" "$data/DATA.MDB"
  echo "run: fresh database written to $data/DATA.MDB"
fi
# Takucho.ini beside the program, in code page 932 with CR LF.
{
  printf '[Caption]\r\nBackColor=&H00C0C0C0\r\n'
  printf '[Dataname]\r\nDataname=DATA.MDB\r\nDataPath=%s/\r\n' "$data"
} | iconv -f UTF-8 -t CP932 > "$build/bin/Takucho.ini"
exec "$build/bin/takucho" "$@"
