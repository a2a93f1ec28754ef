#!/usr/bin/env python3
"""Prints the version line that the running program's About box shows, as a
screen reader reads it over AT-SPI, or fails after a time limit.

Usage: about_box_version.py APPLICATION_NAME SECONDS
"""
import sys
import time

import pyatspi

PREFIX = "Version number: "


def version_lines(node, depth=0):
    if node is None or depth > 12:
        return
    if node.getRole() == pyatspi.ROLE_LABEL and (node.name or "").startswith(PREFIX):
        yield node.name
    for child in node:
        yield from version_lines(child, depth + 1)


def main():
    application, seconds = sys.argv[1], float(sys.argv[2])
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == application:
                for line in version_lines(app):
                    print(line)
                    return 0
        time.sleep(0.2)
    print(f"no About box of {application} shows a version line", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
