#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# perft from the initial position: ours (the game's IsLegalMove over every
# from/to pair within a piece's reach) against Fairy-Stockfish's move generator through its ffish
# package for Node, in the same run: RUNS runs a side, alternating (ours, its,
# ours, its, ...) so that a change in the machine's load falls on both; prints
# each side's median and range and the ratio of the medians (target ours
# <= 1.0 x). The package goes into a scratch folder outside the repository
# ($XDG_CACHE_HOME/palace-rivers-bench, or ~/.cache/...).
# Usage: bench/perft_peer.sh [BUILD_DIR] [DEPTH] [RUNS]   (default: build 4 5)
# Needs node and npm.
set -eu
build=${1:-build}
depth=${2:-4}
runs=${3:-5}
perft="$build/bin/perft"
[ -x "$perft" ] || { echo "perft_peer.sh: $perft not found; build the perft target" >&2; exit 2; }
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "perft_peer.sh: $tool is not installed" >&2; exit 2; }
done
scratch="${XDG_CACHE_HOME:-$HOME/.cache}/palace-rivers-bench/ffish"
mkdir -p "$scratch"
if [ ! -f "$scratch/node_modules/ffish/ffish.js" ]; then
  (cd "$scratch" && npm install --no-audit --no-fund --no-save --prefix "$scratch" ffish@0.7.10 >&2)
fi
cat >"$scratch/perft.js" <<'JS'
// This ffish build would fetch its .wasm as a URL under Node; without fetch it reads the file.
globalThis.fetch = undefined;
const Module = require('ffish');
function perft(board, depth) {
  if (depth === 1) return board.numberLegalMoves();
  let nodes = 0;
  for (const move of board.legalMoves().split(' ')) {
    board.push(move);
    nodes += perft(board, depth - 1);
    board.pop();
  }
  return nodes;
}
Module['onRuntimeInitialized'] = () => {
  const board = new Module.Board('xiangqi');
  const depth = Number(process.argv[2]);
  const start = process.hrtime.bigint();
  const nodes = perft(board, depth);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`${nodes} ${seconds.toFixed(3)}`);
  board.delete();
};
JS
# Median and range of the seconds, one a line.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}
ours_times=""
peer_times=""
status=0
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s.%N)
  ours=$("$perft" "$depth" | tail -n 1 | cut -d' ' -f2)
  end=$(date +%s.%N)
  ours_times="$ours_times$(awk "BEGIN { printf \"%.3f\", $end - $start }")
"
  peer=$(cd "$scratch" && NODE_PATH="$scratch/node_modules" node perft.js "$depth" | tail -n 1)
  peer_nodes=${peer% *}
  peer_times="$peer_times${peer#* }
"
  [ "$ours" = "$peer_nodes" ] || { echo "perft_peer.sh: counts differ: $ours and $peer_nodes" >&2; status=1; }
  i=$((i + 1))
done
set -- $(printf '%s' "$ours_times" | summary) $(printf '%s' "$peer_times" | summary)
echo "perft $depth, $runs alternating runs a side: ours $ours nodes, median $1 s (range $2-$3);" \
  "Fairy-Stockfish (ffish) $peer_nodes, median $4 s (range $5-$6)" \
  "(its move generation and push/pop, wasm under node)"
awk -v a="$1" -v b="$4" 'BEGIN { printf "ratio of the medians, ours / Fairy-Stockfish: %.2f x (target <= 1.0 x)\n", a / b }'
exit $status
