#!/usr/bin/env python3
"""A print server that takes every connection and never answers.

silent-server.py PORT_FILE SECONDS: listens on a free port of 127.0.0.1,
writes the port to PORT_FILE, and holds every connection it accepts without
a byte in reply until SECONDS have passed; then it ends.
"""
import os
import socket
import sys
import time

port_file, seconds = sys.argv[1], float(sys.argv[2])
end = time.monotonic() + seconds
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(16)
with open(port_file + ".new", "w", encoding="ascii") as out:
    out.write(f"{server.getsockname()[1]}\n")
# Written whole before the reader looks.
os.replace(port_file + ".new", port_file)
held = []
while time.monotonic() < end:
    server.settimeout(max(0.1, end - time.monotonic()))
    try:
        connection, _ = server.accept()
    except socket.timeout:
        continue
    held.append(connection)
