"""Fonts for the end-to-end tests: a fontconfig configuration that knows
DejaVu Sans alone, as on a fresh system without Liberation Sans, and ink
read off the screen to see how a text lies in its box."""

import os
import shutil
import subprocess

import harness

DEJAVU = ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")


def dejavu_only(display):
    """Makes the programs that `display` starts from now on see DejaVu Sans
    alone (regular and bold, what fonts-dejavu-core installs), and checks
    that fontconfig then gives it for "MS Sans Serif"."""
    for font in DEJAVU:
        if not os.path.isfile(font):
            raise harness.E2EError(f"{font} is missing (scripts/test installs fonts-dejavu-core)")
    folder = os.path.join(display.env["XDG_RUNTIME_DIR"], "fonts")
    os.makedirs(folder, exist_ok=True)
    for font in DEJAVU:
        os.symlink(font, os.path.join(folder, os.path.basename(font)))
    conf = os.path.join(folder, "fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                f"<fontconfig>\n  <dir>{folder}</dir>\n  <cachedir>{folder}/cache</cachedir>\n"
                "</fontconfig>\n")
    display.env["FONTCONFIG_FILE"] = conf
    if shutil.which("fc-match"):
        r = subprocess.run(["fc-match", "-f", "%{family}", "MS Sans Serif:bold"], env=display.env,
                           capture_output=True, text=True, timeout=harness.DEADLINE)
        harness.check(r.stdout.startswith("DejaVu Sans"),
                      f"with DejaVu alone fontconfig gives {r.stdout!r} for MS Sans Serif")


def ink(window, box, inset=0):
    """The set of (x, y) inside the client rectangle `box`, less `inset`
    pixels on each side, whose colour is not the box's background (its
    most common colour); coordinates relative to the inset box."""
    left, top, width, height = box
    left, top, width, height = left + inset, top + inset, width - 2 * inset, height - 2 * inset
    sx, sy = window.screen_point(left, top)
    image = window.display.grab(sx, sy, width, height)
    counts = {}
    for y in range(height):
        for x in range(width):
            p = image.pixel(x, y)
            counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    return {(x, y) for y in range(height) for x in range(width)
            if sum(abs(a - b) for a, b in zip(image.pixel(x, y), background)) > 90}


def runs(values):
    """The runs of consecutive integers in `values`, as (first, last)."""
    out = []
    for v in sorted(set(values)):
        if out and v == out[-1][1] + 1:
            out[-1][1] = v
        else:
            out.append([v, v])
    return [tuple(r) for r in out]


def rows(points):
    """Text rows: (top, bottom, rightmost ink) of each band of lines with
    ink, the bands parted by blank lines."""
    return [(top, bottom, max(x for x, y in points if top <= y <= bottom))
            for top, bottom in runs(y for _, y in points)]


def settled(probe, what):
    """probe()'s value once two reads in a row agree and it is not empty."""
    last = [None]

    def same():
        now = probe()
        ok = now and now == last[0]
        last[0] = now
        return now if ok else None
    return harness.wait_until(same, what)
