#!/usr/bin/env python3
"""Packs the program's PNG icons (packaging/icons) into one Windows .ico.

    make_ico.py OUT.ico IN-16.png IN-32.png ...

The sizes Explorer draws from (up to 64 pixels) go in as 32-bit bitmaps with
their transparency mask, which every Windows reads; the large ones stay PNG,
as Windows has read them since Vista. Standard library only, and the same
input always makes the same bytes.
"""

import struct
import sys
import zlib

# Larger pictures stay PNG: a bitmap of 256 pixels would take 256 KiB.
LARGEST_BITMAP = 64


def read_png(path):
    """Size and rows of RGBA bytes of an 8-bit RGBA, non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA, non-interlaced PNGs are read")
    raw = zlib.decompress(idat)
    stride, bpp = width * 4, 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + best) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown PNG filter {kind}")
        rows.append(bytes(row))
        previous = row
    return width, height, rows, data


def bitmap(width, height, rows):
    """The icon image as a DIB: header, BGRA pixels and the AND mask, both
    bottom-up, the mask set where the picture is fully transparent."""
    pixels = bytearray()
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main(out, inputs):
    images = []
    for path in inputs:
        width, height, rows, png = read_png(path)
        if width != height or width > 256:
            sys.exit(f"{path}: an icon is square, at most 256 pixels")
        body = bitmap(width, height, rows) if width <= LARGEST_BITMAP else png
        images.append((width, body))
    images.sort(key=lambda image: image[0])
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, body in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                 len(body), offset)
        offset += len(body)
    with open(out, "wb") as f:
        f.write(directory + b"".join(body for _, body in images))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
