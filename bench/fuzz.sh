#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs every fuzz target of the sanitizer build for as long as asked, each
# from a fresh corpus seeded as in the tests (the fuzz.* tests' own command
# lines, with the time and the work folder replaced), JOBS at a time, and
# prints each target's final figures (runs, runs a second, coverage, corpus,
# peak memory).
#   bench/fuzz.sh [SECONDS] [BUILD_DIR] [JOBS]
#   default: 600 s each, ./build-asan, all targets at once
# Builds the sanitizer build first (clang, -DPALACE_SANITIZE=ON). A finding
# leaves its crash-* file in BUILD_DIR/fuzz-bench/TARGET/ and fails the run.
set -uo pipefail

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${2:-$root/build-asan}")
jobs=${3:-0}

cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DPALACE_SANITIZE=ON >/dev/null || exit 2

# One line per fuzz test: its name, then its command, tab-separated.
commands=$(ctest --test-dir "$build" --show-only=json-v1 -R '^fuzz\.' | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    print("\t".join([test["name"].removeprefix("fuzz.")] + test["command"]))
')
[ -n "$commands" ] || { echo "fuzz.sh: no fuzz tests in $build (clang and -DPALACE_SANITIZE=ON?)" >&2; exit 2; }
cmake --build "$build" --target piece_pictures $(cut -f1 <<<"$commands") >/dev/null || exit 2

targets=()
while IFS=$'\t' read -r target command; do
  IFS=$'\t' read -r -a argv <<<"$command"
  # bash run.sh BINARY SEEDS WORK_DIR SECONDS MAX_LEN [OPTION...]
  work=$build/fuzz-bench/$target
  argv[4]=$work
  argv[5]=$seconds
  mkdir -p "$work"
  if [ "$jobs" -gt 0 ]; then
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  fi
  ("${argv[@]}" >"$work/log" 2>&1; echo $? >"$work/status") &
  targets+=("$target")
done <<<"$commands"
wait

status=0
for target in "${targets[@]}"; do
  work=$build/fuzz-bench/$target
  if [ "$(cat "$work/status")" = 0 ]; then result=ok; else result=FAILED; status=1; fi
  echo "== $target ($seconds s): $result"
  grep -aE '^stat::|^#[0-9]+[[:space:]]+DONE' "$work/log"
  grep -aE '^==[0-9]+==ERROR|^SUMMARY|Test unit written' "$work/log"
  echo "corpus files: $(ls "$work/corpus" | wc -l)"
done
exit $status
