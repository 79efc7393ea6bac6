#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The soak for as long as asked: JOBS copies of palace-soak side by side, each
# with seeds of its own (job j starts at SEED + 1000 j and goes on with the
# next seed until MINUTES are over), on the modem, the raw cable and the
# framed cable, with delays, stalls of STALL seconds and cuts. Prints the
# figures added up, every finding (with its line, seed, pair and action: rerun
# that seed alone with palace-soak --seed N --lines LINE --verbose), and the
# command of each job. Status 1 when a board differed, a byte or a message was
# lost or a copy stopped.
#
#   bench/soak.sh [--minutes M] [--jobs J] [--seed N] [--stall MIN-MAX] [--build DIR]
#                 [-- more palace-soak options, e.g. --same-instant --stall-chance 0.1]
#
# Defaults: 10 minutes, 6 jobs, seed 1, stalls of 1-30 s, build/.
set -eu
MINUTES=10
JOBS=6
SEED=1
STALL=1-30
BUILD=build
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) MINUTES=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --stall) STALL=$2; shift 2 ;;
    --build) BUILD=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
SOAK=$BUILD/bin/palace-soak
HEADLESS=$BUILD/bin/palace-rivers-headless
[ -x "$SOAK" ] && [ -x "$HEADLESS" ] || { echo "build palace-soak first (cmake --build $BUILD)" >&2; exit 2; }
WORK=$(mktemp -d)
PIDS=
trap 'for p in $PIDS; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"' EXIT INT TERM
MORE="$*"  # palace-soak's options hold no blanks
j=0
while [ "$j" -lt "$JOBS" ]; do
  COMMAND="$SOAK --program $HEADLESS --seed $((SEED + 1000 * j)) --minutes $MINUTES --games 5 --stall $STALL $MORE"
  echo "job $j: $COMMAND" > "$WORK/job$j.command"
  # shellcheck disable=SC2086
  $COMMAND --work "$WORK/job$j" > "$WORK/job$j.out" 2> "$WORK/job$j.err" &
  PIDS="$PIDS $!"
  j=$((j + 1))
done
STATUS=0
for p in $PIDS; do wait "$p" || STATUS=1; done
PIDS=
cat "$WORK"/job*.command
echo "--- all jobs, $MINUTES minutes, stalls of $STALL s"
cat "$WORK"/job*.out | awk -F': ' '
  /^finding: / { findings[++n] = $0; next }
  /^seeds: / { next }
  { if (!($1 in sum)) order[++m] = $1; sum[$1] += $2 }
  END {
    for (i = 1; i <= m; i++) print order[i] ": " sum[order[i]]
    if (sum["same-instant crossings"] > 0)
      printf "same-instant split rate: %.1f %%\n", 100 * sum["same-instant splits"] / sum["same-instant crossings"]
    for (i = 1; i <= n; i++) print findings[i]
  }'
exit $STATUS
