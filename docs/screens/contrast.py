#!/usr/bin/env python3
"""The contrast of the cursor's cell against its field's cells, from the
screenshots that shoot.sh takes (run by hand, not by the tests).

  contrast.py shots.txt     measures every classic shot; status 1 below 3:1
  contrast.py --pick PREFIX OUT GEOMETRY
                            (shoot.sh) keeps two of PREFIX-0..7.png, the
                            cursor's two phases, as OUT-a.png and OUT-b.png

The shipped form, 6 Tab 4 typed: the cursor stands on row 3, column 56 of
an 80x19 terminal; Operand Y's empty cells 58 to 61 are its field's.
"""
import shutil
import struct
import subprocess
import sys
import zlib
from collections import Counter
from pathlib import Path

COLS, ROWS = 80, 19
CURSOR = (3, 56)
FIELD = [(3, c) for c in range(58, 62)]


def readpng(path):
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    assert depth == 8 and interlace == 0, f"{path}: 8-bit, not interlaced"
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line

    def pixel(x, y):
        px = rows[y][x * channels:(x + 1) * channels]
        if colour == 3:
            return palette[px[0]]
        if colour in (0, 4):
            return (px[0],) * 3
        return tuple(px[:3])

    return width, height, pixel


def cellpixels(png, geometry, cell):
    width, height, pixel = png
    cw, ch = geometry[0] // COLS, geometry[1] // ROWS
    row, col = cell
    # One pixel in from each edge: no neighbour's colour.
    return [pixel(x, y) for y in range(row * ch + 1, (row + 1) * ch - 1)
            for x in range(col * cw + 1, (col + 1) * cw - 1) if x < width and y < height]


def dominant(pixels):
    return Counter(pixels).most_common(1)[0][0]


def luminance(rgb):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def parsegeometry(text):
    w, h = text.split("x")
    return int(w), int(h)


def pick(prefix, out, geometry):
    size = parsegeometry(geometry)
    shots = [f"{prefix}-{i}.png" for i in range(8)]
    cells = [cellpixels(readpng(s), size, CURSOR) for s in shots]
    # The first shot is one phase; the one most unlike it, the other.
    difference = [sum(p != q for p, q in zip(cells[0], c)) for c in cells]
    other = max(range(len(shots)), key=lambda i: difference[i])
    for suffix, index in (("a", 0), ("b", other)):
        target = f"{out}-{suffix}.png"
        # Fewer colours make a far smaller file; the colours that count stay.
        if shutil.which("convert") is None or subprocess.run(
                ["convert", shots[index], "-colors", "64", f"PNG8:{target}"]).returncode != 0:
            shutil.copyfile(shots[index], target)
    print(Path(out).name, geometry, "blinks" if difference[other] else "steady")


def measure(listing):
    here = Path(listing).parent
    worst = None
    for line in Path(listing).read_text().splitlines():
        name, geometry, _ = line.split()
        if "classic" not in name:
            continue
        size = parsegeometry(geometry)
        for phase in "ab":
            png = readpng(here / f"{name}-{phase}.png")
            cursor = dominant(cellpixels(png, size, CURSOR))
            field = dominant([p for cell in FIELD for p in cellpixels(png, size, cell)])
            ratio = contrast(cursor, field)
            worst = ratio if worst is None else min(worst, ratio)
            print(f"{name:24} {phase}  cursor cell #{bytes(cursor).hex()}  "
                  f"field #{bytes(field).hex()}  {ratio:5.2f}:1")
    print(f"lowest {worst:.2f}:1 (at least 3:1 wanted)")
    return 0 if worst is not None and worst >= 3 else 1


if __name__ == "__main__":
    if sys.argv[1] == "--pick":
        pick(*sys.argv[2:5])
    else:
        sys.exit(measure(sys.argv[1]))
