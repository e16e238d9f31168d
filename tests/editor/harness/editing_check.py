"""Edits through the full editor in the harness on a real X server: the list rules, hidden markup
that takes no room, and undo against the floor of a writing sprint.

Run on an X server (tests/support/with-xvfb): editing_check.py HARNESS WORKDIR
"""
import json
import os
import subprocess
import sys

from harness_support import own_folder, read_png, saved, start_harness, stop_harness, type_keys, wait_for

HARNESS, WORKDIR = sys.argv[1], sys.argv[2]
WORKDIR = own_folder(WORKDIR)
RETURN, SAVE = ("key", "Return"), ("key", "ctrl+s")


def fresh(name):
    path = os.path.join(WORKDIR, name)
    open(path, "w").close()
    return path


def lists():
    document = fresh("list.md")
    harness = start_harness([HARNESS, "--no-blink", document])
    try:
        type_keys("- a", RETURN, "b", RETURN, RETURN, "x", SAVE)
        saved(document, "- a\n- b\n\nx", "the list saved")
    finally:
        stop_harness(harness)


def rightmost_text_pixel(grab):
    """The x of the rightmost pixel of the top quarter, inside the view's frame, that is not the
    background."""
    width, height, rows = read_png(grab)
    inset = 4
    background = rows[inset][inset]
    return max((x for row in rows[inset: height // 4] for x in range(inset, width - inset) if row[x] != background),
               default=-1)


def grab_of(arguments, document, name):
    grab = os.path.join(WORKDIR, name)
    if os.path.exists(grab):
        os.remove(grab)
    return start_harness([HARNESS, "--no-blink", "--grab", grab, *arguments, document]), grab


def take_grab(grab):
    type_keys(("key", "F11"))
    wait_for(lambda: os.path.exists(grab) and os.path.getsize(grab) > 0, "the grab")


def hidden_markup():
    document = fresh("bold.md")
    harness, hidden = grab_of([], document, "hidden.png")
    try:
        type_keys("**bold** text", SAVE)
        # Typing on after a styled word may carry its style on: the text is whatever that made of
        # it, with its four asterisks, opened again below with the markup shown.
        wait_for(lambda: open(document, "rb").read().count(b"*") == 4, "the bold line saved")
        # The caret goes to the start, out of the way of the line's end.
        type_keys(("key", "Home"))
        take_grab(hidden)
    finally:
        stop_harness(harness)
    harness, shown = grab_of(["--show-markdown"], document, "shown.png")
    try:
        take_grab(shown)
    finally:
        stop_harness(harness)
    hidden_end, shown_end = rightmost_text_pixel(hidden), rightmost_text_pixel(shown)
    assert hidden_end > 0 and shown_end > 0, (hidden_end, shown_end)
    # Four asterisks are far wider than this.
    assert hidden_end < shown_end - 15, f"hidden markup takes room: ends at {hidden_end}, shown at {shown_end}"


def undo_against_the_floor():
    document = fresh("sprint.md")
    harness = start_harness([HARNESS, "--no-blink", "--lock-earlier", "--show-markdown", document],
                            stdout=subprocess.PIPE, text=True)
    try:
        type_keys("one", RETURN, "two", ("key", "ctrl+z"))
        type_keys(("key", "F12"))
        undone = json.loads(harness.stdout.readline())
        # The line break stands before the floor: the other undos are refused.
        type_keys(("key", "ctrl+z"), ("key", "ctrl+z"), SAVE)
        saved(document, "one\n", "the undone text saved")
        type_keys(("key", "F12"))
        refused = json.loads(harness.stdout.readline())
        assert refused == undone, (undone, refused)
        type_keys(("key", "ctrl+shift+z"), SAVE)
        saved(document, "one\ntwo", "the redone text saved")
    finally:
        stop_harness(harness)


lists()
hidden_markup()
undo_against_the_floor()
print("lists, hidden markup and undo against the floor as expected")
