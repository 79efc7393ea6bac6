#!/usr/bin/env python3
"""The far end of a text flood, for bench/flood_bench.sh.

    bench/flood_peer.py HOST:PORT SECONDS [--bytes N] [--pause-ms MS] [--mark TEXT]

Plugs into a copy's null-modem cable at HOST:PORT (trying again for 10 s)
and sends text as fast as the copy takes it for SECONDS: printable rows with
a line end after every 40 characters. Whatever the copy sends is read and
dropped. --bytes ends the flood after N bytes, --pause-ms pauses after each
4 200 bytes (a far end slower than the copy, which then idles between
them). With --mark, TEXT follows every MiB of the flood and its end (marks
a script can await one by one).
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
    parser.add_argument("--bytes", type=int, default=0)
    parser.add_argument("--pause-ms", type=float, default=0)
    parser.add_argument("--mark", default="")
    args = parser.parse_args()
    line = connect(args.address)
    row = bytes(range(0x21, 0x21 + 40)) + b"\r\n"
    chunk = row * 100
    sent = 0
    start = time.monotonic()
    while time.monotonic() - start < args.seconds and not 0 < args.bytes <= sent:
        readable, writable, _ = select.select([line], [line], [], 0.5)
        if readable and not line.recv(4096):
            break  # the copy closed the line
        if writable:
            before = sent
            sent += line.send(chunk)
            if args.mark and before >> 20 != sent >> 20:
                line.sendall(args.mark.encode())
            if args.pause_ms:
                time.sleep(args.pause_ms / 1000)
    if args.mark:
        line.sendall(args.mark.encode())
    spent = time.monotonic() - start
    print(f"{sent} bytes in {spent:.1f} s ({sent / spent / 1024:.0f} KB/s)")
    sys.stdout.flush()
    time.sleep(1)
    line.close()


if __name__ == "__main__":
    main()
