#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing.
set -euo pipefail
# The list is tools/packages.txt, one a line ("#" begins a comment).
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$(dirname "$0")/packages.txt")
((${#packages[@]})) || { echo "setup: no package names read from $(dirname "$0")/packages.txt" >&2; exit 1; }
missing=()
for p in "${packages[@]}"; do
  # A Node.js install that brings its own npm conflicts with Debian's npm.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # Another program installing or updating packages holds the lock for a
  # while: waited for, with a word, rather than apt-get's own refusal.
  wait_lock="$(dirname "$0")/wait-package-lock.sh"
  "$wait_lock"
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=60 update -qq
  "$wait_lock"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=60 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

# Postal codes for ZIP_MST of the fresh database: fetched here, never at run
# time; offline this says so and the database gets an empty ZIP_MST.
"$(dirname "$0")/fetch-zip.sh"
