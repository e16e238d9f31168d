"""Types into the editor harness on a real X server and checks the saved file and a screen grab.

Run on an X server (tests/support/with-xvfb): typing_check.py HARNESS WORKDIR
"""
import json
import os
import subprocess
import sys

from harness_support import own_folder, read_png, start_harness, stop_harness, wait_for, xdotool

HARNESS, WORKDIR = sys.argv[1], sys.argv[2]
WORKDIR = own_folder(WORKDIR)


def main():
    document = os.path.join(WORKDIR, "typed.md")
    grab = os.path.join(WORKDIR, "grab.png")
    open(document, "w").close()
    if os.path.exists(grab):
        os.remove(grab)
    harness = start_harness([HARNESS, "--bare", "--no-blink", "--grab", grab, document],
                            stdout=subprocess.PIPE, text=True)
    try:
        # ASCII only: xdotool types other characters by remapping a spare key for a moment, and a
        # loaded machine can read the key after the remap is undone.
        xdotool("type", "--delay", "30", "Hello world")
        xdotool("key", "Return")
        xdotool("type", "--delay", "30", "second")
        for _ in range(6):
            xdotool("key", "BackSpace")
        xdotool("key", "ctrl+z")
        # One undo gives back all six deletions.
        xdotool("key", "F12")
        undone = json.loads(harness.stdout.readline())
        assert undone["length"] == len("Hello world\nsecond"), undone
        xdotool("key", "Home")
        xdotool("key", "shift+End")
        xdotool("type", "X")
        xdotool("key", "ctrl+s")
        expected = "Hello world\nX".encode("utf-8")
        wait_for(lambda: open(document, "rb").read() == expected, "the saved file")

        xdotool("key", "F12")
        state = json.loads(harness.stdout.readline())
        assert state["selection"] == [13, 0], state
        assert state["length"] == 13, state
        xdotool("key", "F11")
        # The harness writes the grab whole under a temporary name and then renames it.
        wait_for(lambda: os.path.exists(grab) and os.path.getsize(grab) > 0, "the grab")
        width, height, rows = read_png(grab)
        caret = state["caret"]
        colour = tuple(int(caret["color"][i:i + 2], 16) for i in (1, 3, 5))
        x, top, bottom = caret["x"], caret["y"] + 1, caret["y"] + int(caret["height"]) - 1
        assert 0 <= x < width and 0 <= top < bottom <= height, (state, width, height)
        column = [rows[y][x] for y in range(top, bottom)]
        assert all(pixel == colour for pixel in column), f"no caret at x={x}: {column[:5]}"
        print("typed, undone, saved and drawn as expected")
    finally:
        stop_harness(harness)


main()
