#!/usr/bin/env python3
"""Writes the seed corpus of the deco_snapshot fuzz target: decoration snapshots over the target's
model of three nodes (whole ones with and without scale, a texture animation and material names,
one of another model's node count, and ones cut short in each part)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "deco_snapshot")


def s(text):
    data = text.encode()
    return struct.pack("<H", len(data)) + data


def entity_state(content=0):
    """The Entity state: flags and a content byte with the parts it names."""
    out = struct.pack("<IB", 0x0C, content)
    if content & 4:
        out += struct.pack("<3f", 1, 2, 3)
    if content & 8:
        out += struct.pack("<4f", 0, 0, 0, 1)
    if content & 16:
        out += struct.pack("<3f", 1, 1, 1)
    if content & 32:
        out += s("owner") + struct.pack("<I", 46) + s("hand") + struct.pack("<3f3f3f4f", *([0] * 12 + [1]))
    return out


def snapshot(nodes=3, scaled=False, texture="", materials=(), content=4, frame=120, speed=1.5):
    out = struct.pack("<BifBiB", 1, frame, speed, 1, nodes, 1 if scaled else 0)
    for i in range(nodes):
        out += struct.pack("<3f", i, 0, 0) + struct.pack("<4f", 0, 0, 0, 1)
        if scaled:
            out += struct.pack("<3f", 2, 2, 2)
    out += s(texture) + struct.pack("<i", 40) + struct.pack("<i", len(materials))
    for name in materials:
        out += s(name)
    return out + entity_state(content)


SEEDS = {
    "plain": snapshot(),
    "scaled": snapshot(scaled=True, content=4 | 8 | 16),
    "dressed": snapshot(texture="scroll.anim", materials=("red", "blue", "green")),
    "attached": snapshot(content=4 | 32),
    "other_model": snapshot(nodes=2),
    "no_nodes": snapshot(nodes=0),
    "cut_header": snapshot()[:7],
    "cut_pose": snapshot()[:40],
    "cut_names": snapshot(materials=("red",))[:-8],
    "cut_state": snapshot(content=4)[:-3],
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
