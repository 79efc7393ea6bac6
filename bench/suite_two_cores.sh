#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `make test` from a fresh clone of this repository's HEAD on two cores, as a
# two-core machine runs it: the wall time of each phase and the processor
# time of the whole. Nothing else should run on those cores meanwhile.
# Usage: bench/suite_two_cores.sh [CORES [LOG]]   (CORES 0,1; LOG kept when given)
set -euo pipefail

cores=${1:-0,1}
log=${2:-}
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/clone"
echo "commit $(git -C "$work/clone" rev-parse --short HEAD), cores $cores"

# Every line of the run with the second it was printed at.
set +e
(cd "$work/clone" && taskset -c "$cores" /usr/bin/time -f '%e %U %S' -o "$work/time" make test 2>&1) |
  while IFS= read -r line; do printf '%s %s\n' "$(date +%s.%N)" "$line"; done >"$work/log"
status=${PIPESTATUS[0]}
set -e
[ -z "$log" ] || cp "$work/log" "$log"

# The seconds from the start to the first line matching $1.
at() { awk -v start="$start" -v pattern="$1" '$0 ~ pattern { printf "%.0f", $1 - start; exit }' "$work/log"; }
start=$(head -n 1 "$work/log" | cut -d' ' -f1)
first_build=$(at 'cmake -S \. -B build-asan')
first_tests=$(at 'Total Test time')
asan_built=$(at 'Built build-asan')
read -r wall user system <"$work/time"
echo "first build            ${first_build} s"
echo "first pass's tests     $((first_tests - first_build)) s (sanitized build beside them)"
echo "sanitized build        $((asan_built - first_build)) s from its start"
echo "sanitized tests        $(($(printf '%.0f' "$wall") - asan_built)) s"
echo "whole                  ${wall} s wall, $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') CPU-s, exit status $status"
grep -E 'tests passed|tests failed' "$work/log" | cut -d' ' -f2-
exit "$status"
