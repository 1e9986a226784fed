#!/usr/bin/env python3
"""Writes the seed corpus of the gui_text fuzz target: three selector bytes (label policies;
language, mirroring, "$" key and alignment; width), then the text: plain, keys found and missing,
a long key, colour tags, Arabic with direction marks, Chinese, Thai, broken UTF-8 and a NUL."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "gui_text")

SEEDS = {
    "plain_grow": (0x00, 0x00, 200, "Hello, World".encode()),
    "scroll_narrow": (0x01, 0x00, 8, "A text far wider than its label".encode()),
    "scrollwrap_fit": (0x0A, 0x00, 30, "Round and round".encode()),
    "scale_heightfactor": (0x07, 0x10, 12, "Shrink me to fit".encode()),
    "key_found": (0x01, 0x08, 40, b"K"),
    "key_missing": (0x00, 0x28, 40, b"MISSING_KEY"),
    "key_long": (0x00, 0x08, 40, b"Q" * 3000),
    "colour_tags": (0x00, 0x60, 60, b"#FF0000red ##hash #12345 #GGGGGGx#"),
    "arabic_marks": (0x01, 0x05, 20, "\u0645\u0631\u062d\u0628\u0627 \u202eabc\u202c 123 \u05e9\u05dc\u05d5\u05dd".encode()),
    "chinese": (0x02, 0x82, 10, ("\u6c49\u5b57" * 20).encode()),
    "thai": (0x03, 0x93, 16, "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a".encode()),
    "broken_utf8": (0x00, 0x44, 25, b"ok \xc3 \xe2\x82 \xff\xfe \xf0\x9f\x98\x80 end"),
    "nul_inside": (0x00, 0x00, 25, b"before\x00after"),
    "tabs_bars_lines": (0x02, 0x40, 5, b"a\tb|c||d\ne\r\nf"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (policies, flags, width, text) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([policies, flags, width]) + text)


if __name__ == "__main__":
    main()
