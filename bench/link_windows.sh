#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The link's own share of a move, with two real copies of the game in two
# windows side by side under one virtual X server, joined by a null-modem
# cable over loopback TCP, or by two modems (one answers, one dials): a click
# puts a piece down in one window, and the time until that window changes (the
# mover's own draw) and until the other copy's window changes (the move sent,
# received, drawn and presented there) are taken from the same click, by X
# Damage on both windows. Red moves in the left copy, Green in the right; both
# chariots go up one and back, so that the rounds repeat. Then a game of 676
# moves (and one of 675, by turns) is loaded (L) in the left copy,
# BENCH_LOADS times (15): the time from the Enter that loads it until each
# window's last change, and the other's lag. The two copies and the timing
# tool are each pinned to a core of their own (BENCH_CORES, "1 2 3"; taskset),
# so that a load is not spread over cores that other work holds.
# Usage: bench/link_windows.sh [PATH/TO/palace-rivers] [cable|modem]
#        (default build/bin/palace-rivers, cable)
# BENCH_ROUNDS (25: 100 moves) changes the length; BENCH_ONLY=loads skips the
# moves. Target: the other copy no
# more than 0.2 ms after the mover's own. Needs what window_compare.sh needs.
set -u

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers}")
device=${2:-cable}
rounds=${BENCH_ROUNDS:-25}
loads=${BENCH_LOADS:-15}
read -r core_a core_b core_tool <<<"${BENCH_CORES:-1 2 3}"

for tool in Xvfb xdotool cc ss taskset; do
  command -v "$tool" >/dev/null || { echo "link_windows: $tool is missing (make bench-setup)" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "link_windows: no binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
pids=()
xvfb_pid=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/window_timing" "$here/window_timing.c" -lX11 -lXdamage -lXtst 2>"$work/cc.log" ||
  { cat "$work/cc.log" >&2; exit 2; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "link_windows: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy PALACE_SCALE=1

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if [ "$device" = cable ]; then
  com_a="listen:127.0.0.1:$port"
  com_b="tcp:127.0.0.1:$port"
else
  com_a="modem:listen=127.0.0.1:$port"
  com_b="modem:listen=off"
fi

# Starts a copy in its own folder; sets `id` to its window's once it is mapped.
start_copy() {
  local name=$1 com=$2 core=$3 before after
  mkdir -p "$work/$name"
  before=$("$work/window_timing" windows 2>/dev/null | sort)
  (cd "$work/$name" && PALACE_COM1=$com PALACE_GAMES=here exec taskset -c "$core" "$binary" >/dev/null 2>>"$work/stderr") &
  pids+=($!)
  id=""
  for _ in $(seq 200); do
    after=$("$work/window_timing" windows 2>/dev/null | sort)
    id=$(comm -13 <(echo "$before") <(echo "$after") | head -n1)
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { echo "link_windows: no window for $name" >&2; exit 1; }
}

keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.2
  for key in "$@"; do
    case $key in type:*) xdotool type --delay 30 "${key#type:}" ;; *) xdotool key "$key" ;; esac
    sleep 0.15
  done
}

start_copy a "$com_a" "$core_a"
a=$id
xdotool windowmove "$a" 0 0
start_copy b "$com_b" "$core_b"
b=$id
xdotool windowmove "$b" 640 0
sleep 1.5
# Both open the port at 1200 bits a second and choose their colours.
keys "$a" m 0 Return r
# A copy started while a cable's far end is there is in the set-up already.
if [ "$device" = cable ]; then keys "$b" 0 Return g; else keys "$b" m 0 Return g; fi
if [ "$device" = modem ]; then
  keys "$a" c type:ATS0=1 Return Escape
  keys "$b" e "type:ATD127.0.0.1:$port" Return
fi
# The line is up once B's end is connected to A's (a cable's far end plugs in
# again every second until it is there; a call takes its ring and answer).
for _ in $(seq 100); do
  ss -tnH state established "( dport = :$port )" 2>/dev/null | grep -q . && break
  sleep 0.1
done
ss -tnH state established "( dport = :$port )" 2>/dev/null | grep -q . ||
  { echo "link_windows: the two copies did not connect" >&2; exit 1; }
sleep 1  # both copies have taken the line's state in

# The chariots in the corners: Red's bottom left in A, Green's top left in B.
points="A:28,456 A:28,408 B:28,24 B:28,72 A:28,408 A:28,456 B:28,72 B:28,24"
summary() {
  sort -n | awk -v what="$1" '{ v[NR] = $1 } END {
    printf "  %-34s median %.3f ms  [%.3f - %.3f], 90th percentile %.3f\n", what,
      v[int((NR + 1) / 2)], v[1], v[NR], v[int(0.9 * NR + 0.5)] }'
}
if [ "${BENCH_ONLY:-}" != loads ]; then
# shellcheck disable=SC2086
taskset -c "$core_tool" "$work/window_timing" link-moves "$rounds" "$a" "$b" $points >"$work/moves" 2>>"$work/stderr"
status=$?
moves=$(wc -l <"$work/moves")
if [ "$status" != 0 ] || [ "$moves" = 0 ]; then
  echo "link_windows: the moves were not drawn on both copies; standard error:" >&2
  head -5 "$work/stderr" >&2
  exit 1
fi
echo "$device, $moves moves put down by a click, two copies in windows:"
awk '{ print $2 }' "$work/moves" | summary "mover's own window"
awk '{ print $3 }' "$work/moves" | summary "the other copy's window"
awk '{ print $3 - $2 }' "$work/moves" | summary "other minus own, move by move"
for side in A B; do
  awk -v s="$side" '$1 == s { print $3 - $2 }' "$work/moves" |
    summary "$([ "$side" = A ] && echo "Red's (A to B)" || echo "Green's (B to A)") other minus own"
done
fi

# The same four moves 169 times over: a full move list, whose last position
# is the first; and the same without its last move, loaded first and by turns,
# so that every load changes the other copy's board (a screen drawn the same
# as before changes no pixel, and nothing is sent to the window).
game_file() {
  printf '(\r\n;\r\nGaMe[6]\r\nVieW[]\r\n;\r\n'
  local cycle=("E[ajai]" "L[aaab]" "E[aiaj]" "L[abaa]") move
  for move in $(seq 0 $(($1 - 1))); do printf '%s\r\n;\r\n' "${cycle[move % 4]}"; done
  printf ')\r\n'
}
game_file 676 >"$work/a/FULL.G00"
game_file 675 >"$work/a/FULL.G01"
: >"$work/loads"
for load in $(seq "$loads"); do
  keys "$a" l "type:FULL.G0$((load % 2))"
  taskset -c "$core_tool" "$work/window_timing" link-key "$a" "$b" Return >>"$work/loads" 2>>"$work/stderr" || break
done
if [ "$(wc -l <"$work/loads")" = "$loads" ]; then
  echo "676- and 675-move games loaded in A by turns, $loads loads:"
  awk '{ print $1 }' "$work/loads" | summary "Enter to A's last change"
  awk '{ print $2 }' "$work/loads" | summary "Enter to B's last change"
  awk '{ print $2 - $1 }' "$work/loads" | summary "B's last change after A's"
else
  echo "link_windows: the loaded game was not drawn on both copies" >&2
  head -3 "$work/stderr" >&2
fi
