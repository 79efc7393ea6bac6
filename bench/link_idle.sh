#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Processor use of two connected idle copies of the headless binary: copy A
# lets a null-modem cable plug in on a free loopback port, copy B plugs into
# it; both then wait in the game's menu for BENCH_IDLE_SECONDS (30) of real
# time (a connected machine's waits last real time). Prints each copy's share
# of one core from all its threads' run time (/proc/PID/task/*/schedstat).
#
#   bench/link_idle.sh [PATH/TO/palace-rivers-headless]
set -eu
BIN=${1:-build/bin/palace-rivers-headless}
SECONDS_IDLE=${BENCH_IDLE_SECONDS:-30}
WORK=$(mktemp -d)
trap 'kill $A $B 2>/dev/null || true; rm -rf "$WORK"' EXIT

run_ns() {  # total run time in ns of all threads of process $1
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'
}

WAIT_MS=$(( (SECONDS_IDLE + 4) * 1000 ))
printf 'serial COM1 address address.txt\nserial COM1 await-carrier on\nwait %s\nkey q\nkey y\n' \
  "$WAIT_MS" > "$WORK/a.script"
(cd "$WORK" && PALACE_COM1=listen:127.0.0.1:0 exec "$OLDPWD/$BIN" a.script) &
A=$!
for _ in $(seq 100); do [ -s "$WORK/address.txt" ] && break; sleep 0.05; done
ADDRESS=$(cat "$WORK/address.txt")
printf 'serial COM1 await-carrier on\nwait %s\nkey q\nkey y\n' "$WAIT_MS" > "$WORK/b.script"
(cd "$WORK" && PALACE_COM1=tcp:$ADDRESS exec "$OLDPWD/$BIN" b.script) &
B=$!
sleep 2
A0=$(run_ns $A); B0=$(run_ns $B); T0=$(date +%s%N)
sleep "$SECONDS_IDLE"
A1=$(run_ns $A); B1=$(run_ns $B); T1=$(date +%s%N)
echo "run time (ns): A $A0 -> $A1, B $B0 -> $B1"
echo "copies connected by a cable on $ADDRESS, idle for $SECONDS_IDLE s:"
awk -v a=$((A1 - A0)) -v b=$((B1 - B0)) -v t=$((T1 - T0)) 'BEGIN {
  printf "  copy A (listening):  %.4f %% of a core\n", 100 * a / t
  printf "  copy B (connecting): %.4f %% of a core\n", 100 * b / t
}'
wait $A; echo "copy A ended with status $?"
wait $B; echo "copy B ended with status $?"
