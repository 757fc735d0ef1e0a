#!/usr/bin/env python3
"""Draws the icons of zelmora and help.

Writes keeper/MainIcon.cpp and legend/MainIcon.cpp (the MAINICON resource
as 16 and 32 pixel XPM) and, next to this script, what the desktop packaging
installs: a PNG for every size of the hicolor theme and a scalable SVG, the
SVG made of the very shapes the PNGs are rasterised from. Standard library
only, so a bare checkout can regenerate everything:

    python3 packaging/icons/make_icons.py          # write the files
    python3 packaging/icons/make_icons.py --check  # fail if any is stale
"""

import math
import pathlib
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent

XPM_SIZES = (16, 32)
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The SVG is the drawing of this size; every size above 32 is the same
# drawing scaled, so it scales to all of them.
SVG_SIZE = 128


# --- shapes -----------------------------------------------------------------
# Coordinates are in pixels of the size being drawn, y pointing down.

class Polygon:
    def __init__(self, points):
        self.points = [(float(x), float(y)) for x, y in points]
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, x, y):
        x0, y0, x1, y1 = self.box
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside


class Ellipse:
    def __init__(self, cx, cy, rx, ry):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.box = (cx - rx, cy - ry, cx + rx, cy + ry)

    def contains(self, x, y):
        dx = (x - self.cx) / self.rx
        dy = (y - self.cy) / self.ry
        return dx * dx + dy * dy <= 1.0


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes

    def contains(self, x, y):
        return any(s.contains(x, y) for s in self.shapes)


