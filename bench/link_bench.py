#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Palace Rivers developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The link's receive path in one headless copy of the game, this script
being the other machine. Two real copies in windows, the mover's own draw
against the other's, are bench/link_windows.sh's.

    bench/link_bench.py [BUILD_DIR] [--moves N] [--device cable|modem]

The copy under test (B) runs build/bin/palace-rivers-headless with its COM1 on
a TCP null-modem cable, or a modem, that listens on a free loopback port; this
script is the other machine (A): it plugs into the cable, or calls the modem
(which B has told, in chat mode, to answer the first ring: ATS0=1), and
speaks the link protocol over the socket.
B's script sets the link up and then, after each message it is to draw,
presses "1", so that B's link test request (the byte 255) comes back to A
only once B has drawn what it got: the time from A's first byte to that 255
is an upper bound of "put down on one copy until drawn on the other".

1. A move: A sends Red's soldier (the seven bytes of a move message) and waits
   for the 255; then takes it back (129) so that the next round is the same.
   Median and 95th percentile of N rounds; target <= 5 ms median.
2. A 676-move game transferred (4 067 bytes, four times the receive buffer)
   while B's main loop polls, until B has rebuilt and drawn it; target
   <= 200 ms. Then the same game while B waits in the "New Game :" question:
   nothing may be lost (B's received bytes and its screen are checked).
"""

import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

MOVE = b"\x80Gagaf "  # Red's left soldier one step up
TAKE_BACK = b"\x81"
NEW_GAME = b"\x82"
TEST_REQUEST = 0xFF


def game_of_676():
    """Both left soldiers forward, then the right horses out and back."""
    records = [b"Gagaf ", b"gadae "]
    shuttle = [b"Dhjgh ", b"dhagc ", b"Dghhj ", b"dgcha "]
    while len(records) < 676:
        records += shuttle
    records = records[:676]
    return b"\x85 676" + b"".join(records) + b"999999"


def b_script(rounds, device):
    lines = ["serial COM1 address address.txt"]
    if device == "cable":
        lines += ["serial COM1 await-carrier on", "key m", "type 0", "key Enter", "key g"]
    else:
        # The modem: the link up first, then the modem told in chat mode to
        # answer the first ring; "ready.txt" tells A that it may call.
        lines += ["key m", "type 0", "key Enter", "key g", "key c", "type ATS0=1", "key Enter",
                  "serial COM1 await OK", "key Esc", "text ready.txt",
                  "serial COM1 await-carrier on"]
    for _ in range(rounds):
        lines += ["serial COM1 await \\x80Gagaf\\x20", "key 1", "serial COM1 await \\x81"]
    # The game, drawn while polling; then again during a question.
    lines += ["serial COM1 await 999999", "key 1"]
    # A new game from A; then B asks its own "New Game :" and stays in it until
    # the game has begun to arrive.
    lines += ["serial COM1 await \\x82", "key n", "serial COM1 await \\x85 676",
              "text in_question.txt", "key n", "key 1"]
    lines += ["text after_question.txt", "serial COM1 received received.bin",
              "serial COM1 await \\x84"]
    return "\n".join(lines) + "\n"


def read_until(sock, byte, limit_s=10.0):
    sock.settimeout(limit_s)
    while True:
        data = sock.recv(4096)
        if not data:
            raise RuntimeError("the copy under test hung up")
        if byte in data:
            return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--moves", type=int, default=200)
    parser.add_argument("--device", choices=["cable", "modem"], default="cable")
    args = parser.parse_args()
    binary = os.path.abspath(os.path.join(args.build, "bin", "palace-rivers-headless"))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "b.txt"), "w") as script:
            script.write(b_script(args.moves, args.device))
        com1 = "listen:127.0.0.1:0" if args.device == "cable" else "modem:listen=127.0.0.1:0"
        env = dict(os.environ, PALACE_COM1=com1)
        b = subprocess.Popen([binary, "b.txt"], cwd=work, env=env, stderr=subprocess.PIPE)
        try:
            run(b, work, args.moves, args.device)
        finally:
            if b.poll() is None:
                b.kill()
            b.wait()
        error = b.stderr.read().decode(errors="replace").strip()
        if error:
            print("copy under test said:", error)


def connect(b, work, device):
    """Plugs into B's cable, or calls B's modem (the socket is the telephone
    line of a modem that has connected)."""
    address_file = os.path.join(work, "address.txt")
    ready_file = os.path.join(work, "ready.txt" if device == "modem" else "address.txt")
    for _ in range(500):
        if os.path.exists(ready_file) and open(address_file).read().strip():
            host, port = open(address_file).read().strip().rsplit(":", 1)
            sock = socket.create_connection((host, int(port)))
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return sock
        if b.poll() is not None:
            raise RuntimeError(f"the copy under test ended with status {b.returncode}")
        time.sleep(0.01)
    raise RuntimeError("no listen address from the copy under test")


def run(b, work, rounds, device):
    sock = connect(b, work, device)
    time.sleep(0.3)  # the set-up's keys, or the modem's answer
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        sock.sendall(MOVE)
        read_until(sock, bytes([TEST_REQUEST]))
        times.append((time.perf_counter() - start) * 1000)
        sock.sendall(TAKE_BACK)
        time.sleep(0.005)
    times.sort()
    print(f"one copy: a move message in until drawn and answered, {rounds} rounds: "
          f"median {statistics.median(times):.2f} ms, "
          f"95th percentile {times[int(0.95 * (len(times) - 1))]:.2f} ms (target <= 5 ms median)")

    game = game_of_676()
    start = time.perf_counter()
    sock.sendall(game)
    read_until(sock, bytes([TEST_REQUEST]))
    print(f"one copy: a 676-move game ({len(game)} bytes) in until drawn and answered, "
          f"main loop polling: "
          f"{(time.perf_counter() - start) * 1000:.1f} ms (target <= 200 ms)")

    sock.sendall(NEW_GAME)
    time.sleep(0.3)  # B now waits in its own "New Game :" question
    start = time.perf_counter()
    sock.sendall(game)
    read_until(sock, bytes([TEST_REQUEST]))
    print(f"676-move game sent during a question, until drawn after the answer: "
          f"{(time.perf_counter() - start) * 1000:.1f} ms")
    sock.sendall(b"\x84")
    b.wait(timeout=10)
    check_nothing_lost(work, game)


def check_nothing_lost(work, game):
    """B has all the bytes, in order, and shows the 676th move's banner and no
    "Transmit Error"."""
    received = open(os.path.join(work, "received.bin"), "rb").read()
    screen = open(os.path.join(work, "after_question.txt"), encoding="utf-8").read().split("\n")
    asked = open(os.path.join(work, "in_question.txt"), encoding="utf-8").read().split("\n")
    if not asked[14][63:].startswith("New Game :"):
        raise RuntimeError("the copy under test was not in its question when the game came")
    # The closing 132 may already be there when B writes what it received.
    whole = received.count(game) == 2 and received[received.rfind(game):] in (game, game + b"\x84")
    banner = screen[0][63:].startswith("Red's Turn")
    clean = not any("Transmit Error" in row for row in screen)
    if not (whole and banner and clean):
        raise RuntimeError(f"the game sent during a question did not arrive whole (bytes "
                           f"{whole}, banner {banner}, no transmit error {clean})")
    print("nothing lost: both copies of the game arrived byte for byte and were taken")

if __name__ == "__main__":
    try:
        main()
    except RuntimeError as error:
        print("link_bench:", error, file=sys.stderr)
        sys.exit(1)
