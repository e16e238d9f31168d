"""What the end-to-end checks of the editor harness share: xdotool, waiting, reading a grab."""
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def own_folder(parent):
    """A fresh folder under the build's one, so that two runs of the suite at once never share files."""
    return tempfile.mkdtemp(prefix="run-", dir=parent)


TITLE = "Brellonwick editor harness"


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def wait_for(predicate, what, seconds=30):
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


def harness_window():
    """The harness window. xdotool's search walks every window and fails when one goes during the
    walk, as the media views' own windows come and go while they start: it is tried again."""
    for attempt in range(20):
        try:
            return xdotool("search", "--sync", "--onlyvisible", "--name", TITLE).splitlines()[0]
        except subprocess.CalledProcessError:
            if attempt == 19:
                raise
            time.sleep(0.1)


def start_harness(command, **popen_options):
    """Starts the harness and gives its window the keyboard; one harness window at a time."""
    harness = subprocess.Popen(command, **popen_options)
    window = harness_window()
    # A window just mapped may not take the focus yet on a loaded machine.
    for attempt in range(20):
        try:
            xdotool("windowfocus", "--sync", window)
            break
        except subprocess.CalledProcessError:
            if attempt == 19:
                raise
            time.sleep(0.25)
    wait_for(lambda: xdotool("getwindowfocus") == window, "the harness window to take the keyboard")
    return harness


def stop_harness(harness):
    # Generous: on a loaded machine the media backends of a harness that played a video take
    # seconds to wind down.
    harness.terminate()
    harness.wait(60)


def type_keys(*steps):
    """Types each step: text as typed (ASCII only), or a key name given as ("key", name)."""
    for step in steps:
        if isinstance(step, tuple):
            xdotool("key", *step[1:])
        else:
            # ASCII only: xdotool types other characters by remapping a spare key for a moment, and
            # a loaded machine can read the key after the remap is undone. A leading "-" would be
            # read as an option of xdotool's.
            if step.startswith("-"):
                xdotool("key", "minus")
                step = step[1:]
            if step:
                xdotool("type", "--delay", "30", step)


def saved(path, expected, what):
    wait_for(lambda: open(path, "rb").read() == expected.encode("utf-8"), what)
