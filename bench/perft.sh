#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Times perft from the initial position at depths 4 and 5 and checks the
# counts. Usage: bench/perft.sh [BUILD_DIR]   (default: build)
set -eu
build=${1:-build}
perft="$build/bin/perft"
if [ ! -x "$perft" ]; then
  echo "perft.sh: $perft not found; build the perft target first" >&2
  exit 2
fi
status=0
for entry in 4:3290240 5:133312995; do
  depth=${entry%%:*}
  expected=${entry#*:}
  start=$(date +%s.%N)
  count=$("$perft" "$depth" | tail -n 1 | cut -d' ' -f2)
  end=$(date +%s.%N)
  seconds=$(awk "BEGIN { print $end - $start }")
  verdict=ok
  if [ "$count" != "$expected" ]; then
    verdict="WRONG (expected $expected)"
    status=1
  fi
  printf 'perft %s: %s nodes in %.2f s, %s\n' "$depth" "$count" "$seconds" "$verdict"
done
exit $status