class Rect(Polygon):
    def __init__(self, x0, y0, x1, y1):
        super().__init__([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def inset(points, d):
    """Moves every edge of a convex polygon (clockwise on screen) inwards by d."""
    lines = []
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        nx, ny = -dy / length, dx / length  # inward normal for clockwise order
        lines.append(((x0 + nx * d, y0 + ny * d), (dx, dy)))
    out = []
    for i in range(n):
        (px, py), (ux, uy) = lines[i - 1]
        (qx, qy), (vx, vy) = lines[i]
        den = ux * vy - uy * vx
        t = ((qx - px) * vy - (qy - py) * vx) / den
        out.append((px + ux * t, py + uy * t))
    return out


class Layer:
    """A shape filled with a colour, or with fill(x, y) -> colour."""

    def __init__(self, shape, fill, clip=None):
        self.shape, self.fill, self.clip = shape, fill, clip

    def colour_at(self, x, y):
        if not self.shape.contains(x, y):
            return None
        if self.clip is not None and not self.clip.contains(x, y):
            return None
        return self.fill(x, y) if callable(self.fill) else self.fill


def render(layers, size):
    """Returns rows of (r, g, b, a) with straight (not premultiplied) alpha.

    At 16 pixels every layer samples pixel centres only: smoothed edges
    there turn details to mush, hard steps keep them legible.
    """
    n = 1 if size == 16 else 8 if size <= 32 else 4
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = hits = 0
            for oy in offsets:
                for ox in offsets:
                    colour = None
                    for layer in reversed(layers):
                        colour = layer.colour_at(px + ox, py + oy)
                        if colour is not None:
                            break
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        hits += 1
            if hits:
                row.append((round(r / hits), round(g / hits), round(b / hits),
                            round(255 * hits / (n * n))))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def hexcolour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class Vertical:
    """A gradient from top to bottom between y0 and y1, flat beyond them."""

    def __init__(self, top, bottom, y0, y1):
        self.top, self.bottom = hexcolour(top), hexcolour(bottom)
        self.y0, self.y1 = y0, y1

    def __call__(self, x, y):
        t = min(1.0, max(0.0, (y - self.y0) / (self.y1 - self.y0)))
        return tuple(a + (b - a) * t for a, b in zip(self.top, self.bottom))



class Stripes:
    """Two colours in turns, each `period` wide, at `angle` radians (y down)
    through the point (c, c)."""

    def __init__(self, c, angle, period, first, second):
        self.c, self.angle, self.period = c, angle, period
        self.first, self.second = first, second

    def __call__(self, x, y):
        across = (y - self.c) * math.cos(self.angle) - (x - self.c) * math.sin(self.angle)
        return self.first if math.floor(across / self.period) % 2 == 0 else self.second


def paint(fill):
    return hexcolour(fill) if isinstance(fill, str) else fill


def outlined(points, line, body, width):
    """A convex polygon with a rim; the body is the polygon inset by width."""
    return [Layer(Polygon(points), hexcolour(line)),
            Layer(Polygon(inset(points, width)), paint(body))]


# --- zelmora: an open grey folder, a dark pane on its front ------------------

# Placed by hand up to 32 pixels, where every pixel counts (the panel and menu
# sizes 22 and 24 come out blurred when scaled); larger sizes scale the 32
# pixel drawing. Numbers are pixel edges. The front flap is given
# by its top and bottom, its left and right along the bottom, and how far its
# top leans right; the pane inside it is measured the same way.
ZELMORA = {
    16: dict(tab=(1, 1, 5, 6), back=(1, 3, 12, 14), paper=(3, 4, 11, 7),
             front=(6, 15, 1, 13, 3), pane=(8, 14, 3, 10.6),
             blue=(5, 9, 9, 11), dots=(12, [4, 6, 8], 1)),
    22: dict(tab=(1, 2, 7, 9), back=(1, 4, 17, 19), paper=(3, 5, 16, 9),
             front=(8, 20, 1, 18, 3), pane=(10, 18, 3, 16),
             blue=(6, 11, 13, 14), dots=(15, [4, 7, 10, 13], 2)),
    24: dict(tab=(1, 2, 7, 10), back=(1, 4, 19, 21), paper=(4, 6, 17, 10),
             front=(9, 22, 1, 20, 4), pane=(11, 20, 3, 18),
             blue=(7, 12, 14, 16), dots=(17, [5, 8, 11, 14], 2)),
    32: dict(tab=(2, 3, 10, 13), back=(2, 6, 25, 28), paper=(5, 8, 23, 14),
             front=(12, 29, 1, 26, 5), pane=(15, 27, 4, 24),
             blue=(9, 17, 19, 22), dots=(24, [6 + 3 * i for i in range(6)], 2)),
}


def scaled(value, k):
    if isinstance(value, (list, tuple)):
        return type(value)(scaled(v, k) for v in value)
    return value * k


def geometry(table, size):
    return table.get(size) or {key: v if key == "angles" else scaled(v, size / 32)
                               for key, v in table[32].items()}


def folder_back(g, w, line, tab_fill, back_fill):
    x0, y0, x1, y1 = g["back"]
    tx0, ty0, tx1, tx2 = g["tab"]
    back = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    tab = [(tx0, ty0), (tx1, ty0), (tx2, y0 + w), (tx0, y0 + w)]
    layers = [Layer(Polygon(back), hexcolour(line)), Layer(Polygon(tab), hexcolour(line)),
              Layer(Polygon(inset(tab, w)), paint(tab_fill)),
              Layer(Polygon(inset(back, w)), paint(back_fill))]
    return layers, Union(Polygon(back), Polygon(tab))


def zelmora(size):
    g = geometry(ZELMORA, size)
    w = max(1, size / 32)  # rim width
    x0, y0, x1, y1 = g["back"]
    layers, _ = folder_back(g, w, "#3c3c3c", "#b4b4b4", Vertical("#a0a0a0", "#7c7c7c", y0, y1))
    px0, py0, px1, py1 = g["paper"]
    layers += outlined([(px0, py0), (px1, py0), (px1, py1), (px0, py1)],
                       "#6e6e6e", "#fbfbf6", w)

    top, bottom, left, right, lean = g["front"]
    front = [(left + lean, top), (right + lean, top), (right, bottom), (left, bottom)]
    layers += outlined(front, "#2e2e2e", Vertical("#dadada", "#a4a4a4", top, bottom), w)

    def at(x, y):
        # From the flap's bottom edge up along its lean.
        return x + lean * (bottom - y) / (bottom - top)

    qt, qb, ql, qr = g["pane"]
    pane = [(at(ql, qt), qt), (at(qr, qt), qt), (at(qr, qb), qb), (at(ql, qb), qb)]
    # No rim at 16 pixels: the pane would crowd out the flap it sits on.
    layers += outlined(pane, "#1b2030" if size == 16 else "#07090f", "#1b2030", w)

    # The blue shape and the dots are drawn upright, only moved along the
    # lean, so they keep their shape at the small sizes.
    bx0, by0, bx1, by1 = g["blue"]
    cy = (by0 + by1) / 2
    shift = at(0, cy)
    blue = Vertical("#8cc0ff", "#1d5ee6", by0, by1)
    if size == 16:
        layers.append(Layer(Rect(bx0 + round(shift), by0, bx1 + round(shift), by1), blue))
    else:
        layers.append(Layer(Ellipse((bx0 + bx1) / 2 + shift, cy, (bx1 - bx0) / 2, (by1 - by0) / 2),
                            blue))
    dy, xs, d = g["dots"]
    shift = at(0, dy + d / 2)
    yellow = hexcolour("#ffd21f")
    for x in xs:
        if size <= 32:
            x = round(x + shift)
            layers.append(Layer(Rect(x, dy, x + d, dy + d), yellow))
        else:
            r = d * 0.55
            layers.append(Layer(Ellipse(x + shift + d / 2, dy + d / 2, r, r), yellow))
    return layers


# --- help: a dark grey folder taped over with hazard stripes -----------------

# The band's angle and its stripes' in degrees, rising to the right. At 16
# pixels it runs level: a tilted band of 45 degree stripes breaks into blobs.
HELP = {
    16: dict(tab=(1, 1, 6, 8), back=(1, 3, 15, 14), front=(5, 15),
             band=2.5, period=4, angles=(0, 45)),
    22: dict(tab=(1, 2, 8, 10), back=(1, 4, 21, 19), front=(7, 20),
             band=3.5, period=3, angles=(15, 60)),
    24: dict(tab=(1, 2, 8, 10), back=(1, 4, 23, 21), front=(7, 22),
             band=4, period=3, angles=(15, 60)),
    32: dict(tab=(2, 3, 11, 14), back=(2, 6, 30, 28), front=(10, 29),
             band=5, period=4, angles=(15, 60)),
}


def help_icon(size):
    g = geometry(HELP, size)
    w = max(1, size / 32)
    layers, back = folder_back(g, w, "#161616", "#5a5a5a", "#444444")
    x0, _, x1, _ = g["back"]
    ft, fb = g["front"]
    front = [(x0, ft), (x1, ft), (x1, fb), (x0, fb)]
    layers += outlined(front, "#161616", Vertical("#686868", "#444444", ft, fb), w)
    layers.append(Layer(Rect(x0 + w, ft + w, x1 - w, ft + 2 * w), hexcolour("#8c8c8c")))

    # Hazard tape across the folder, its stripes 45 degrees off the band.
    half, period = g["band"], g["period"]
    band_angle, stripe_angle = (math.radians(-a) for a in g["angles"])
    c = size / 2 + (0.5 if size == 16 else 0)
    ux, uy = math.cos(band_angle), math.sin(band_angle)

    def band(h):
        return Polygon([(c - ux * size - uy * h, c - uy * size + ux * h),
                        (c + ux * size - uy * h, c + uy * size + ux * h),
                        (c + ux * size + uy * h, c + uy * size - ux * h),
                        (c - ux * size + uy * h, c - uy * size - ux * h)])
    orange, black = hexcolour("#ff8a00"), hexcolour("#111111")
    stripes = Stripes(c, stripe_angle, period, orange, black)
    folder = Union(back, Polygon(front))
    if size > 16:
        layers.append(Layer(band(half + w), black, clip=folder))
    layers.append(Layer(band(half), stripes, clip=folder))
    return layers


# --- output -----------------------------------------------------------------

def png_bytes(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def opaque(px):
    return px[3] >= 128


def palette_of(rows):
    """The opaque colours, merged until they fit 255 entries plus None."""
    step = 1
    while True:
        snap = lambda px: tuple(min(255, round(v / step) * step) for v in px[:3])
        colours = sorted({snap(px) for row in rows for px in row if opaque(px)})
        if len(colours) <= 255:
            return colours, snap
        step += 1


XPM_CHARS = "".join(chr(c) for c in range(35, 127) if chr(c) not in '"\\')


def xpm_lines(rows):
    colours, snap = palette_of(rows)
    cpp = 1 if len(colours) < len(XPM_CHARS) else 2

    def code(i):
        if cpp == 1:
            return XPM_CHARS[i]
        return XPM_CHARS[i // len(XPM_CHARS)] + XPM_CHARS[i % len(XPM_CHARS)]
    none = " " * cpp
    keys = {c: code(i) for i, c in enumerate(colours)}
    size = len(rows)
    lines = [f"{size} {size} {len(colours) + 1} {cpp}", f"{none} c None"]
    lines += [f"{keys[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}" for c in colours]
    for row in rows:
        lines.append("".join(keys[snap(px)] if opaque(px) else none for px in row))
    return lines


def number(v):
    return f"{v:.3f}".rstrip("0").rstrip(".")


def svg_document(layers, size):
    """The layers as SVG elements, painted bottom up like render() sees them."""
    defs, body = [], []

    def new_id(kind):
        return f"{kind}{len(defs)}"

    def colour(c):
        return "#" + "".join(f"{round(v):02x}" for v in c)

    def elements(shape, attrs):
        if isinstance(shape, Union):
            return [e for part in shape.shapes for e in elements(part, attrs)]
        if isinstance(shape, Ellipse):
            return [f'<ellipse cx="{number(shape.cx)}" cy="{number(shape.cy)}" '
                    f'rx="{number(shape.rx)}" ry="{number(shape.ry)}"{attrs}/>']
        points = " ".join(f"{number(x)},{number(y)}" for x, y in shape.points)
        return [f'<polygon points="{points}"{attrs}/>']

    def paint_of(fill):
        if isinstance(fill, Vertical):
            gid = new_id("g")
            defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" '
                        f'x1="0" y1="{number(fill.y0)}" x2="0" y2="{number(fill.y1)}">'
                        f'<stop offset="0" stop-color="{colour(fill.top)}"/>'
                        f'<stop offset="1" stop-color="{colour(fill.bottom)}"/></linearGradient>')
            return f"url(#{gid})"
        if isinstance(fill, Stripes):
            # The pattern's x axis runs across the stripes.
            pid, p = new_id("p"), fill.period
            turn = math.degrees(fill.angle) + 90
            defs.append(f'<pattern id="{pid}" patternUnits="userSpaceOnUse" '
                        f'width="{number(2 * p)}" height="{number(2 * p)}" '
                        f'patternTransform="translate({number(fill.c)} {number(fill.c)}) '
                        f'rotate({number(turn)})">'
                        f'<rect width="{number(p)}" height="{number(2 * p)}" fill="{colour(fill.first)}"/>'
                        f'<rect x="{number(p)}" width="{number(p)}" height="{number(2 * p)}" '
                        f'fill="{colour(fill.second)}"/></pattern>')
            return f"url(#{pid})"
        return colour(fill)

    for layer in layers:
        shapes = elements(layer.shape, f' fill="{paint_of(layer.fill)}"')
        if layer.clip is not None:
            cid = new_id("c")
            defs.append(f'<clipPath id="{cid}">' + "".join(elements(layer.clip, "")) + "</clipPath>")
            shapes = [f'<g clip-path="url(#{cid})">'] + shapes + ["</g>"]
        body += shapes
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">')
    return "\n".join(['<?xml version="1.0" encoding="UTF-8"?>', head, "<defs>", *defs, "</defs>",
                      *body, "</svg>", ""]).encode()


def cpp_source(name, by_size):
    out = [f"// The {name} program's icon, 16 and 32 pixels, XPM.",
           "// Generated by packaging/icons/make_icons.py: change the drawing there.",
           '#include "Graphics.h"', ""]
    for size in XPM_SIZES:
        out.append(f"static const char* const xpm{size}[] = {{")
        out += [f'    "{line}",' for line in xpm_lines(by_size[size])]
        out += ["};", ""]
    out.append("const vcl::TIconResource MAINICON = {xpm16, xpm32};")
    return ("\n".join(out) + "\n").encode()


def outputs():
    files = {}
    for name, draw, cpp in (("zelmora", zelmora, "keeper/MainIcon.cpp"),
                            ("help", help_icon, "legend/MainIcon.cpp")):
        by_size = {size: render(draw(size), size) for size in PNG_SIZES}
        files[ROOT / cpp] = cpp_source(name, by_size)
        for size in PNG_SIZES:
            files[HERE / f"{name}-{size}.png"] = png_bytes(by_size[size])
        files[HERE / f"{name}.svg"] = svg_document(draw(SVG_SIZE), SVG_SIZE)
    return files


def main(argv):
    check = "--check" in argv[1:]
    stale = []
    for path, data in outputs().items():
        if path.exists() and path.read_bytes() == data:
            continue
        if check:
            stale.append(path)
        else:
            path.write_bytes(data)
    for path in stale:
        print(f"stale: {path.relative_to(ROOT)}", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
