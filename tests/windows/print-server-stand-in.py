#!/usr/bin/env python3
"""A print server that answers until it is told to go wrong.

print-server-stand-in.py PORT_FILE SCHEDULER_SOCKET SECONDS [FAULT]: listens
on a free port of 127.0.0.1 and writes the port to PORT_FILE. Every
connection is passed through to the scheduler listening on SCHEDULER_SOCKET
until the process gets SIGUSR1; from then on it goes wrong as FAULT says:

  hang           (the default) it takes every new connection and holds it
                 without a byte in reply, as a print server that hangs does;
  lose-answer    it passes every request through, and once a request has
                 brought a document (Print-Job or Send-Document) the
                 scheduler has it whole, but its answer, and every later one
                 on that connection, never comes back;
  slow:SECONDS   likewise, but the answer to a request that brought a
                 document comes SECONDS late, as from a server that takes
                 its time over a page before it says it has it.

It ends after SECONDS.

Wine's spooler asks the print server for its printers whenever a program
loads it, the program's own start included: a server that went wrong from
the start would keep the program from starting at all.
"""
import os
import signal
import socket
import sys
import threading
import time

port_file, scheduler, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
fault = sys.argv[4] if len(sys.argv) > 4 else "hang"
answer_delay = float(fault.split(":", 1)[1]) if fault.startswith("slow:") else 0.0
faulty = threading.Event()
signal.signal(signal.SIGUSR1, lambda *_: faulty.set())

# IPP operations that bring a document.
PRINT_JOB, SEND_DOCUMENT = 0x0002, 0x0006


def shut(*ends):
    for end in ends:
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class Requests:
    """Reads the operations of the IPP requests that a client sends on one
    connection, from the bytes as they pass (one request after another,
    each with a length or in chunks)."""

    def __init__(self):
        self.buffer = b""
        self.brought_document = threading.Event()

    def take(self, data):
        if self.brought_document.is_set():
            return
        self.buffer += data
        while True:
            head_end = self.buffer.find(b"\r\n\r\n")
            if head_end < 0:
                return
            head = self.buffer[:head_end].decode("latin-1").lower()
            body = self.buffer[head_end + 4:]
            fields = dict(
                line.split(":", 1) for line in head.split("\r\n")[1:] if ":" in line
            )
            chunked = "chunked" in fields.get("transfer-encoding", "")
            length = int(fields.get("content-length", "0").strip() or 0)
            operation_at = body
            if chunked:
                line_end = body.find(b"\r\n")
                if line_end < 0:
                    return
                operation_at = body[line_end + 2:]
            if len(operation_at) < 4 and (chunked or length >= 4):
                return
            if len(operation_at) >= 4:
                operation = int.from_bytes(operation_at[2:4], "big")
                if operation in (PRINT_JOB, SEND_DOCUMENT):
                    self.brought_document.set()
            if chunked:
                # The request ends with its last, empty chunk.
                end = body.find(b"\r\n0\r\n\r\n")
                if end < 0:
                    return
                self.buffer = body[end + 7:]
            else:
                if len(body) < length:
                    return
                self.buffer = body[length:]


def to_scheduler(client, upstream, requests):
    try:
        while data := client.recv(65536):
            if faulty.is_set():
                requests.take(data)
            upstream.sendall(data)
    except OSError:
        pass
    finally:
        shut(client, upstream)


def to_client(upstream, client, requests):
    late = answer_delay > 0
    try:
        while data := upstream.recv(65536):
            if faulty.is_set() and requests.brought_document.is_set():
                if fault == "lose-answer":
                    continue
                if late:
                    time.sleep(answer_delay)
                    late = False
            client.sendall(data)
    except OSError:
        pass
    finally:
        if not (fault == "lose-answer" and requests.brought_document.is_set()):
            shut(client, upstream)


def pass_through(client):
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        upstream.connect(scheduler)
    except OSError:
        client.close()
        return
    requests = Requests()
    threading.Thread(target=to_scheduler, args=(client, upstream, requests), daemon=True).start()
    threading.Thread(target=to_client, args=(upstream, client, requests), daemon=True).start()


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
    if faulty.is_set() and fault == "hang":
        held.append(connection)
    else:
        pass_through(connection)
