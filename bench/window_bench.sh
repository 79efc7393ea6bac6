#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Measures the desktop binary under a virtual X server:
#   - processor time of an idle game, as a share of one core (target <= 0.1 %)
#   - time from exec to the window mapped, median of several starts (target <= 50 ms)
#   - resident memory of the idle game, now and at its peak (target <= 20 MB)
#   - time from exec to the first full paint, median of several starts
#   - at scale 1 and 2: processor use while an arrow key repeats for 5 s
#     (targets <= 0.7 % and <= 1 %), and key press to pixels changed, median
#     of 30 (target <= 1.5 ms at scale 2); these need a C compiler with
#     libx11, libxdamage and libxtst (the Makefile's packages)
# Usage: bench/window_bench.sh [PATH/TO/palace-rivers]   (default build/bin/palace-rivers)
# BENCH_IDLE_SECONDS (30) and BENCH_STARTS (5) change the lengths.
set -u

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers}")
idle_seconds=${BENCH_IDLE_SECONDS:-30}
starts=${BENCH_STARTS:-5}
title="Palace Rivers"

for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is not installed" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "window_bench: no binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "${xev_pid:-}" ] && kill "$xev_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: the server would otherwise reset when the last client (one
# game) leaves, racing the next game's connection.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_bench: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
mkdir "$work/games"
cd "$work/games" || exit 2

now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
mapped() { xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable"; }

# Starts the game; sets game_pid and start_us (just before the exec).
start_game() {
  start_us=$(now_us)
  "$binary" 2>>"$work/stderr" &
  game_pid=$!
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

stop_game() {
  kill -TERM "$game_pid" 2>/dev/null
  for _ in $(seq 200); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

# Milliseconds from exec to the window mapped. xev watches the root window and
# reports the map as it happens; without xev, xwininfo is polled, which costs
# some 20 ms a try and so overstates the time.
time_to_window_ms() {
  start_game
  local deadline=$((start_us + 10000000)) line
  if [ -n "$xev_pid" ]; then
    while read -r -t 10 line <&5; do
      case $line in MapNotify*) break ;; esac
    done
  else
    until mapped; do [ "$(now_us)" -lt "$deadline" ] || break; done
  fi
  local end_us
  end_us=$(now_us)
  mapped || { echo "window_bench: no window" >&2; stop_game; return 1; }
  stop_game
  echo $(((end_us - start_us) / 1000))
}

# Processor time of every thread of the process, in nanoseconds.
cpu_ns() {
  local total=0 task run _
  for task in /proc/"$1"/task/*; do
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    total=$((total + run))
  done
  echo "$total"
}

status_kb() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }

xev_pid=""
if command -v xev >/dev/null; then
  exec 5< <(exec stdbuf -oL xev -root -event substructure)
  xev_pid=$!
  sleep 0.5  # xev has selected the events
fi
startup=()
for _ in $(seq "$starts"); do
  ms=$(time_to_window_ms) || exit 1
  startup+=("$ms")
done
[ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
median_ms=$(printf '%s\n' "${startup[@]}" | median)

start_game
for _ in $(seq 200); do mapped && break; sleep 0.05; done
sleep 2  # the program draws its first screen and settles in its key loop
before_ns=$(cpu_ns "$game_pid")
sleep "$idle_seconds"
after_ns=$(cpu_ns "$game_pid")
kill -0 "$game_pid" 2>/dev/null || { echo "window_bench: the game ended while idle" >&2; exit 1; }
rss_kb=$(status_kb "$game_pid" VmRSS)
hwm_kb=$(status_kb "$game_pid" VmHWM)
threads=$(status_kb "$game_pid" Threads)
stop_game

idle_share=$(awk -v ns=$((after_ns - before_ns)) -v s="$idle_seconds" \
  'BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }')
echo "idle processor use:  ${idle_share} % of one core over ${idle_seconds} s," \
  "$(((after_ns - before_ns) / 1000)) us in all (target <= 0.1 %)"
echo "start to window:     ${median_ms} ms median of ${starts} (${startup[*]}) (target <= 50 ms)"
echo "resident memory:     VmRSS $((rss_kb / 1024)).$(((rss_kb % 1024) * 10 / 1024)) MB," \
  "VmHWM $((hwm_kb / 1024)).$(((hwm_kb % 1024) * 10 / 1024)) MB, ${threads} threads (target <= 20 MB)"

timing="$work/window_timing"
if ! cc -O2 -o "$timing" "$here/window_timing.c" -lX11 -lXdamage -lXtst 2>"$work/cc.log"; then
  echo "window_bench: window_timing.c does not build (libx11-dev, libxdamage-dev, libxtst-dev?);" \
    "no paint or key figures" >&2
  exit 0
fi
paints=()
for _ in $(seq "$starts"); do paints+=("$("$timing" first-paint "$binary" 2>>"$work/stderr")"); done
echo "start to first paint: $(printf '%s\n' "${paints[@]}" | median) ms median of ${starts}" \
  "(${paints[*]})"

share_over() { awk -v ns="$1" -v s="$2" 'BEGIN { printf "%.2f", ns / (s * 1e9) * 100 }'; }
for scale in 1 2; do
  PALACE_SCALE=$scale start_game
  for _ in $(seq 200); do mapped && break; sleep 0.05; done
  sleep 1.5
  # Repeats as a held key sends them (25 a second), Right and Left by turns:
  # the cursor moves on every one and never meets an edge.
  before_ns=$(cpu_ns "$game_pid")
  "$timing" key-repeats 5 25 || exit 1
  repeats=$(share_over $(($(cpu_ns "$game_pid") - before_ns)) 5)
  # A real held key (the X server's own repeat): the cursor runs into the
  # board's edge, and every repeat after that beeps.
  xdotool search --name "^${title}\$" windowfocus 2>/dev/null
  before_ns=$(cpu_ns "$game_pid")
  xdotool keydown Down && sleep 5 && xdotool keyup Down
  held=$(share_over $(($(cpu_ns "$game_pid") - before_ns)) 5)
  sleep 0.5
  latency=$("$timing" key-latency 30 | median) || exit 1
  stop_game
  target=$([ "$scale" = 1 ] && echo "0.7 %" || echo "1 %")
  echo "scale ${scale}: arrow repeats 5 s: ${repeats} % (target <= ${target});" \
    "Down held 5 s, edge beeps included: ${held} %; key to pixels changed: ${latency} ms median of 30"
done
