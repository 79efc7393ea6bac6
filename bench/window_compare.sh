#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game's window side by side with a bare SDL2 window (bench/bare_window.c)
# and XBoard in xiangqi mode, in one run under one virtual X server, the three
# interleaved round by round so that the machine's load falls on all alike:
#   - exec to the first full paint (the whole board: the window's centre
#     shows the board's blue), ours at scale 1 and 2 against a bare window of
#     the same size; resident memory of each, settled
#   - Down held 5 s with the X server's own repeat (the cursor meets the
#     board's edge and every later repeat beeps): the main thread's share of a
#     core and its wake-ups a second, the sound thread's share, and the sound
#     thread's share over the 2 s after the key is let go (nothing sounds)
#   - a click that puts a piece down until the window's pixels change, both
#     chariots up one and back (Red's moves at the bottom, Green's at the top)
# Prints every round, then the median and the range of each figure.
# Usage: bench/window_compare.sh [PATH/TO/palace-rivers]   (default build/bin/palace-rivers)
# BENCH_ROUNDS (5) changes the number of rounds; BENCH_ONLY=start measures only
# the start (first paint and memory), for quick comparisons. Needs the Makefile's bench
# packages (make bench-setup): xvfb, xdotool, x11-utils, xboard, libsdl2-dev,
# libx11-dev, libxdamage-dev, libxtst-dev and a C compiler.
# BENCH_USER=NAME, when run as root, runs the whole bench as that user: libX11
# keeps its parsed Compose table between starts for users but never for root,
# so a player's start is measured as a player.
set -u

if [ -n "${BENCH_USER:-}" ] && [ "$(id -u)" = 0 ]; then
  exec setpriv --reuid="$BENCH_USER" --regid="$(id -g "$BENCH_USER")" --init-groups \
    env BENCH_USER= "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers}")
rounds=${BENCH_ROUNDS:-5}
xboard=$(command -v xboard || echo /usr/games/xboard)

for tool in Xvfb xdotool xwininfo cc "$xboard"; do
  command -v "$tool" >/dev/null || { echo "window_compare: $tool is missing (make bench-setup)" >&2; exit 2; }
done
[ -x "$binary" ] || { echo "window_compare: no binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/window_timing" "$here/window_timing.c" -lX11 -lXdamage -lXtst 2>"$work/cc.log" &&
  cc -O2 -o "$work/bare_window" "$here/bare_window.c" $(pkg-config --cflags --libs sdl2) 2>>"$work/cc.log" ||
  { cat "$work/cc.log" >&2; echo "window_compare: the helpers do not build (make bench-setup)" >&2; exit 2; }
timing="$work/window_timing"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_compare: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
mkdir "$work/games" "$work/home"
cd "$work/games" || exit 2
export HOME="$work/home"  # XBoard keeps its settings there

results="$work/results"
: >"$results"
record() { echo "$1 $2" >>"$results"; printf '  %-44s %s\n' "$1" "$2"; }

# Starts one of the three; sets app_pid and window (the name to find it by).
start_app() {
  case $1 in
    ours1) PALACE_SCALE=1 "$binary" 2>>"$work/stderr" & window="Palace Rivers" ;;
    ours2) PALACE_SCALE=2 "$binary" 2>>"$work/stderr" & window="Palace Rivers" ;;
    bare1) "$work/bare_window" 640 480 & window="Palace Rivers" ;;
    bare2) "$work/bare_window" 1280 960 & window="Palace Rivers" ;;
    xboard) "$xboard" -variant xiangqi -ncp -clockMode false >>"$work/stderr" 2>&1 & window="xboard" ;;
  esac
  app_pid=$!
  for _ in $(seq 200); do
    [ -n "$(BENCH_WINDOW="$window" "$timing" windows 2>/dev/null)" ] && break
    sleep 0.05
  done
  sleep 1.5  # the first screen drawn, the key loop reached
}

stop_app() {
  kill -TERM "$app_pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

# One line a thread: kind (main, sound or other), run time in ns, voluntary
# switches (each one a wake-up after a sleep).
threads() {
  local task kind run switches
  for task in /proc/"$app_pid"/task/*; do
    kind=other
    [ "${task##*/}" = "$app_pid" ] && kind=main
    case $(cat "$task/comm" 2>/dev/null) in SDLAudio*) kind=sound ;; esac
    read -r run _ <"$task/schedstat" 2>/dev/null || continue
    switches=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)
    echo "${task##*/} $kind $run ${switches:-0}"
  done
}

# Sums kind KIND's run time (ns) and switches between two snapshots; a thread
# born in between counts from zero.
delta() {
  awk -v kind="$3" 'NR == FNR { run[$1] = $3; sw[$1] = $4; next }
    $2 == kind { r += $3 - run[$1]; s += $4 - sw[$1] } END { printf "%d %d\n", r, s }' "$1" "$2"
}

share() { awk -v ns="$1" -v s="$2" 'BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }'; }

