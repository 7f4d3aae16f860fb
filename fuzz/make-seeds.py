#!/usr/bin/env python3
"""Writes the seed corpus of the fuzzing harnesses into fuzz/seeds/<harness>/:
small, well-formed inputs from which the fuzzer reaches the deep paths at once.
The images are run-coded like the game's (fills, literals, skips and long
skips; a HUD image's layer 3 holds one companion byte per colour of layer 4).
Run it again after changing an input layout; the files are deterministic."""

import random
import struct
from pathlib import Path

SEEDS = Path(__file__).resolve().parent / "seeds"
TYPE_RUN_CODED = 68
TYPE_RAW = 64
SEQ16_HEADER_BYTES = 95
PATCH_RUN_SEPARATOR = b"#MWP"


def row(rng, width, companion):
    """One row of runs that cover exactly `width` pixels."""
    out = bytearray()
    x = 0
    while x < width:
        left = width - x
        kind = rng.randrange(10)
        if kind == 0 and left >= 64:
            n = min(left - 64, rng.randrange(64))
            out.append(0xC0 | n)
            x += n + 64
            continue
        n = min(left, 1 + rng.randrange(63))
        if kind <= 3:
            out.append(n)
            out += struct.pack("<H", rng.randrange(0x10000))
            if companion is not None:
                companion.append(rng.randrange(256))
        elif kind <= 7:
            out.append(0x40 | n)
            for _ in range(n):
                out += struct.pack("<H", rng.randrange(0x10000))
                if companion is not None:
                    companion.append(rng.randrange(256))
        else:
            out.append(0x80 | n)
        x += n
    return bytes(out)


def layer(rows):
    """A run-coded layer: block (its size first) and the row-offset table."""
    offsets, body = [], bytearray()
    for r in rows:
        offsets.append(4 + len(body))
        body += r
    block = struct.pack("<I", 4 + len(body)) + body
    return block, b"".join(struct.pack("<i", o) for o in offsets)


def frame16(width, height, layers, image_type=TYPE_RUN_CODED):
    sizes = [0] * 5
    for slot, (block, _) in layers.items():
        sizes[slot] = len(block)
    out = struct.pack("<HhhHHhhh", 0x1032, 3, -7, width, height, 0, image_type, 0)
    out += struct.pack("<5I", *sizes)
    for slot in sorted(layers):
        out += layers[slot][0] + layers[slot][1]
    return out


def hud_image(rng, width, height):
    companion_rows, colour_rows = [], []
    for _ in range(height):
        companion = bytearray()
        colour_rows.append(row(rng, width, companion))
        companion_rows.append(bytes(companion))
    return frame16(width, height, {3: layer(companion_rows), 4: layer(colour_rows)})


def background_record(rng, width, height):
    colour_rows = [row(rng, width, None) for _ in range(height)]
    # Layer 3 rows begin with a skip of one pixel, as the game's do.
    third_rows = [bytes([0x81]) + row(rng, width - 1, None) for _ in range(height)]
    return frame16(width, height, {3: layer(third_rows), 4: layer(colour_rows)})


def seq16(rng, width, height):
    header = bytearray(rng.randrange(256) for _ in range(SEQ16_HEADER_BYTES))
    struct.pack_into("<iiii", header, 29, 0, 0, 0, 0)
    struct.pack_into("<ii", header, 86, width, height)
    return bytes(header) + background_record(rng, width, height)


def raw_image(width, height):
    pixels = b"".join(struct.pack("<H", 0x100 + i) for i in range(width * height))
    offsets = b"".join(struct.pack("<i", r * width) for r in range(height))
    out = struct.pack("<HhhHHhhh", 0x1032, 0, 0, width, height, 0, TYPE_RAW, 0)
    return out + struct.pack("<5I", 0, len(pixels), 0, 0, 0) + pixels + offsets


def size_bytes(width, height):
    """The header of the patch-run input for one run (see fuzz_patch_run.cpp)."""
    return struct.pack("<HH", width - 640, height - 480)


def write(harness, name, data):
    folder = SEEDS / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def main():
    rng = random.Random(20240611)
    wide_hud = hud_image(rng, 400, 2)
    narrow_hud = hud_image(rng, 40, 3)
    background = seq16(rng, 24, 8)

    write("fuzz_frame16", "hud.frm16", wide_hud)
    write("fuzz_frame16", "narrow.frm16", narrow_hud)
    write("fuzz_frame16", "background.frm16", background[SEQ16_HEADER_BYTES:])
    write("fuzz_frame16", "raw.frm16", raw_image(3, 2))

    write("fuzz_widen_hud", "wide-1024.bin", struct.pack("<H", 1024 - 801) + wide_hud)
    write("fuzz_widen_hud", "narrow-1280.bin", struct.pack("<H", 1280 - 801) + narrow_hud)

    write("fuzz_widen_background", "1024x768.bin",
          struct.pack("<HH", 1024 - 801, 768 - 1) + background)
    write("fuzz_widen_background", "too-small.bin", struct.pack("<HH", 0, 4) + background)

    config = (b"; Morvessan settings\r\n[Options]\r\nScreen Width=800\r\n"
              b"Screen Height=600\r\nMusic Volume=80\r\n\r\n[Keys]\r\nPause=P\r\n")
    write("fuzz_ini_editor", "Morvessan.CFG", config)
    write("fuzz_ini_editor", "mixed.ini", b"a=b\n[options ]\n screen width = 1\r\n")

    write("fuzz_library_folders", "modern.vdf",
          b'"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"/home/u/.local/share/Steam"\n'
          b'\t\t"label"\t\t""\n\t\t"apps"\n\t\t{\n\t\t\t"228980"\t\t"1234"\n\t\t}\n\t}\n'
          b'\t"1"\n\t{\n\t\t"path"\t\t"/run/media/mmcblk0p1" // the card\n\t}\n}\n')
    write("fuzz_library_folders", "old.vdf",
          b'"LibraryFolders"\r\n{\r\n\t"TimeNextStatsReport"\t\t"1700000000"\r\n'
          b'\t"1"\t\t"D:\\\\Steam \\"Library\\""\r\n\tbare [$WIN32] { }\r\n}\r\n')

    # Configuration, the two text window images, the two HUD backgrounds, then
    # the seven backgrounds.
    files = [config, wide_hud, narrow_hud, hud_image(rng, 80, 2), hud_image(rng, 80, 2)]
    files += [seq16(rng, 16 + i, 6) for i in range(7)]
    folder = b"".join(f + PATCH_RUN_SEPARATOR for f in files)
    write("fuzz_patch_run", "1280x720-fullscreen.bin",
          size_bytes(1280, 720) + bytes([1 | 4]) + size_bytes(1280, 720) + folder)
    write("fuzz_patch_run", "1024x768-then-800x600-windowed.bin",
          size_bytes(1024, 768) + bytes([8]) + size_bytes(800, 600) + folder)
    write("fuzz_patch_run", "a-background-missing.bin",
          size_bytes(1920, 1080) + bytes([1]) + size_bytes(640, 480)
          + b"".join(f + PATCH_RUN_SEPARATOR for f in files[:-1]))


if __name__ == "__main__":
    main()
