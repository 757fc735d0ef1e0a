"""The committed icons are what packaging/icons/make_icons.py draws, and its
SVG shows the same picture as its PNGs (rsvg-convert renders it to compare).
The screenshots the metainfo files name are committed at the size they give."""

import glob
import os
import re
import struct
import subprocess
import sys
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import installed  # noqa: E402
from installed import check, run  # noqa: E402

PACKAGING = os.path.join(HERE, "..", "..", "packaging")
ICONS = os.path.join(PACKAGING, "icons")
# Where the published repository serves packaging/ from.
SCREENSHOT_URL = re.compile(r'<image type="source" width="(\d+)" height="(\d+)">'
                            r'https://raw\.githubusercontent\.com/zelmora/zelmora/main/packaging/([^<]+)</image>')
SIZE = 128
# Both rasterisers smooth edges their own way: edges may differ, areas not.
MEAN_LIMIT = 1.5
FAR_OFF = 64
FAR_OFF_SHARE = 0.001


def pixels(data):
    """Rows of (r, g, b, a) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and not interlace, "an unexpected PNG format")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    step = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + step]) + ((255,) if step == 3 else ()) for x in range(0, stride, step)])
        previous = line
    return rows


def on_grey(px):
    r, g, b, a = px
    return tuple((v * a + 128 * (255 - a)) / 255 for v in (r, g, b))


class Icons(unittest.TestCase):
    def test_generated_files_are_fresh(self):
        r = run([sys.executable, os.path.join(ICONS, "make_icons.py"), "--check"])
        check(r.returncode == 0, f"generated icons are stale; run packaging/icons/make_icons.py\n{r.stderr}")

    def test_svg_shows_the_png(self):
        rsvg = installed.tool("rsvg-convert")
        for name in ("zelmora", "help"):
            svg = os.path.join(ICONS, f"{name}.svg")
            rendered = subprocess.run([rsvg, "-w", str(SIZE), "-h", str(SIZE), svg],
                                      capture_output=True, check=True, timeout=60).stdout
            with open(os.path.join(ICONS, f"{name}-{SIZE}.png"), "rb") as f:
                drawn = f.read()
            diffs = [max(abs(p - q) for p, q in zip(on_grey(a), on_grey(b)))
                     for ra, rb in zip(pixels(rendered), pixels(drawn)) for a, b in zip(ra, rb)]
            check(len(diffs) == SIZE * SIZE, f"{name}.svg rendered at another size")
            mean = sum(diffs) / len(diffs)
            far = sum(d > FAR_OFF for d in diffs) / len(diffs)
            check(mean <= MEAN_LIMIT and far <= FAR_OFF_SHARE,
                  f"{name}.svg differs from {name}-{SIZE}.png: mean {mean:.2f}, {far:.1%} of pixels far off")


class Screenshots(unittest.TestCase):
    def test_each_named_screenshot_is_committed_at_its_size(self):
        for metainfo in glob.glob(os.path.join(PACKAGING, "*.metainfo.xml")):
            with open(metainfo, encoding="utf-8") as f:
                text = f.read()
            named = SCREENSHOT_URL.findall(text)
            check(len(named) == text.count("<image"), f"{metainfo}: a screenshot served from elsewhere")
            for width, height, path in named:
                with open(os.path.join(PACKAGING, path), "rb") as f:
                    data = f.read(24)
                check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
                size = struct.unpack(">II", data[16:24])
                check(size == (int(width), int(height)),
                      f"{path} is {size[0]}x{size[1]}, {os.path.basename(metainfo)} says {width}x{height}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
