#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop binary's settings file and title under a virtual X server: the
# window opens at the scale the settings file says and at the one an option
# says over it; the title says "COM1 on line" while a cable's far end is
# plugged into the open port, "COM1 ringing" while a call rings on the
# modem, and nothing more once the caller has gone.
# Usage: window_settings_test.sh PATH/TO/palace-rivers
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -u

binary=$(realpath "${1:?usage: window_settings_test.sh PATH/TO/palace-rivers}")
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid="" game_pid="" peer_pid=""
cleanup() {
  for pid in "$peer_pid" "$game_pid" "$xvfb_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/window_lib.sh"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy
unset PALACE_SCALE PALACE_COM1 PALACE_FULLSCREEN PALACE_GAMES

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
cable_port=$(free_port)
modem_port=$(free_port)
mkdir -p "$work/config/palace-rivers"
cat >"$work/config/palace-rivers/palace-rivers.conf" <<CONF
[serial]
com1 = listen:127.0.0.1:$cable_port
[window]
scale = 1
CONF

window=""
start_game() {
  (cd "$work" && exec "$binary" "$@") 2>"$work/stderr" &
  game_pid=$!
  wait_for 20 find_window || fail "no window within 20 s"
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}
find_window() {
  window=$(xdotool search --classname "^palace-rivers\$" 2>/dev/null | head -n1)
  [ -n "$window" ]
}
stop_game() {
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
  wait_for 10 sh -c '! xdotool search --classname "^palace-rivers\$" >/dev/null 2>&1'
}
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
title_is() { [ "$(xdotool getwindowname "$window")" = "$1" ]; }
# A far end on 127.0.0.1:PORT that holds its connection for SECONDS.
plug_in() {
  python3 -c "import socket, time; s = socket.create_connection(('127.0.0.1', $1)); time.sleep($2)" &
  peer_pid=$!
}
# The modem set-up: M, port 1, 1200 bits per second, red.
open_port() {
  xdotool key m && sleep 0.5 && xdotool key 1 Return && sleep 0.3 &&
    xdotool type --delay 50 1200 && xdotool key Return && sleep 0.3 && xdotool key r
}

# The settings file's scale, then an option's over it.
start_game
wait_for 10 sh -c "[ \"\$(xdotool getwindowgeometry $window | sed -n 's/.*Geometry: //p')\" = 640x480 ]" ||
  fail "scale = 1 in the settings file: the window is $(geometry)"
echo "settings file: scale 1, window $(geometry)"

# The cable's far end plugged in before the port is opened: once the program
# holds the port open, the line is up.
title_is "Palace Rivers" || fail "the title before any line: $(xdotool getwindowname "$window")"
plug_in "$cable_port" 60
sleep 1
open_port
wait_for 10 title_is "Palace Rivers — COM1 on line" ||
  fail "with the cable up the title is: $(xdotool getwindowname "$window")"
echo "cable up: $(xdotool getwindowname "$window")"
kill "$peer_pid" 2>/dev/null
peer_pid=""
wait_for 10 title_is "Palace Rivers" || fail "the cable unplugged, the title is: $(xdotool getwindowname "$window")"
stop_game

# An option over the file: a modem on COM1 and scale 2.
start_game --com1 "modem:listen=127.0.0.1:$modem_port" --scale 2
wait_for 10 sh -c "[ \"\$(xdotool getwindowgeometry $window | sed -n 's/.*Geometry: //p')\" = 1280x960 ]" ||
  fail "--scale 2 over the file's 1: the window is $(geometry)"
echo "option over the file: scale 2, window $(geometry)"
open_port
sleep 1
title_is "Palace Rivers" || fail "the modem idle, the title is: $(xdotool getwindowname "$window")"
plug_in "$modem_port" 7
wait_for 10 title_is "Palace Rivers — COM1 ringing" ||
  fail "with a call ringing the title is: $(xdotool getwindowname "$window")"
echo "call ringing: $(xdotool getwindowname "$window")"
sleep 2.5
title_is "Palace Rivers — COM1 ringing" || fail "between two rings the title is: $(xdotool getwindowname "$window")"
wait_for 20 title_is "Palace Rivers" || fail "the caller gone, the title is: $(xdotool getwindowname "$window")"
echo "caller gone: $(xdotool getwindowname "$window")"
stop_game
echo "PASS: the settings file and an option over it; the title follows the line"
