#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs every fuzz target of the sanitizer build side by side for as long as
# asked, each from a fresh corpus seeded as in the tests, and prints each
# target's final figures (runs, runs a second, corpus, peak memory).
#   bench/fuzz.sh [SECONDS] [BUILD_DIR]     default: 600 s each, ./build-asan
# Builds the sanitizer build first (clang, -DPALACE_SANITIZE=ON). A finding
# leaves its crash-* file in BUILD_DIR/fuzz-bench/TARGET/ and fails the run.
set -uo pipefail

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-asan}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DPALACE_SANITIZE=ON >/dev/null &&
  cmake --build "$build" --target game_file_fuzz script_fuzz hayes_fuzz receive_dispatch_fuzz piece_pictures >/dev/null ||
  exit 2

# Seeds, longest input and further options of each target, as tests/binaries/fuzz.cmake has them.
declare -A seeds=(
  [game_file_fuzz]=$root/tests/fixtures/games
  [script_fuzz]=$root/tests/fuzz/script_seeds
  [hayes_fuzz]=$root/tests/fuzz/hayes_seeds
  [receive_dispatch_fuzz]=$root/tests/fuzz/dispatch_seeds
)
declare -A lengths=([game_file_fuzz]=65536 [script_fuzz]=65536 [hayes_fuzz]=2048
  [receive_dispatch_fuzz]=8192)
declare -A options=([hayes_fuzz]=-dict=$root/tests/fuzz/hayes.dict)
pids=()
for target in "${!seeds[@]}"; do
  work=$build/fuzz-bench/$target
  mkdir -p "$work"
  bash "$root/tests/fuzz/run.sh" "$build/bin/$target" "${seeds[$target]}" "$work" "$seconds" \
    "${lengths[$target]}" ${options[$target]:-} >"$work/log" 2>&1 &
  pids+=("$!:$target")
done

status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then result=ok; else result=FAILED; status=1; fi
  work=$build/fuzz-bench/$target
  echo "== $target ($seconds s): $result"
  grep -E '^stat::|^#[0-9]+ +DONE' "$work/log"
  echo "corpus files: $(ls "$work/corpus" | wc -l)"
done
exit $status
