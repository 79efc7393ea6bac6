#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop binary under a virtual X server: the window titled
# "Palace Rivers" appears, shows a frame, passes keys and clicks to the
# program, and the binary ends with status 0 on Quit and when told to quit.
# Then: Ctrl+F5 writes a PNG equal to the frame and names it in the title;
# the window keeps at least the board's size and carries an icon; a beep on a
# machine without a sound device is silent on standard error; PALACE_SCALE
# beyond the screen is cut with one line; a stop for missing piece pictures
# shows its message in the window. Without a display: one line, status 2.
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

. "$(dirname "$0")/window_lib.sh"

# Without any display the binary says so and ends with status 2 rather than
# running a window nobody sees.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$binary") 2>"$work/nodisplay"
status=$?
[ "$status" -eq 2 ] || fail "without a display the binary ended with status $status"
grep -q "no display" "$work/nodisplay" || fail "without a display: $(cat "$work/nodisplay")"
(cd "$work" && env -u WAYLAND_DISPLAY DISPLAY=:999 timeout 10 "$binary") 2>>"$work/nodisplay"
status=$?
[ "$status" -eq 2 ] || fail "with an unreachable display the binary ended with status $status"
[ "$(wc -l <"$work/nodisplay")" -eq 2 ] || fail "more than one line for each missing display: $(cat "$work/nodisplay")"
# A program that would stop at once (no piece pictures) on a display that
# cannot be reached ends as that display does, in one line and with status 2.
mkdir "$work/bare"
cp "$binary" "$work/bare/"
(cd "$work" && env -u WAYLAND_DISPLAY DISPLAY=:999 timeout 10 "$work/bare/$(basename "$binary")") 2>"$work/nodisplay"
status=$?
[ "$status" -eq 2 ] || fail "a stop before an unreachable display's window ended with status $status"
[ "$(wc -l <"$work/nodisplay")" -eq 1 ] && grep -q "no display" "$work/nodisplay" ||
  fail "a stop before an unreachable display's window said: $(cat "$work/nodisplay")"
echo "no display: refused in one line"

