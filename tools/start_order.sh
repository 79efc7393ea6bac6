#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the window binary's start order: the code sections of every function
# the binary runs from exec to its first frame and a few seconds of idle, one
# section name a line, for gold's --section-ordering-file. Linked in that
# order the start's code lies together and fills few pages; the rest of the
# binary is mapped only when it first runs. A stale list costs memory, never
# behaviour: a name that no longer exists is passed over.
# Usage: tools/start_order.sh [PATH/TO/palace-rivers] [OUTPUT]
#   (defaults: build/bin/palace-rivers, src/host/sdl/start_order.txt)
# Needs valgrind and Xvfb (make bench-setup).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers}")
output=${2:-$here/../src/host/sdl/start_order.txt}
for tool in valgrind Xvfb; do
  command -v "$tool" >/dev/null || { echo "start_order: $tool is missing (make bench-setup)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "start_order: Xvfb did not start" >&2; exit 2; }
mkdir "$work/games" "$work/home"
(
  cd "$work/games"
  DISPLAY=":$(head -n1 "$work/display")" HOME="$work/home" SDL_AUDIODRIVER=dummy PALACE_SCALE=1 \
    valgrind --tool=callgrind --compress-strings=no --demangle=no \
    --callgrind-out-file="$work/calls" "$binary" 2>"$work/valgrind.log" &
  game=$!
  sleep 10  # under valgrind the start takes a second or two; then idle
  kill -TERM "$game"
  wait "$game" || true
)
[ -s "$work/calls" ] || { cat "$work/valgrind.log" >&2; echo "start_order: no profile" >&2; exit 2; }

# Each function the binary's own object ran, by its section's name. A
# constructor or destructor runs under one of its aliases (C1/C2, D1/D2),
# each with a section of its own: both are listed. The static constructors
# are in .text.startup sections.
awk -v binary="$binary" '
  /^ob=/ { ours = (substr($0, 4) == binary); next }
  /^fn=/ && ours {
    name = substr($0, 4)
    if (name ~ /^0x/ || name == "(below main)" || name == "main") next
    seen[name] = 1
    alias = name
    if (sub(/C1E/, "C2E", alias) || sub(/C2E/, "C1E", alias) || sub(/D1E/, "D2E", alias) ||
        sub(/D2E/, "D1E", alias)) seen[alias] = 1
  }
  END { for (name in seen) print ".text." name; print ".text.startup.*" }
' "$work/calls" | LC_ALL=C sort >"$output"
echo "start_order: $(wc -l <"$output") sections in $output"
