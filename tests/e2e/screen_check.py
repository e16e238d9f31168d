"""screen_check.py GRAB X Y WIDTH HEIGHT: in the document window at that place on the screen grab,
the light page colour fills the margins beside the text column, and text-coloured pixels lie in
the column."""
import sys

from harness_support import read_png

PAGE, TEXT = (248, 248, 248), (29, 29, 29)


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


grab = sys.argv[1]
x, y, width, height = (int(value) for value in sys.argv[2:6])
_, _, rows = read_png(grab)
window = [row[x:x + width] for row in rows[y:y + height]]
# The middle half of the height stays clear of the toolbar and the status line.
body = window[height // 4: height * 3 // 4]
margin = [pixel for row in body for pixel in row[8: width // 16]]
off_page = sum(1 for pixel in margin if pixel != PAGE)
assert margin and off_page == 0, f"{off_page} of {len(margin)} margin pixels are not the page colour"
column = [pixel for row in window[: height // 2] for pixel in row[width // 8: width * 7 // 8]]
inked = sum(1 for pixel in column if near(pixel, TEXT))
assert inked >= 50, f"only {inked} text-coloured pixels in the text column"
print(f"screen check: margins are page colour, {inked} text pixels in the column")
