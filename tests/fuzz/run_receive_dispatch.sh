#!/bin/bash
# Builds the receive dispatch's fuzz target with clang's libFuzzer and the
# address and undefined-behaviour sanitizers, over the virtual PC, the
# game's layers up to the link and the play layer's take-back and new game,
# and runs it for a bounded time from a few
# messages a peer sends. Objects are kept in WORK_DIR and rebuilt only when
# their source is newer. Any crash or sanitizer report fails.
#   run_receive_dispatch.sh SOURCE_DIR BUILD_DIR WORK_DIR [SECONDS]
set -euo pipefail

source_dir=$1
build_dir=$2
work_dir=$3
seconds=${4:-20}

mkdir -p "$work_dir/objects"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -I"$source_dir/src" -I"$source_dir/tests" -DPALACE_BIN_DIR="\"$build_dir/bin\"")

sources=("$build_dir/generated/font_data.cpp" "$source_dir/tests/fuzz/receive_dispatch_fuzz.cpp")
while IFS= read -r file; do sources+=("$file"); done < <(
  find "$source_dir/src/pc" "$source_dir/src/display" "$source_dir/src/rules" \
    "$source_dir/src/link" "$source_dir/src/mouse" "$source_dir/src/state" \
    "$source_dir/src/trap" -name '*.cpp' | sort)
sources+=("$source_dir/src/play/move_history.cpp" "$source_dir/src/play/menu.cpp")

# An object is rebuilt when its source or any header of the tree is newer.
newest_header=$(find "$source_dir/src" "$source_dir/tests/support" -name '*.h' -printf '%T@\n' |
  sort -n | tail -1)
compile() {
  local source=$1 object=$2
  if [[ -f $object ]]; then
    local built
    built=$(stat -c %Y "$object")
    if [[ $(stat -c %Y "$source") -le $built && ${newest_header%.*} -le $built ]]; then
      return 0
    fi
  fi
  clang++ "${flags[@]}" -c "$source" -o "$object"
}
export -f compile
export newest_header
objects=()
jobs=()
for source in "${sources[@]}"; do
  object="$work_dir/objects/$(echo "${source#"$source_dir"/}" | tr '/' '_').o"
  objects+=("$object")
  compile "$source" "$object" &
  jobs+=($!)
  if (( ${#jobs[@]} >= $(nproc) )); then
    wait "${jobs[0]}"
    jobs=("${jobs[@]:1}")
  fi
done
for job in "${jobs[@]}"; do wait "$job"; done

binary=$work_dir/receive_dispatch_fuzz
clang++ -fsanitize=fuzzer,address,undefined "${objects[@]}" -lpthread -o "$binary"

# A fresh corpus each run, seeded with what a faithful peer sends.
corpus=$work_dir/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
printf '\x80Eajah ' >"$corpus/move"
printf '\x85 2Eajah eaaac 999999' >"$corpus/transfer"
printf '\x85 0999999' >"$corpus/empty_transfer"
printf 'hello\r\n\x08\x08\x81\x82\x83\xff\x84' >"$corpus/commands"
{
  printf '\x85 676'
  for _ in $(seq 338); do printf 'Dhjgh dhagc '; done
  printf '999999'
} >"$corpus/full_game"

cd "$work_dir"
"$binary" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "$corpus"
