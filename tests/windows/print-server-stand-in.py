#!/usr/bin/env python3
"""A print server that answers until it is told to fall silent.

print-server-stand-in.py PORT_FILE SCHEDULER_SOCKET SECONDS: listens on a
free port of 127.0.0.1 and writes the port to PORT_FILE. Every connection is
passed through to the scheduler listening on SCHEDULER_SOCKET until the
process gets SIGUSR1; from then on it takes every new connection and holds it
without a byte in reply, as a print server that hangs does. It ends after
SECONDS.

Wine's spooler asks the print server for its printers whenever a program
loads it, the program's own start included: a server that never answered
from the start would keep the program from starting at all.
"""
import os
import signal
import socket
import sys
import threading
import time

port_file, scheduler, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
silent = threading.Event()
signal.signal(signal.SIGUSR1, lambda *_: silent.set())


def relay(source, target):
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    finally:
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def pass_through(client):
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        upstream.connect(scheduler)
    except OSError:
        client.close()
        return
    for source, target in ((client, upstream), (upstream, client)):
        threading.Thread(target=relay, args=(source, target), daemon=True).start()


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
    server.settimeout(max(0.1, min(1.0, end - time.monotonic())))
    try:
        connection, _ = server.accept()
    except socket.timeout:
        continue
    if silent.is_set():
        held.append(connection)
    else:
        pass_through(connection)
