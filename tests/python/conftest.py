"""What the module's tests share: the lab program, the repository's files,
and a reader for the lab's indexed PNGs."""

import os
import struct
import subprocess
import zlib
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("GENOTA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
LAB = os.environ.get("GENOTA_LAB", str(SOURCE_DIR / "build/src/lab/genota-lab"))
EXAMPLES = SOURCE_DIR / "examples"
BENCH_SETTINGS = SOURCE_DIR / "bench/settings"


def run_lab(*arguments):
    """Runs genota-lab; fails the test with its standard error when it fails."""
    done = subprocess.run([LAB, *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done


def stepped_rows(world, last_generation):
    """The world's CSV lines from now on, a turn at a time, as the lab writes them with --every 1."""
    rows = [world.csv_row()]
    while world.generation < last_generation and world.step(1) == 1:
        rows.append(world.csv_row())
    return rows


def png_palette(path):
    """The PLTE entries of a PNG, as (red, green, blue) tuples."""
    data = Path(path).read_bytes()
    start = data.index(b"PLTE") + 4
    (length,) = struct.unpack(">I", data[start - 8 : start - 4])
    body = data[start : start + length]
    return [tuple(body[i : i + 3]) for i in range(0, length, 3)]


def png_indexes(path):
    """The pixel values of an 8-bit indexed, non-interlaced PNG, as rows of bytes."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, compressed = 8, b""
    while position < len(data):
        (length,) = struct.unpack(">I", data[position : position + 4])
        kind = data[position + 4 : position + 8]
        body = data[position + 8 : position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour_type, interlace) == (8, 3, 0)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    raw = zlib.decompress(compressed)
    rows, previous, stride = [], bytearray(width), width + 1
    for y in range(height):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1 : (y + 1) * stride])
        for x in range(width):
            left = line[x - 1] if x > 0 else 0
            up = previous[x]
            corner = previous[x - 1] if x > 0 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[x] = (line[x] + near[2]) & 255
        rows.append(bytes(line))
        previous = line
    return rows

