# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What the window tests share; sourced after `work` is set.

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
