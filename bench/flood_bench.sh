#!/usr/bin/env bash
# A far end floods the desktop binary's message area with text for 60 s
# (bench/flood_peer.py on its null-modem cable, as fast as the copy takes
# it) while arrow keys are pressed in its window, one every 250 ms; prints:
#   - key to answer: from an XTest press to other pixels on the board (the
#     cursor moved), before the flood and during it (goal: every key answered
#     within 100 ms during the flood)
#   - the copy's resident memory at the flood's start, its highest sample
#     during the flood (one a second) and VmHWM at the end (goal: flat)
#   - the bytes the far end got through, and the processor use
# Usage: bench/flood_bench.sh [PATH/TO/palace-rivers]   (default build/bin/palace-rivers)
# BENCH_FLOOD_SECONDS (60) changes the flood's length. Needs xvfb, x11-utils,
# xdotool, python3 and a C compiler with libx11, libxdamage and libxtst.
set -u

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers}")
flood_seconds=${BENCH_FLOOD_SECONDS:-60}
title="Palace Rivers"

for tool in Xvfb xwininfo xdotool python3 cc; do
  command -v "$tool" >/dev/null || { echo "flood_bench: $tool is not installed" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "flood_bench: no binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
peer_pid=""
sampler_pid=""
cleanup() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

timing="$work/flood_timing"
cc -O2 -o "$timing" "$here/flood_timing.c" -lX11 -lXdamage -lXtst 2>"$work/cc.log" ||
  { cat "$work/cc.log" >&2; echo "flood_bench: flood_timing.c does not build" >&2; exit 2; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "flood_bench: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
mkdir "$work/games"
cd "$work/games" || exit 2

status_kb() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
cpu_ns() {
  local total=0 task run _
  for task in /proc/"$1"/task/*; do
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    total=$((total + run))
  done
  echo "$total"
}
# count, median, 95th percentile and largest of numbers (one a line), and
# how many were over 100 ms or missed (no answer within 2 s).
summary() {
  local all
  all=$(cat)
  local miss
  miss=$(grep -c '^miss$' <<<"$all")
  grep -v '^miss$' <<<"$all" | grep . | sort -n | awk -v miss="$miss" '{ v[++n] = $1; if ($1 > 100) slow++ }
    END {
      if (n == 0) { printf "no key answered, %d missed", miss; exit }
      p95 = int(n * 0.95); if (p95 < n * 0.95) p95++
      printf "%d answered, median %.1f ms, 95th %.1f ms, largest %.1f ms; %d over 100 ms, %d missed",
        n, v[int((n + 1) / 2)], v[p95], v[n], slow, miss
    }'
}

# The cable listens on a free loopback port; the far end plugs in once the
# player has opened the port (M, port 1 at 1200, Red).
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
PALACE_COM1="listen:127.0.0.1:$port" PALACE_SCALE=1 "$binary" 2>"$work/stderr" &
game_pid=$!
for _ in $(seq 200); do
  xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable" && break
  sleep 0.05
done
sleep 1.5
xdotool search --name "^${title}\$" windowfocus 2>/dev/null
xdotool key m 0 Return r
sleep 1

"$timing" key-answer 5 250 >"$work/calm" || exit 1
echo "before the flood:    key to answer: $(summary <"$work/calm")"

python3 "$here/flood_peer.py" "127.0.0.1:$port" "$flood_seconds" >"$work/peer" &
peer_pid=$!
sleep 1
rss_start=$(status_kb "$game_pid" VmRSS)
cpu_start=$(cpu_ns "$game_pid")
(while kill -0 "$game_pid" 2>/dev/null; do status_kb "$game_pid" VmRSS; sleep 1; done) \
  >"$work/rss" 2>/dev/null &
sampler_pid=$!
"$timing" key-answer $((flood_seconds - 2)) 250 >"$work/flooded" || exit 1
cpu_end=$(cpu_ns "$game_pid")
wait "$peer_pid"
peer_pid=""
kill -0 "$game_pid" 2>/dev/null || { echo "flood_bench: the game ended during the flood" >&2; exit 1; }
hwm=$(status_kb "$game_pid" VmHWM)
kill "$sampler_pid" 2>/dev/null
sampler_pid=""
rss_top=$(sort -n "$work/rss" | tail -n1)

echo "during the flood:    key to answer: $(summary <"$work/flooded") (goal: all within 100 ms)"
echo "memory:              VmRSS $(mb "$rss_start") at the start, at most $(mb "$rss_top")" \
  "during the flood; VmHWM $(mb "$hwm") (goal: flat)"
echo "far end:             $(cat "$work/peer")"
echo "processor:           $(awk -v ns=$((cpu_end - cpu_start)) -v s=$((flood_seconds - 2)) \
  'BEGIN { printf "%.0f %%", ns / (s * 1e9) * 100 }') of one core during the flood"
