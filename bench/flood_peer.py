#!/usr/bin/env python3
"""The far end of a text flood, for bench/flood_bench.sh.

    bench/flood_peer.py HOST:PORT SECONDS [--end TEXT]

Plugs into a copy's null-modem cable at HOST:PORT (trying again for 10 s)
and sends text as fast as the copy takes it for SECONDS: printable rows with
a line end after every 40 characters. Whatever the copy sends is read and
dropped. With --end, TEXT follows the flood (a mark a script can await).
Prints the bytes sent and their rate, then closes the line.
"""

import argparse
import select
import socket
import sys
import time


def connect(address):
    host, port = address.rsplit(":", 1)
    until = time.monotonic() + 10
    while True:
        try:
            return socket.create_connection((host, int(port)))
        except OSError:
            if time.monotonic() > until:
                raise
            time.sleep(0.1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("seconds", type=float)
    parser.add_argument("--end", default="")
    args = parser.parse_args()
    line = connect(args.address)
    row = bytes(range(0x21, 0x21 + 40)) + b"\r\n"
    chunk = row * 100
    sent = 0
    start = time.monotonic()
    while time.monotonic() - start < args.seconds:
        readable, writable, _ = select.select([line], [line], [], 0.5)
        if readable and not line.recv(4096):
            break  # the copy closed the line
        if writable:
            sent += line.send(chunk)
    if args.end:
        line.sendall(args.end.encode())
        sent += len(args.end)
    spent = time.monotonic() - start
    print(f"{sent} bytes in {spent:.1f} s ({sent / spent / 1024:.0f} KB/s)")
    sys.stdout.flush()
    time.sleep(1)
    line.close()


if __name__ == "__main__":
    main()
