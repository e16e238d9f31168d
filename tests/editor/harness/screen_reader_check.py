"""Reads the editor harness's text through the screen-reader bus (AT-SPI).

Run on a session bus and an X server of its own (tests/support/with-session-bus, with-xvfb): screen_reader_check.py HARNESS WORKDIR
"""
import os
import subprocess
import sys
import time

import pyatspi

from harness_support import own_folder

HARNESS, WORKDIR = sys.argv[1], sys.argv[2]
WORKDIR = own_folder(WORKDIR)
TEXT = "# Notes\n\nnaïve café"


def find_text(accessible, depth=0):
    if accessible is None or depth > 12:
        return None
    if accessible.getRole() == pyatspi.ROLE_TEXT or "EditableText" in pyatspi.listInterfaces(accessible):
        return accessible
    for child in accessible:
        found = find_text(child, depth + 1)
        if found is not None:
            return found
    return None


def main():
    document = os.path.join(WORKDIR, "read.md")
    with open(document, "w", encoding="utf-8") as out:
        out.write(TEXT)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    # The accessibility bus and its registry start on first use; a program that starts before them
    # on a loaded machine finds no bus and never registers, so they are brought up first.
    pyatspi.Registry.getDesktop(0)
    harness = subprocess.Popen([HARNESS, "--bare", document], env=environment)
    try:
        text = None
        deadline = time.monotonic() + 60
        while text is None and time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and "harness" in (app.name or ""):
                    text = find_text(app)
            if text is None:
                time.sleep(0.3)
        if text is None:
            sys.exit("no text object of the harness on the accessibility bus")
        interface = text.queryText()
        read = interface.getText(0, -1)
        assert read == TEXT, repr(read)
        assert interface.caretOffset == 0, interface.caretOffset
        print("the screen reader reads", repr(read), "with the caret at", interface.caretOffset)
    finally:
        harness.terminate()
        harness.wait(5)


main()
