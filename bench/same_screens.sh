#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Plays one long scripted game (moves, refused moves, a capture, take-backs,
# the menu) on the headless binary of this tree and on that of another commit,
# in mode 12 and in the Hercules mode, with a screenshot after every key, and
# checks that every screenshot is the same to the byte.
# Usage: bench/same_screens.sh [COMMIT] [BUILD_DIR]   (default: main, build)
# The other commit is built in a scratch worktree under /tmp, removed after.
set -u
here=$(cd "$(dirname "$0")" && pwd)
commit=${1:-main}
ours=$(realpath "${2:-$here/../build}")/bin/palace-rivers-headless
[ -x "$ours" ] || { echo "same_screens: no binary at $ours" >&2; exit 2; }
work=$(mktemp -d /tmp/palace-same-screens.XXXXXX)
cleanup() {
  git -C "$here" worktree remove --force "$work/tree" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

git -C "$here" worktree add --detach "$work/tree" "$commit" >/dev/null 2>&1 ||
  { echo "same_screens: cannot check out $commit" >&2; exit 2; }
cmake -S "$work/tree" -B "$work/build" -G Ninja >"$work/build.log" 2>&1 &&
  cmake --build "$work/build" --target palace-rivers-headless piece_pictures >>"$work/build.log" 2>&1 ||
  { echo "same_screens: $commit does not build (see $work/build.log)" >&2; exit 2; }
theirs="$work/build/bin/palace-rivers-headless"

# The cursor is sent to file 1, rank 1 (Home, PgUp) before each walk, so the
# walk does not depend on where a refused move left it.
shot=0
emit() {
  echo "key $1"
  shot=$((shot + 1))
  printf 'screenshot shot-%03d.png\n' "$shot"
}
walk() {
  local file=$1 rank=$2 i
  emit Home
  emit PgUp
  for ((i = 1; i < file; ++i)); do emit Right; done
  for ((i = 1; i < rank; ++i)); do emit Down; done
}
move() {
  walk "$1" "$2"
  emit Enter
  walk "$3" "$4"
  emit Enter
}
script() {
  move 2 8 5 8    # Red's cannon to the centre
  move 2 1 3 3    # Green's horse
  move 2 10 3 8   # Red's horse
  move 3 4 3 5    # Green's soldier
  move 1 10 1 5   # Red's chariot jumps: refused
  move 1 10 2 10  # Red's chariot along the back rank
  move 8 1 7 3    # Green's horse
  move 5 8 5 4    # Red's cannon takes the soldier
  move 4 1 5 2    # Green's guard
  emit T          # take back
  emit T
  move 7 7 7 6    # Red's soldier
  move 9 1 8 1    # Green's chariot
  move 8 8 8 1    # Red's cannon takes the chariot over the horse
  emit F10        # the menu, and away again
  emit Esc
  move 5 1 5 2    # Green's general
  move 3 7 3 6
}
script >"$work/game.script"

status=0
for displays in vga hercules; do
  for side in ours theirs; do
    mkdir -p "$work/$side-$displays"
    binary=$([ "$side" = ours ] && echo "$ours" || echo "$theirs")
    (cd "$work/$side-$displays" && PALACE_DISPLAYS=$displays "$binary" "$work/game.script" \
      >/dev/null 2>&1)
  done
  count=$(ls "$work/ours-$displays" | grep -c '\.png$')
  expected=$(ls "$work/theirs-$displays" | grep -c '\.png$')
  differ=0
  for png in "$work/theirs-$displays"/*.png; do
    cmp -s "$png" "$work/ours-$displays/$(basename "$png")" || differ=$((differ + 1))
  done
  echo "$displays: $count screenshots of $shot keys here, $expected at $commit, $differ differ"
  [ "$count" -eq "$shot" ] && [ "$expected" -eq "$shot" ] && [ "$differ" -eq 0 ] || status=1
done
exit $status
