#!/usr/bin/env python3
"""Ink boxes of text runs in two pictures of one page: the designer's page as
the browser drew it (a screenshot) and the PDF as poppler rasterised it, both
at the same pixels per inch. Reads the runs (JSON: text, left, top, right,
bottom in pixels of the page) on standard input and prints, per run, the ink
box found in each picture inside the run's box (grown by a few pixels), as
JSON lines."""

import json
import sys

from PIL import Image

GROW = 3
INK = 0.5


def ink_box(image, box):
    """The first and last column and row holding at least half a pixel of
    ink in all, so a faint edge of anti-aliasing, which two rasterisers draw
    differently, does not count."""
    width, height = image.size
    left = max(0, int(box["left"]) - GROW)
    top = max(0, int(box["top"]) - GROW)
    right = min(width, int(box["right"]) + GROW + 1)
    bottom = min(height, int(box["bottom"]) + GROW + 1)
    pixels = image.load()
    columns = [0.0] * (right - left)
    rows = [0.0] * (bottom - top)
    for y in range(top, bottom):
        for x in range(left, right):
            ink = (255 - min(pixels[x, y][:3])) / 255
            columns[x - left] += ink
            rows[y - top] += ink
    inked_columns = [index for index, total in enumerate(columns) if total >= INK]
    inked_rows = [index for index, total in enumerate(rows) if total >= INK]
    if not inked_columns or not inked_rows:
        return None
    return [left + inked_columns[0], top + inked_rows[0], left + inked_columns[-1], top + inked_rows[-1]]


def main():
    browser = Image.open(sys.argv[1]).convert("RGB")
    pdf = Image.open(sys.argv[2]).convert("RGB")
    for run in json.load(sys.stdin):
        print(json.dumps({"text": run["text"], "browser": ink_box(browser, run), "pdf": ink_box(pdf, run)}))


main()
