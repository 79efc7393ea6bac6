#!/usr/bin/env bash
# The desktop binary under a virtual X server: the window titled
# "Palace Rivers" appears, shows a frame, and the program ends when the window
# is closed. Usage: window_test.sh PATH/TO/palace-rivers
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

binary=${1:?usage: window_test.sh PATH/TO/palace-rivers}
title="Palace Rivers"

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && { echo "--- standard error of the game:"; cat "$work/stderr"; }
  exit 1
}

# Polls `command` every 50 ms for at most `seconds`; true once it succeeds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

# A free display number, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# The game runs in a folder of its own, so that any file it writes stays there.
mkdir "$work/games"
(cd "$work/games" && SDL_AUDIODRIVER=dummy exec "$binary") 2>"$work/stderr" &
game_pid=$!

find_window() {
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}
game_running() { kill -0 "$game_pid" 2>/dev/null; }
window=""
wait_for 10 find_window || {
  game_running || fail "the game ended before its window appeared"
  fail "no window titled \"$title\" within 10 s"
}
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# The frame reaches the window: more than one colour once the game has drawn.
if command -v xwd >/dev/null && command -v convert >/dev/null; then
  colours() {
    xwd -silent -id "$window" 2>/dev/null | convert xwd:- -format %k info: 2>/dev/null
  }
  drawn() { [ "$(colours)" -gt 1 ] 2>/dev/null; }
  wait_for 10 drawn || fail "the window shows no frame (colours: $(colours))"
  xwd -silent -id "$window" | convert xwd:- "$work/window.png"
  [ -n "${PALACE_SCREENSHOT:-}" ] && cp "$work/window.png" "$PALACE_SCREENSHOT"
  echo "frame shown: $(colours) colours"
else
  echo "no xwd or ImageMagick: frame not checked"
fi

game_running || fail "the game ended by itself while idle"
xdotool windowclose "$window" 2>/dev/null || kill -TERM "$game_pid"
exited() { ! game_running; }
wait_for 10 exited || fail "the game did not end within 10 s of closing its window"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status after its window was closed"
echo "PASS: the window opened, showed a frame and closed (status $status)"
