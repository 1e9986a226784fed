#!/usr/bin/env python3
"""Writes the seed corpus of the particle_reader fuzz target: small effect files made here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "particle_reader")


def s(text):
    return struct.pack("<H", len(text)) + text


def key(colour=0xFFFFFFFF, spin=0.0):
    return struct.pack("<I7f5H", colour, 0.98, 1.0, 1.0, 1.0, 0.5, 0.5, spin, 0, 0, 65535, 65535, 3)


SHAPE_SIZES = {b"b": 3, b"d": 2, b"r": 2, b"s": 2}


def shape(letter, fill=1):
    if letter not in SHAPE_SIZES:
        return letter
    body = struct.pack("<4IB3fIfI", 1000, 100, 0, 800, 1, 0.0, 1.0, 0.0, 20, 2.0, fill)
    body += struct.pack("<%df" % SHAPE_SIZES[letter], *([1.5] * SHAPE_SIZES[letter]))
    body += struct.pack("<4f", 0.0, 0.0, 0.0, 1.0)
    return letter + body


FORCES = {
    b"a": struct.pack("<4f", 0, 0, 0, 2.0),
    b"b": struct.pack("<2f2I", 0.5, 1.0, 100, 200),
    b"c": struct.pack("<6f", 0, 0, 0, 3.0, 2.0, 4.0),
    b"f": struct.pack("<5f", 0, 0, 0, 1, 2.0),
    b"g": struct.pack("<f", 9.81),
    b"m": struct.pack("<5f", 1, 2, 3, -4.0, 2.0),
    b"w": struct.pack("<f", 1.0),
}


def emitter(shape_letter=b"b", forces=(), keys=4, blend=0, textures=(), technique=b"particle_additive"):
    out = struct.pack("<B2fBIff3f4f", 1, 0.0, 3.14, 1, 0, 0.0, 0.5, 0, 0, 1, 0, 0, 0, 1)
    out += struct.pack("<4f2ff", 20.0, 0.5, 100.0, 5.0, 0.2, 0.2, 1.0)
    out += struct.pack("<I", keys) + b"".join(key(0xFF8040C0, 2.0) for _ in range(keys))
    out += struct.pack("<BI", 1, blend) + s(technique) + struct.pack("<i", 2)
    out += struct.pack("<H", 1) + s(b"u_scale") + struct.pack("<f", 2.0)
    out += struct.pack("<H", 1) + s(b"u_tint") + struct.pack("<3f", 1, 0.5, 0.25)
    out += struct.pack("<H", len(textures)) + b"".join(s(b"slot") + s(t) for t in textures)
    out += bytes([0, 1, 0])
    out += shape(shape_letter)
    out += struct.pack("<I", len(forces)) + b"".join(f + FORCES.get(f, b"") for f in forces)
    return out


def effect(emitters, version=100):
    return struct.pack("<IH", version, len(emitters)) + b"".join(emitters)


ALL_FORCES = tuple(FORCES)
SEEDS = {
    "empty": effect([]),
    "box_all_forces": effect([emitter(b"b", ALL_FORCES)]),
    "every_shape": effect([emitter(l, (b"g",), blend=i) for i, l in enumerate((b"b", b"d", b"r", b"s"))]),
    "textures": effect([emitter(b"s", textures=(b"u", b"- None -", b"", b"spark.png"))]),
    "unknown_letters": effect([emitter(b"x", (b"q", b"w")), emitter(b"d", (b"z",))]),
    "no_keys": effect([emitter(b"r", keys=0, blend=7)]),
    "old_version": effect([emitter()], version=99),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