# A free display number, chosen by the server itself.
# -noreset: the server would otherwise reset when the last client (one
# game) leaves, racing the next game's connection.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# The game runs in a folder of its own, so that any file it writes stays there;
# its data folder and settings file are in that folder too.
mkdir "$work/games"
export XDG_DATA_HOME="$work/games/data" XDG_CONFIG_HOME="$work/games/config"
# Its modem listens on a free port: the default one may be taken by another
# copy on this machine, which would cost a line on standard error.
export PALACE_COM1=modem:listen=127.0.0.1:0
window=""
# start_game [NAME=VALUE...]: the game with those settings in its environment.
start_game() {
  (cd "$work/games" && exec env "$@" "$binary") 2>"$work/stderr" &
  game_pid=$!
  wait_for 20 find_window || {
    game_running || fail "the game ended before its window appeared"
    fail "no window titled \"$title\" within 20 s"
  }
}
# Found by its class: the program takes a UTF-8 locale for its title, and
# xdotool's search by name reads only titles in Latin-1.
find_window() {
  window=$(xdotool search --classname "^palace-rivers\$" 2>/dev/null | head -n1)
  [ -n "$window" ] && [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$title" ]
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
start_game SDL_AUDIODRIVER=dummy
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
start_game SDL_AUDIODRIVER=dummy
sleep 0.5
game_running || fail "the game ended by itself while idle"
kill -TERM "$game_pid"
expect_exit_0 "after it was told to quit"
echo "told to quit: ok"

if ! $have_screenshots; then
  echo "no ImageMagick: screenshot, size and stop screen not checked"
  echo "PASS: the window showed the game, took keys and clicks, and closed"
  exit 0
fi

geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
at_least_board() {
  local size
  size=$(geometry)
  [ "${size%x*}" -ge 640 ] && [ "${size#*x}" -ge 480 ]
}
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }

# Third run, one pixel per pixel and with the machine's own sound driver
# choice: this machine has no sound device, so the beep is silence.
start_game PALACE_SCALE=1
wait_for 10 drawn || fail "the window shows no frame at scale 1"
[ "$(geometry)" = 640x480 ] || fail "PALACE_SCALE=1: the window is $(geometry)"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" ||
  fail "no minimum size of 640 x 480: $(xprop -id "$window" WM_NORMAL_HINTS)"
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "the window has no icon"
xdotool windowsize "$window" 200 150
sleep 0.3
wait_for 5 at_least_board || fail "the window stayed smaller than the board: $(geometry)"
echo "minimum size and icon: ok"

timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
wait_for 5 drawn || fail "no frame after the resize"
shoot "$work/frame.png" || fail "no screenshot of the window"
xdotool key ctrl+F5
shot="$work/games/data/palace-rivers/screenshots/palace-rivers-1.png"
wait_for 5 test -s "$shot" || fail "Ctrl+F5 wrote no palace-rivers-1.png in the data folder's screenshots/"
wait_for 2 title_is "$title - palace-rivers-1.png" ||
  fail "the title does not name the picture: $(xdotool getwindowname "$window")"
[ "$(identify -format %wx%h "$shot")" = 640x480 ] || fail "the picture is $(identify -format %wx%h "$shot")"
compare -metric AE "$shot" "$work/frame.png" null: 2>"$work/ae" ||
  fail "the picture differs from the window in $(cat "$work/ae") pixels"
wait_for 5 title_is "$title" || fail "the title still names the picture after 5 s"
echo "Ctrl+F5: the frame as palace-rivers-1.png, named in the title for a while"

# An illegal move beeps (the pawn above the cursor picked up, put down beside).
act_and_see "picking up a pawn" key Down Down Return
xdotool key Right Return
sleep 1
game_running || fail "the game ended after the beep"
[ ! -s "$work/stderr" ] || fail "standard error is not silent after a beep"
kill -TERM "$game_pid"
expect_exit_0 "after it was told to quit at scale 1"
echo "beep without a sound device: silent"

# PALACE_SCALE beyond the screen: cut to the largest multiple that fits
# (2 on this 1280 x 1024 screen), said in one line.
start_game SDL_AUDIODRIVER=dummy PALACE_SCALE=9
wait_for 10 drawn || fail "the window shows no frame at PALACE_SCALE=9"
[ "$(geometry)" = 1280x960 ] || fail "PALACE_SCALE=9: the window is $(geometry)"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "PALACE_SCALE=9" "$work/stderr" ||
  fail "PALACE_SCALE=9: standard error says: $(cat "$work/stderr")"
kill -TERM "$game_pid"
expect_exit_0 "after it was told to quit at PALACE_SCALE=9"
echo "PALACE_SCALE beyond the screen: cut, one line"

# The box around what is not black in the last shot: width height left top.
text_box() {
  local box
  box=$(convert "$work/now.png" -trim -format "%w %h %X %Y" info:)
  echo "${box//+/}"
}

# No graphics card: the program prints its message itself (two rows of the
# 9 x 16 text mode, wrapped at column 80), and it is not written again.
start_game SDL_AUDIODRIVER=dummy PALACE_SCALE=1 PALACE_DISPLAYS=none
wait_for 10 drawn || fail "the no-graphics screen shows nothing"
grep -q "graphics capability" "$work/stderr" || fail "no-graphics stop: $(cat "$work/stderr")"
read -r width height left top <<<"$(text_box)"
[ "$top" -lt 16 ] && [ $((top + height)) -le 32 ] && [ $((top + height)) -gt 16 ] ||
  fail "the no-graphics message is not on two rows once: ${width}x${height} at $left,$top"
xdotool key space
wait_for 10 exited || fail "the no-graphics screen did not end at a key"
wait "$game_pid"
game_pid=""
echo "stop without graphics: its message once"

# A binary with no piece pictures beside it stops: the message is written on
# the screen's first text row (8 x 16 cells in the 640 x 480 mode), in text
# colours on black, as long as the message, and the window waits for a key.
mkdir "$work/lone"
cp "$binary" "$work/lone/"
message="Piece picture king1.PCE is missing"
binary="$work/lone/$(basename "$binary")" start_game SDL_AUDIODRIVER=dummy PALACE_SCALE=1
wait_for 10 drawn || fail "the stop screen shows nothing"
grep -q "$message" "$work/stderr" || fail "the stop's message is not on standard error: $(cat "$work/stderr")"
read -r width height left top <<<"$(text_box)"
[ "$(colours)" -eq 2 ] || fail "the stop screen has $(colours) colours, text on black has 2"
[ "$left" -lt 8 ] && [ "$top" -lt 16 ] && [ $((top + height)) -le 16 ] ||
  fail "the stop screen's text is not on the first row: ${width}x${height} at $left,$top"
[ "$width" -gt $(((${#message} - 1) * 8)) ] && [ "$width" -le $((${#message} * 8)) ] ||
  fail "the stop screen's text is $width pixels wide, not the message's ${#message} characters"
xdotool key space
wait_for 10 exited || fail "the stop screen did not end at a key"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 1 ] || fail "after the stop the binary ended with status $status"
echo "stop for missing pictures: message in the window, status 1"
echo "PASS: the window showed the game, took keys and clicks, saved its picture and showed its stop"
