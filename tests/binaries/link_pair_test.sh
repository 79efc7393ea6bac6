#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Two copies of the headless binary joined by a null-modem cable over
# loopback, each with its own script: the first lets the cable plug in on a
# free port and writes its address, the second plugs into that address. The
# second quits once it has the carrier, the first once the carrier has come
# and gone again. The cable hangs on COM3: a carrier on COM1 or COM2 at start
# would take a copy into the modem set-up. Ends only the two processes it
# started.
#
#   link_pair_test.sh PATH/TO/palace-rivers-headless
set -eu
BIN=$1
WORK=$(mktemp -d)
A=
B=
trap '[ -n "$A" ] && kill "$A" 2>/dev/null; [ -n "$B" ] && kill "$B" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK"
printf 'serial COM3 address address.txt\nserial COM3 await-carrier on\nserial COM3 await-carrier off\nkey q\nkey y\n' \
  > a.script
PALACE_COM1=none PALACE_COM3=listen:127.0.0.1:0 "$BIN" a.script 2> a.err &
A=$!
for _ in $(seq 200); do [ -s address.txt ] && break; sleep 0.05; done
ADDRESS=$(cat address.txt)
case "$ADDRESS" in 127.0.0.1:*) ;; *) echo "no address written: '$ADDRESS'"; exit 1 ;; esac
printf 'serial COM3 await-carrier on\nkey q\nkey y\n' > b.script
PALACE_COM1=none PALACE_COM3=tcp:$ADDRESS "$BIN" b.script 2> b.err &
B=$!
STATUS_A=0; wait "$A" || STATUS_A=$?; A=
STATUS_B=0; wait "$B" || STATUS_B=$?; B=
cat a.err b.err
[ "$STATUS_A" -eq 0 ] && [ "$STATUS_B" -eq 0 ] || { echo "statuses $STATUS_A $STATUS_B"; exit 1; }
