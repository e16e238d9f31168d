"""Live media in the editor harness on a real X server: a video and a PDF over their placements,
the wheel over them, playback, and typing above a playing video.

Run on an X server (tests/support/with-xvfb): media_views_check.py HARNESS WORKDIR FIXTURES
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

from harness_support import (harness_window, own_folder, read_png, start_harness, stop_harness, wait_for,
                             xdotool)

HARNESS, WORKDIR, FIXTURES = sys.argv[1], sys.argv[2], sys.argv[3]
WORKDIR = own_folder(WORKDIR)
VIDEO_COLOUR = (40, 160, 200)
TEXT = ("First line\n\n![](solid.mp4)\n\n![](square.pdf)\n\n"
        + "\n\n".join(f"Paragraph {n} of the text below the media." for n in range(60)) + "\n")


class Harness:
    def __init__(self, process, grab):
        self.process, self.grab_path = process, grab
        self.window = harness_window()

    def state(self):
        xdotool("key", "F12")
        return json.loads(self.process.stdout.readline())

    def live(self, state, suffix):
        views = [view for view in state["live"] if view["key"].endswith(suffix)]
        assert len(views) == 1, state["live"]
        return views[0]

    def grab(self):
        if os.path.exists(self.grab_path):
            os.remove(self.grab_path)
        xdotool("key", "F11")
        # The harness writes the grab whole under a temporary name and then renames it.
        wait_for(lambda: os.path.exists(self.grab_path) and os.path.getsize(self.grab_path) > 0, "the grab")
        return read_png(self.grab_path)

    def pointer(self, x, y, *clicks):
        xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.2)
        for button in clicks:
            xdotool("click", button)
            time.sleep(0.3)


def near(pixel, colour, tolerance=32):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def video_fills(rows, frame):
    x, y, width, height = frame
    # The control bar lies over the foot of the picture.
    points = [(x + width * i // 8, y + height * j // 10) for i in range(1, 8) for j in range(1, 6)]
    return all(near(rows[py][px], VIDEO_COLOUR) for px, py in points)


def black_square_inside(rows, frame):
    x, y, width, height = frame
    black = [(px, py) for py in range(y, y + height) for px in range(x, x + width)
             if max(rows[py][px]) < 40]
    assert black, f"no black square in the PDF at {frame}"
    xs, ys = [p[0] for p in black], [p[1] for p in black]
    assert x < min(xs) and max(xs) < x + width - 1 and y < min(ys) and max(ys) < y + height - 1, (frame, xs, ys)
    centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
    assert abs(centre[0] - (x + width / 2)) < width * 0.1 and abs(centre[1] - (y + height / 2)) < height * 0.1, centre


def centre(frame, height_share=0.5):
    x, y, width, height = frame
    return x + width // 2, y + int(height * height_share)


def main():
    folder = os.path.join(WORKDIR, "media-views")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in ("solid.mp4", "square.pdf"):
        shutil.copy(os.path.join(FIXTURES, name), folder)
    document = os.path.join(folder, "live.md")
    with open(document, "w") as out:
        out.write(TEXT)
    grab = os.path.join(folder, "grab.png")
    process = start_harness([HARNESS, "--no-blink", "--grab", grab, document], stdout=subprocess.PIPE, text=True)
    try:
        h = Harness(process, grab)
        # Both views are laid out once the video's and the PDF's sizes have been learned.
        frames = {}

        def settled():
            state = h.state()
            now = {view["key"]: tuple(view["frame"]) for view in state["live"]}
            stable = len(now) == 2 and now == frames
            frames.clear()
            frames.update(now)
            return stable

        wait_for(settled, "two live views at rest", seconds=20)
        state = h.state()
        video, pdf = h.live(state, "solid.mp4#0"), h.live(state, "square.pdf#0")
        wait_for(lambda: video_fills(h.grab()[2], video["frame"]), "the video's colour over its placement", 15)
        black_square_inside(h.grab()[2], pdf["frame"])

        h.pointer(*centre(video["frame"], 0.3), "5")
        scrolled = h.state()
        assert scrolled["scroll"] > state["scroll"], (state["scroll"], scrolled["scroll"])

        pdf = h.live(scrolled, "square.pdf#0")
        h.pointer(*centre(pdf["frame"]), "1", "5")
        after_pdf = h.state()
        assert after_pdf["scroll"] == scrolled["scroll"], (scrolled["scroll"], after_pdf["scroll"])

        # A click on the text hands the wheel back to the document.
        text_y = pdf["frame"][1] + pdf["frame"][3] + 40
        h.pointer(pdf["frame"][0] + 20, text_y, "1")
        h.pointer(*centre(pdf["frame"]), "5")
        assert h.state()["scroll"] > after_pdf["scroll"]

        xdotool("key", "ctrl+Home")
        top = h.state()
        video = h.live(top, "solid.mp4#0")
        h.pointer(*centre(video["frame"], 0.3), "1")
        wait_for(lambda: h.live(h.state(), "solid.mp4#0")["position"] > 0, "the video playing")

        caret = top["caret"]
        h.pointer(caret["x"] + 200, caret["y"] + int(caret["height"]) // 2, "1")
        xdotool("key", "End")
        before = h.state()
        xdotool("key", "Return")
        xdotool("type", "--delay", "30", "A new line")
        was = h.live(before, "solid.mp4#0")
        after = {}

        def carried():
            after.clear()
            after.update(h.state())
            moved = h.live(after, "solid.mp4#0")
            return (after["caret"]["y"] > before["caret"]["y"]
                    and moved["frame"][1] - was["frame"][1] == after["caret"]["y"] - before["caret"]["y"]
                    and moved["position"] > was["position"])

        wait_for(carried, "the playing video carried down with the new line")
        moved = h.live(after, "solid.mp4#0")
        line_step = after["caret"]["y"] - before["caret"]["y"]
        assert line_step > 0, (before["caret"], after["caret"])
        assert moved["frame"][1] - was["frame"][1] == line_step, (was, moved, line_step)
        assert moved["frame"][2:] == was["frame"][2:], (was, moved)
        assert moved["position"] > was["position"], (was, moved)

        xdotool("key", "ctrl+s")
        pattern = re.compile(r"First line\n+A new line" + re.escape(TEXT[len("First line"):]))
        wait_for(lambda: pattern.fullmatch(open(document).read()) is not None, "the saved text")
        print("live media drawn, scrolled, played and carried along as expected")
    finally:
        stop_harness(process)


if __name__ == "__main__":
    main()
