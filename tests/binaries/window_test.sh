#!/usr/bin/env bash
# The desktop binary under a virtual X server: the window titled
# "Palace Rivers" appears, shows a frame, passes keys and clicks to the
# program, and the binary ends with status 0 on Quit and when told to quit.
# Usage: window_test.sh PATH/TO/palace-rivers
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u

binary=$(realpath "${1:?usage: window_test.sh PATH/TO/palace-rivers}")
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

# Runs `command` every 50 ms for at most `seconds`; true once it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$deadline" ]; do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Without any display the binary says so and ends with status 2 rather than
# running a window nobody sees.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$binary") 2>"$work/nodisplay"
status=$?
[ "$status" -eq 2 ] || fail "without a display the binary ended with status $status"
grep -q "no display" "$work/nodisplay" || fail "without a display: $(cat "$work/nodisplay")"
echo "no display: refused"

# A free display number, chosen by the server itself.
# -noreset: the server would otherwise reset when the last client (one
# game) leaves, racing the next game's connection.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# The game runs in a folder of its own, so that any file it writes stays there.
mkdir "$work/games"
window=""
start_game() {
  (cd "$work/games" && SDL_AUDIODRIVER=dummy exec "$binary") 2>"$work/stderr" &
  game_pid=$!
  wait_for 20 find_window || {
    game_running || fail "the game ended before its window appeared"
    fail "no window titled \"$title\" within 20 s"
  }
}
find_window() {
  window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}
game_running() { kill -0 "$game_pid" 2>/dev/null; }
exited() { ! game_running; }
# Waits for the game to end; fails unless it ends with status 0.
expect_exit_0() {
  wait_for 10 exited || fail "the game did not end within 10 s $1"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game exited with status $status $1"
}

# What the window shows, as a PNG; ImageMagick is optional, and without it the
# frame is not checked and fixed pauses stand in for seeing it change.
have_screenshots=false
command -v import >/dev/null && command -v identify >/dev/null && command -v compare >/dev/null &&
  have_screenshots=true
shoot() { timeout 5 import -silent -window "$window" "$1" 2>/dev/null; }
colours() { shoot "$work/now.png" && identify -format %k "$work/now.png" 2>/dev/null; }
drawn() { [ "$(colours)" -gt 1 ] 2>/dev/null; }
changed_from() { shoot "$work/now.png" && ! compare -metric AE "$1" "$work/now.png" null: 2>/dev/null; }
# Runs an xdotool command and waits until the frame changes because of it.
act_and_see() {
  local what=$1
  shift
  if $have_screenshots; then
    shoot "$work/before.png" || fail "no screenshot of the window"
    xdotool "$@"
    wait_for 10 changed_from "$work/before.png" || fail "the frame did not change after $what"
  else
    xdotool "$@"
    sleep 1
  fi
}

# First run: the frame is shown; a key, a mouse click and typed letters reach
# the program (Right moves the cursor, a right click opens the menu, Q in the
# menu asks the quit question, Y answers it) and the program ends with 0.
start_game
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
if $have_screenshots; then
  wait_for 10 drawn || fail "the window shows no frame (colours: $(colours))"
  [ -n "${PALACE_SCREENSHOT:-}" ] && cp "$work/now.png" "$PALACE_SCREENSHOT"
  echo "frame shown: $(colours) colours"
else
  echo "no ImageMagick: frames not checked"
  sleep 1
fi
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
act_and_see "the Right key" key Right
act_and_see "a right click" mousemove --window "$window" 300 300 click 3
act_and_see "Q in the menu" type q
sleep 0.5  # the quit question follows the menu's closing
xdotool type y
expect_exit_0 "after Quit was answered yes"
echo "keys, mouse and quit: ok"

# Second run: told to quit while idle (SDL turns SIGTERM into the same quit
# event as the window's close button; without a window manager nothing sends
# WM_DELETE_WINDOW, and xdotool windowclose destroys the window under the
# client instead), the machine is switched off and the binary ends with 0.
start_game
sleep 0.5
game_running || fail "the game ended by itself while idle"
kill -TERM "$game_pid"
expect_exit_0 "after it was told to quit"
echo "PASS: the window showed the game, took keys and clicks, and closed"
