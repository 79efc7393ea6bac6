#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a libFuzzer target for a bounded time from a fresh corpus seeded by
# SEEDS (so that the source tree is never written), trying inputs of any
# length up to MAX_LEN from the start. Any crash, sanitizer report or leak
# fails; the final statistics go to standard error.
#   run.sh BINARY SEEDS WORK_DIR SECONDS MAX_LEN [LIBFUZZER_OPTION...]
set -euo pipefail

binary=$1
seeds=$2
work_dir=$3
seconds=$4
max_len=$5
shift 5

corpus=$work_dir/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$seeds"/* "$corpus"/

cd "$work_dir"
"$binary" -max_total_time="$seconds" -max_len="$max_len" -len_control=0 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" "$corpus"
