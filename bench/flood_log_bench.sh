#!/usr/bin/env bash
# The headless binary's memory while its port log grows: a copy that has
# opened its port awaits, one after the other, the marks that follow each
# MiB of BENCH_LOG_MB (47) MiB of text from bench/flood_peer.py, which pauses
# after every 4 200 bytes so that the copy idles in between and its await
# looks at the log each time.
# Prints the bytes received (the log holds them once), the copy's VmHWM and
# the time the flood took (goal: VmHWM about the log's size plus the copy's
# own, not twice the log).
# Usage: bench/flood_log_bench.sh [PATH/TO/palace-rivers-headless]
set -u

here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "${1:-$here/../build/bin/palace-rivers-headless}")
megabytes=${BENCH_LOG_MB:-47}
[ -x "$binary" ] || { echo "flood_log_bench: no binary at $binary" >&2; exit 2; }

work=$(mktemp -d)
game_pid=""
peer_pid=""
cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 2

cat >script <<'EOF'
serial COM1 address address.txt
key m
type 0
key Enter
key r
serial COM1 await-carrier on
EOF
for _ in $(seq $((megabytes + 1))); do echo "serial COM1 await MARK-OF-FLOOD" >>script; done
printf 'serial COM1 address done.txt\nwait 1000\n' >>script
PALACE_COM1=listen:127.0.0.1:0 "$binary" script >out 2>&1 &
game_pid=$!
for _ in $(seq 200); do [ -s address.txt ] && break; sleep 0.05; done
[ -s address.txt ] || { echo "flood_log_bench: no address written" >&2; cat out >&2; exit 1; }
start=$EPOCHREALTIME
python3 "$here/flood_peer.py" "$(cat address.txt)" 600 --bytes $((megabytes * 1024 * 1024)) \
  --pause-ms 1 --mark MARK-OF-FLOOD >peer &
peer_pid=$!
hwm=0
while kill -0 "$game_pid" 2>/dev/null && [ ! -s done.txt ]; do
  hwm=$(awk '$1 == "VmHWM:" { print $2 }' /proc/"$game_pid"/status 2>/dev/null || echo "$hwm")
  sleep 0.2
done
end=$EPOCHREALTIME
hwm=$(awk '$1 == "VmHWM:" { print $2 }' /proc/"$game_pid"/status 2>/dev/null || echo "$hwm")
wait "$peer_pid"
peer_pid=""
status=0
wait "$game_pid" || status=$?
game_pid=""
[ -s done.txt ] || { echo "flood_log_bench: the mark was not met (status $status)" >&2; cat out >&2; exit 1; }
awk -v kb="$hwm" -v start="$start" -v end="$end" -v peer="$(cat peer)" 'BEGIN {
  printf "far end: %s\nVmHWM: %.1f MB; the flood and the await took %.1f s\n", peer, kb / 1024,
    end - start }'
