#!/usr/bin/env bash
# The last step of `make run`: orvcat on a fresh copy of the bundled example, in a folder of
# the build tree, so the source tree never gets a catalog and each run starts alike.
# Usage: tools/run_example.sh ORVCAT EXAMPLES_DIR WORK_DIR
# On a terminal the user types the name; without one the name is piped in, and the last line
# names the catalog and its size. The program's own ends are no failure (status 1 follows a
# message it has shown); a terminal too small for the window is, and is said in one line
# before orvcat starts, since orvcat itself ends silently.
set -u
orvcat=$1
examples=$2
work=$3

if [ -t 0 ]; then
  # stty size is "ROWS COLS", or "0 0" on a terminal that reports no size (orvcat then draws).
  read -r rows cols < <(stty size 2>/dev/null) || rows=0
  if [ "${rows:-0}" -gt 0 ] && [ "${cols:-0}" -gt 0 ] && { [ "$rows" -lt 25 ] || [ "$cols" -lt 80 ]; }; then
    need_rows=$((rows > 25 ? rows : 25))
    need_cols=$((cols > 80 ? cols : 80))
    echo "orvcat needs 80x25, this terminal is ${cols}x${rows}:" \
      "resize -s $need_rows $need_cols or make it larger" >&2
    exit 1
  fi
fi

rm -rf "$work" && mkdir -p "$work" && cp "$examples/HELP.TXT" "$work/" || exit 1
cd "$work" || exit 1
status=0
if [ -t 0 ]; then
  "$orvcat" || status=$?
else
  printf 'HELP.TXT\r' | "$orvcat" || status=$?
fi
case $status in
  0 | 1) ;;
  *)
    echo "orvcat ended with status $status" >&2
    exit "$status"
    ;;
esac
# Without a terminal nothing was drawn and a completed run prints nothing, so the last line
# says what the run left; a stop's message ends without a line feed, hence the one before.
if [ ! -t 0 ]; then
  catalog=$work/HELP.cat
  size=$(wc -c < "$catalog" 2>/dev/null) || size=
  if [ "$status" -eq 0 ]; then
    echo "Catalog written: $catalog, $size bytes"
  elif [ -n "$size" ]; then
    printf '\norvcat stopped (status 1): %s holds %s bytes\n' "$catalog" "$size"
  else
    printf '\norvcat stopped (status 1): no catalog in %s\n' "$work"
  fi
fi