held_key() {
  local name=$1
  start_app "$name"
  xdotool windowfocus "$(BENCH_WINDOW="$window" "$timing" windows | head -n1)" 2>/dev/null
  threads >"$work/t0"
  xdotool keydown Down
  sleep 5
  xdotool keyup Down
  threads >"$work/t1"
  sleep 0.2
  threads >"$work/t2"
  sleep 2
  threads >"$work/t3"
  stop_app
  local main_ns main_sw sound other
  read -r main_ns main_sw <<<"$(delta "$work/t0" "$work/t1" main)"
  record "$name held Down: main thread %" "$(share "$main_ns" 5)"
  record "$name held Down: main thread wake-ups/s" "$(awk -v n="$main_sw" 'BEGIN { printf "%.1f", n / 5 }')"
  read -r sound _ <<<"$(delta "$work/t0" "$work/t1" sound)"
  read -r other _ <<<"$(delta "$work/t0" "$work/t1" other)"
  record "$name held Down: sound thread %" "$(share "$sound" 5)"
  record "$name held Down: other threads %" "$(share "$other" 5)"
  read -r sound _ <<<"$(delta "$work/t2" "$work/t3" sound)"
  record "$name 2 s after, silent: sound thread %" "$(share "$sound" 2)"
}

median_of() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

first_paint() {
  local ms
  case $1 in
    ours1) ms=$(PALACE_SCALE=1 "$timing" first-paint "$binary" 2>>"$work/stderr") ;;
    ours2) ms=$(PALACE_SCALE=2 "$timing" first-paint "$binary" 2>>"$work/stderr") ;;
    bare1) ms=$("$timing" first-paint "$work/bare_window" 640 480 2>>"$work/stderr") ;;
    bare2) ms=$("$timing" first-paint "$work/bare_window" 1280 960 2>>"$work/stderr") ;;
  esac
  record "$1 exec to first full paint ms" "$ms"
}

memory() {
  start_app "$1"
  record "$1 resident memory MB" "$(awk '$1 == "VmRSS:" { printf "%.1f", $2 / 1024 }' /proc/"$app_pid"/status)"
  stop_app
}

# Both chariots up one and back, twice: eight put-downs; the median of Red's
# (the move at the bottom, the banner at the top) and of Green's.
clicks() {
  local name=$1 s=1 red=() green=()
  case $name in ours2) s=2 ;; esac
  start_app "$name"
  local points
  if [ "$name" = xboard ]; then
    # 45-pixel squares from (2, 88): the white (red) rook bottom left.
    points="24,515 24,470 24,110 24,155 24,470 24,515 24,155 24,110"
  else
    points="$((28 * s)),$((456 * s)) $((28 * s)),$((408 * s)) $((28 * s)),$((24 * s)) $((28 * s)),$((72 * s))"
    points="$points $((28 * s)),$((408 * s)) $((28 * s)),$((456 * s)) $((28 * s)),$((72 * s)) $((28 * s)),$((24 * s))"
  fi
  # shellcheck disable=SC2086
  BENCH_WINDOW="$window" "$timing" click-moves 2 $points >"$work/clicks" 2>>"$work/stderr"
  stop_app
  [ "$(wc -l <"$work/clicks")" = 8 ] || { record "$name click put-down ms" "failed"; return; }
  record "$name click put-down, Red ms" "$(awk 'NR % 2 == 1' "$work/clicks" | median_of)"
  record "$name click put-down, Green ms" "$(awk 'NR % 2 == 0' "$work/clicks" | median_of)"
  record "$name click put-down, all ms" "$(median_of <"$work/clicks")"
}

for round in $(seq "$rounds"); do
  echo "round $round of $rounds"
  # Each pair in turn order alternating from round to round.
  if [ $((round % 2)) = 1 ]; then paints="ours1 bare1 ours2 bare2"; else paints="bare1 ours1 bare2 ours2"; fi
  for name in $paints; do first_paint "$name"; done
  for name in ours1 bare1; do memory "$name"; done
  [ "${BENCH_ONLY:-}" = start ] || memory xboard
  [ "${BENCH_ONLY:-}" = start ] && continue
  for name in ours1 ours2 bare1 xboard; do held_key "$name"; done
  for name in ours1 ours2 xboard; do clicks "$name"; done
done

echo
echo "median [range] of $rounds rounds:"
awk '{ value = $NF; $NF = ""; sub(/ $/, ""); key = $0
       if (!(key in n)) order[++keys] = key
       v[key, ++n[key]] = value }
  END {
    for (k = 1; k <= keys; ++k) {
      key = order[k]; m = n[key]
      for (i = 1; i <= m; ++i) s[i] = v[key, i] + 0
      for (i = 2; i <= m; ++i) for (j = i; j > 1 && s[j - 1] > s[j]; --j) { t = s[j]; s[j] = s[j - 1]; s[j - 1] = t }
      printf "  %-44s %8s  [%s - %s]\n", key, s[int((m + 1) / 2)], s[1], s[m]
    }
  }' "$results"
awk '$1 == "ours1" && /first full paint/ { o[++a] = $NF } $1 == "bare1" && /first full paint/ { b[++c] = $NF }
     $1 == "ours2" && /first full paint/ { o2[++d] = $NF } $1 == "bare2" && /first full paint/ { b2[++e] = $NF }
     END { for (i = 1; i <= a; ++i) printf "%s%.2f", (i > 1 ? " " : "first paint ours / bare, scale 1, per round: "), o[i] / b[i]; print ""
           for (i = 1; i <= d; ++i) printf "%s%.2f", (i > 1 ? " " : "first paint ours / bare, scale 2, per round: "), o2[i] / b2[i]; print "" }' "$results"
if [ -s "$work/stderr" ]; then
  echo "standard error of the programs (first lines):"
  sort -u "$work/stderr" | head -5
fi
