"""The pointer and the clipboard through the full editor in the harness on a real X server: a click
on a task box, a footnote's bubble as its own window, and the clipboard and primary selection
shared with other X clients.

Run on an X server (tests/support/with-xvfb): pointer_check.py HARNESS X_HELPER WORKDIR
"""
import contextlib
import json
import os
import subprocess
import sys

from harness_support import (harness_window, own_folder, read_png, saved, start_harness, stop_harness, type_keys,
                             wait_for, xdotool)

HARNESS, HELPER, WORKDIR = sys.argv[1], sys.argv[2], sys.argv[3]
WORKDIR = own_folder(WORKDIR)
SAVE = ("key", "ctrl+s")


def document(name, text):
    path = os.path.join(WORKDIR, name)
    with open(path, "w") as file:
        file.write(text)
    return path


@contextlib.contextmanager
def harness_for(path):
    harness = start_harness([HARNESS, "--no-blink", path], stdout=subprocess.PIPE, text=True)
    try:
        yield harness
    finally:
        stop_harness(harness)


def state(harness):
    type_keys(("key", "F12"))
    return json.loads(harness.stdout.readline())


def point_at(rect):
    """Moves the pointer to the middle of a rectangle in the harness window's coordinates."""
    x, y, width, height = rect
    window = harness_window()
    xdotool("mousemove", "--window", window, str(x + width // 2), str(y + height // 2))


def viewable_windows():
    tree = subprocess.run(["xwininfo", "-root", "-children"], check=True, capture_output=True, text=True).stdout
    ids = [line.split()[0] for line in tree.splitlines() if line.strip().startswith("0x")]
    shown = set()
    for window in ids:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            shown.add(window)
    return shown


def task_box():
    path = document("task.md", "- [ ] task\n")
    with harness_for(path) as harness:
        before = state(harness)
        point_at(before["checkboxes"][0])
        xdotool("click", "1")
        type_keys(SAVE)
        saved(path, "- [x] task\n", "the ticked box saved")
        after = state(harness)
        assert after["selection"] == before["selection"], (before["selection"], after["selection"])
        assert after["caret"] == before["caret"], (before["caret"], after["caret"])


def footnote_bubble():
    path = document("note.md", "Read[^n] on.\n\n[^n]: The note words.\n")
    with harness_for(path) as harness:
        reference = state(harness)["footnotes"][0]
        # Away from the text first: the pointer enters the view as a writer's would.
        point_at([400, 500, 1, 1])
        windows = viewable_windows()
        point_at(reference)
        new = set()

        def appeared():
            new.update(viewable_windows() - windows)
            return bool(new)

        wait_for(appeared, "the bubble's window")
        bubble = sorted(new)[0]
        grab = os.path.join(WORKDIR, "bubble.png")
        subprocess.run([HELPER, "--grab", bubble, grab], check=True)
        width, height, rows = read_png(grab)
        dark = sum(1 for row in rows for pixel in row if sum(pixel) < 300)
        assert 0 < width <= 320 + 24 + 2 and dark > 20, (width, height, dark)
        assert state(harness)["bubble"] == "The note words."
        point_at([400, 500, 1, 1])
        wait_for(lambda: bubble not in viewable_windows(), "the bubble to close")


def copy_raw_markdown():
    path = document("copy.md", "Some **bold** words\n")
    with harness_for(path) as harness:
        type_keys(("key", "ctrl+a"), ("key", "ctrl+c"))

        def holds(selection):
            result = subprocess.run(["xclip", "-o", "-selection", selection], capture_output=True, text=True)
            return result.returncode == 0 and result.stdout == "Some **bold** words\n"

        wait_for(lambda: holds("clipboard"), "the raw Markdown on the clipboard")
        wait_for(lambda: holds("primary"), "the selection as the primary selection")


def paste_plain_part():
    owner = subprocess.Popen([HELPER, "--own-clipboard", "<b>bold</b> <img src='pic.png'>", "plain part"],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert owner.stdout.readline().strip() == "ready"
        path = document("paste.md", "")
        with harness_for(path):
            type_keys(("key", "ctrl+v"), SAVE)
            saved(path, "plain part", "only the plain part saved")
    finally:
        owner.terminate()
        owner.wait(5)


task_box()
footnote_bubble()
copy_raw_markdown()
paste_plain_part()
print("task box, footnote bubble, copy and paste as expected")
