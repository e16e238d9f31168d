"""What the editor draws around the text, grabbed from a real X server: a picture, the code block's
container, a thematic break and the wide caret where the harness's F12 state says they stand; the
writing prompt of an empty document until a letter is typed; a screenplay's page marker right of
the column.

Run on an X server (tests/support/with-xvfb): drawing_check.py HARNESS WORKDIR
"""
import json
import os
import struct
import subprocess
import sys
import zlib

from harness_support import own_folder, read_png, start_harness, stop_harness, type_keys, wait_for

HARNESS, WORKDIR = sys.argv[1], sys.argv[2]
WORKDIR = own_folder(WORKDIR)


def write_png(path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def fixture(name, text):
    path = os.path.join(WORKDIR, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


class Harness:
    def __init__(self, document, *arguments):
        self.grab_path = os.path.join(WORKDIR, os.path.basename(document) + ".png")
        self.process = start_harness([HARNESS, "--no-blink", "--grab", self.grab_path, *arguments, document],
                                     stdout=subprocess.PIPE, text=True)

    def state(self):
        type_keys(("key", "F12"))
        return json.loads(self.process.stdout.readline())

    def wait_for_state(self, predicate, what):
        states = []
        wait_for(lambda: states.append(self.state()) or predicate(states[-1]), what)
        return states[-1]

    def grab(self):
        if os.path.exists(self.grab_path):
            os.remove(self.grab_path)
        type_keys(("key", "F11"))
        wait_for(lambda: os.path.exists(self.grab_path) and os.path.getsize(self.grab_path) > 0, "the grab")
        return read_png(self.grab_path)[2]

    def stop(self):
        stop_harness(self.process)


def colour(name):
    return tuple(int(name[i:i + 2], 16) for i in (1, 3, 5))


def near(pixel, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def ink(rows, rect, background):
    """The pixels inside rect (x, y, width, height) that are not the background."""
    x, y, width, height = (round(v) for v in rect)
    return [(px, py) for py in range(y, y + height) for px in range(x, x + width)
            if not near(rows[py][px], background, 10)]


def page_of_markdown():
    picture = os.path.join(WORKDIR, "red.png")
    write_png(picture, 40, 40, (255, 0, 0))
    document = fixture("page.md", "# Heading\n\n```\ncode line one\ncode line two\n```\n\n---\n\n"
                                  f"![](file://{picture})\n\n- [ ] task one\n- [x] task two\n")
    harness = Harness(document)
    try:
        state = harness.wait_for_state(lambda s: s["pictures"], "the picture placed")
        rows = harness.grab()
    finally:
        harness.stop()
    background = colour(state["background"])
    left = state["column"]["left"]

    x, y, width, height = state["pictures"][0]
    assert (width, height) == (40, 40), state["pictures"]
    for px, py in ((x + 3, y + 3), (x + width / 2, y + height / 2), (x + width - 4, y + height - 4)):
        assert near(rows[round(py)][round(px)], (255, 0, 0)), f"no red at {px},{py}: {rows[round(py)][round(px)]}"

    # The container reaches left of the column and holds both code lines; above it is the page.
    code = colour(state["codeBackground"])
    _, top, _, code_height = state["codeBlocks"][0]
    for py in (top + code_height / 4, top + code_height * 3 / 4):
        assert near(rows[round(py)][round(left - 4)], code, 3), f"no code background at y {py}"
    assert near(rows[round(top - 6)][round(left - 4)], background, 3), "the code background spills above the block"

    # One row of the break's line is inked across most of the column.
    x, y, width, height = state["breaks"][0]
    right = state["column"]["right"]
    widest = max(sum(1 for px in range(round(left), round(right)) if not near(rows[py][px], background, 10))
                 for py in range(round(y), round(y + height)))
    assert widest > 0.9 * (right - left), f"the rule covers {widest} of {right - left} pixels"

    # The caret stands at the start, four times the width of a line, in the caret colour.
    x, y, width, height = state["drawnCaret"]
    assert width >= 4, state["drawnCaret"]
    caret = colour(state["caret"]["color"])
    middle = round(y + height / 2)
    assert all(near(rows[middle][round(x) + dx], caret, 40) for dx in (1, 2)), \
        f"no wide caret at {x},{middle}: {rows[middle][round(x):round(x) + 4]}"


def prompt():
    document = fixture("empty.md", "")
    harness = Harness(document)
    try:
        state = harness.state()
        assert state["prompt"], state
        x, y, _, height = state["drawnCaret"]
        # Right of the first letter, along the first line.
        band = (x + 20, y, 240, height)
        background = colour(state["background"])
        shown = ink(harness.grab(), band, background)
        type_keys("a")
        typed = harness.wait_for_state(lambda s: s["length"] == 1, "the letter typed")
        gone = ink(harness.grab(), band, background)
    finally:
        harness.stop()
    assert len(shown) > 100, f"the prompt inks {len(shown)} pixels"
    assert not typed["prompt"] and not gone, f"{len(gone)} prompt pixels stay after typing"


def screenplay_marker():
    text = "INT. HOUSE - DAY\n\n" + "".join(f"Line {i} of the action goes on.\n\n" for i in range(1, 81))
    document = fixture("play.fountain", text)
    harness = Harness(document, "--screenplay")
    try:
        state = harness.wait_for_state(lambda s: len(s["pageMarkers"]) == 2, "the markers of pages 2 and 3")
        window = state["window"]["height"]

        def page_two(s):
            rect = next(m["rect"] for m in s["pageMarkers"] if m["page"] == 2)
            return rect if 0 <= rect[1] and rect[1] + rect[3] < window else None

        for _ in range(10):
            if page_two(state):
                break
            type_keys(("key", "Next"))
            state = harness.state()
        rect = page_two(state)
        assert rect, f"page 2's marker never came on screen: {state['pageMarkers']}"
        rows = harness.grab()
    finally:
        harness.stop()
    x, y, width, height = rect
    assert x >= state["column"]["right"], f"the marker {rect} is not right of the column {state['column']}"
    background = colour(state["background"])
    inked = ink(rows, rect, background)
    # A tick at the left and a number at the right, with a gap between.
    columns = sorted({px for px, _ in inked})
    groups = [[columns[0]]] if columns else []
    for px in columns[1:]:
        if px - groups[-1][-1] > 1:
            groups.append([])
        groups[-1].append(px)
    assert len(groups) >= 2, f"marker columns {columns}"
    assert len(groups[0]) >= 8 and groups[-1][0] > groups[0][-1], f"marker columns {columns}"


page_of_markdown()
prompt()
screenplay_marker()
print("pictures, code containers, rules, the wide caret, the prompt and page markers drawn as expected")
