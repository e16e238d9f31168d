"""Types into the editor harness on a real X server and checks the saved file and a screen grab.

Run on an X server (tests/support/with-xvfb): typing_check.py HARNESS WORKDIR
"""
import json
import os
import struct
import subprocess
import sys
import time
import zlib

HARNESS, WORKDIR = sys.argv[1], sys.argv[2]
TITLE = "Brellonwick editor harness"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def wait_for(predicate, what, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    sys.exit(f"timed out waiting for {what}")


def read_png(path):
    """Width, height and rows of RGB(A) tuples of an 8-bit, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0 and colour in (2, 6), f"unexpected PNG format {header}"
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    document = os.path.join(WORKDIR, "typed.md")
    grab = os.path.join(WORKDIR, "grab.png")
    open(document, "w").close()
    if os.path.exists(grab):
        os.remove(grab)
    harness = subprocess.Popen([HARNESS, "--bare", "--no-blink", "--grab", grab, document],
                               stdout=subprocess.PIPE, text=True)
    try:
        window = xdotool("search", "--sync", "--name", TITLE).splitlines()[0]
        xdotool("windowfocus", "--sync", window)
        time.sleep(0.5)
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
        wait_for(lambda: os.path.exists(grab) and os.path.getsize(grab) > 0, "the grab")
        time.sleep(0.2)
        width, height, rows = read_png(grab)
        caret = state["caret"]
        colour = tuple(int(caret["color"][i:i + 2], 16) for i in (1, 3, 5))
        x, top, bottom = caret["x"], caret["y"] + 1, caret["y"] + int(caret["height"]) - 1
        assert 0 <= x < width and 0 <= top < bottom <= height, (state, width, height)
        column = [rows[y][x] for y in range(top, bottom)]
        assert all(pixel == colour for pixel in column), f"no caret at x={x}: {column[:5]}"
        print("typed, undone, saved and drawn as expected")
    finally:
        harness.terminate()
        harness.wait(5)


main()
