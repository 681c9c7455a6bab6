#!/usr/bin/env bash
# Waits while another program holds the package manager's lock (an update
# or install running in a terminal, the desktop's software updater, an
# unattended upgrade), saying what it waits for, and gives up after a
# bounded time. Set-up runs it before each apt-get.
# Exit 0 once the lock is free, 1 when the wait ran out.
#   TAKUCHO_PACKAGE_LOCKS      the lock files (default: dpkg's and apt's)
#   TAKUCHO_PACKAGE_LOCK_WAIT  seconds to wait at most (default 600)
set -euo pipefail
read -r -a locks <<<"${TAKUCHO_PACKAGE_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
wait_at_most=${TAKUCHO_PACKAGE_LOCK_WAIT:-600}

# The lock held, as "file pid": the first of the files that a process has
# locked, read from the kernel's table of file locks.
held_lock() {
  local f dev id pid
  for f in "${locks[@]}"; do
    [ -e "$f" ] || continue
    dev=$(stat -L -c %d "$f")
    id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
      "$(stat -L -c %i "$f")")
    # "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->".
    pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)
    if [ -n "$pid" ]; then
      echo "$f $pid"
      return 0
    fi
  done
  return 1
}

# Milliseconds of the clock; whole seconds would cut the wait short by one.
now_ms() { date +%s%3N; }

holder=$(held_lock) || exit 0
start=$(now_ms)
file=${holder% *}
pid=${holder#* }
program=$(cat "/proc/$pid/comm" 2>/dev/null || echo "?")
echo "setup: another program is installing or updating packages: $program (process $pid) holds" \
  "the package manager's lock $file."
echo "setup: waiting for it to finish, at most $wait_at_most seconds..."
while holder=$(held_lock); do
  if (($(now_ms) - start >= wait_at_most * 1000)); then
    echo "setup: the package manager's lock $file is still held by $program (process $pid)" \
      "after $wait_at_most seconds." >&2
    echo "setup: let that program finish (or close it), then run the set-up again." >&2
    exit 1
  fi
  sleep 1
done
echo "setup: the package manager is free again after $((($(now_ms) - start) / 1000)) seconds."
