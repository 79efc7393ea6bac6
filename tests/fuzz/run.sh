#!/bin/bash
# Builds the game-file reader's fuzz target with clang's libFuzzer and the
# address and undefined-behaviour sanitizers, and runs it for a bounded time
# from the hand-written game files. Any crash or sanitizer report fails.
#   run.sh SOURCE_DIR WORK_DIR [SECONDS]
set -euo pipefail

source_dir=$1
work_dir=$2
seconds=${3:-20}

mkdir -p "$work_dir"
binary=$work_dir/game_file_fuzz
clang++ -std=c++20 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$source_dir/src" \
  "$source_dir/src/rules/game_file_format.cpp" \
  "$source_dir/tests/fuzz/game_file_fuzz.cpp" \
  -o "$binary"

# A fresh corpus each run, seeded from the fixtures, so that the source tree
# is never written.
corpus=$work_dir/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$source_dir"/tests/fixtures/games/* "$corpus"/

cd "$work_dir"
"$binary" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "$corpus"
