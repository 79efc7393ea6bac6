#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The layer check on a small tree with two upward includes: it must name both
# and fail, and pass the tree with them taken out.
set -uo pipefail
check=$1
fixture=$2

output=$("$check" "$fixture")
status=$?
fail() { echo "$1"; echo "$output"; exit 1; }
[[ $status == 1 ]] || fail "exit status $status, expected 1"
[[ $output == *"rules/upward.cpp includes display/pieces.h"* ]] || fail "rules -> display not named"
[[ $output == *"host/sdl/into_game.cpp includes play/menu.h"* ]] || fail "host -> play not named"
[[ $output != *"rules/board.h"* && $output != *"pc/pc.h"* ]] || fail "an allowed include was refused"

clean=$(mktemp -d)
trap 'rm -rf "$clean"' EXIT
cp -r "$fixture"/. "$clean"
sed -i '/display\/pieces.h/d' "$clean/rules/upward.cpp"
sed -i '/play\/menu.h/d' "$clean/host/sdl/into_game.cpp"
"$check" "$clean" || fail "the tree without the upward includes was refused"
