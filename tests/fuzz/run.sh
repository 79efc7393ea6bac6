#!/bin/bash
# Builds a fuzz target with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, and runs it for a bounded time from its
# hand-written seeds. Any crash or sanitizer report fails.
#   run.sh SOURCE_DIR WORK_DIR [SECONDS] [TARGET]
# TARGET: game_file (the game-file reader, the default) or hayes (the modem).
set -euo pipefail

source_dir=$1
work_dir=$2
seconds=${3:-20}
target=${4:-game_file}

case $target in
  game_file)
    sources=("$source_dir/src/rules/game_file_format.cpp")
    seeds=$source_dir/tests/fixtures/games
    options=(-max_len=8192)
    ;;
  hayes)
    sources=("$source_dir/src/pc/serial/hayes_core.cpp" "$source_dir/src/pc/serial/phonebook.cpp")
    seeds=$source_dir/tests/fuzz/hayes_seeds
    options=(-max_len=2048 -dict="$source_dir/tests/fuzz/hayes.dict")
    ;;
  *)
    echo "run.sh: unknown fuzz target '$target'" >&2
    exit 2
    ;;
esac

mkdir -p "$work_dir"
binary=$work_dir/${target}_fuzz
clang++ -std=c++20 -g -O1 -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$source_dir/src" \
  "${sources[@]}" \
  "$source_dir/tests/fuzz/${target}_fuzz.cpp" \
  -o "$binary"

# A fresh corpus each run, seeded from the fixtures, so that the source tree
# is never written.
corpus=$work_dir/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$seeds"/* "$corpus"/

cd "$work_dir"
"$binary" -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 "$corpus"
