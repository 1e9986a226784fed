#!/usr/bin/env python3
"""Writes the seed corpora of the model_reader and anim_reader fuzz targets: small model and
animation files made here (plain, quantised, skinned, packed, with cameras and texture tracks)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def s(text):
    data = text.encode()
    return struct.pack("<H", len(data)) + data


def lz4_literals(raw):
    """One LZ4 block holding the bytes as literals only."""
    n = len(raw)
    if n < 15:
        return bytes([n << 4]) + raw
    rest = n - 15
    out = bytes([0xF0])
    while rest >= 255:
        out += b"\xff"
        rest -= 255
    return out + bytes([rest]) + raw


def node(name, parent=-1, flags=0, props=()):
    out = struct.pack("<I", 100) + s(name) + struct.pack("<bh", flags, parent)
    out += struct.pack("<3f4f3ff", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1)
    out += struct.pack("<H", len(props)) + b"".join(s(k) + s(v) for k, v in props)
    return out


def block(raw, packed):
    if packed:
        p = lz4_literals(raw)
        return struct.pack("<III", 0, len(p), len(raw)) + p
    return struct.pack("<I", len(raw)) + raw


def sub_mesh(out_len, fmt=0, mask=1, skinned=False, bones=0, packed=False, extended=False):
    verts = 3
    head = struct.pack("<I", 100) + struct.pack("<I", fmt)
    head += struct.pack("<III", 0, 7, 9) if extended else b""
    head += struct.pack("<I", mask) + struct.pack("<3f", 0, 0, 0)
    if fmt & 3:
        head += struct.pack("<3f3f", 0, 0, 0, 1, 1, 1)
    head += struct.pack("<HI", verts, 3) + s("mat") + struct.pack("<H", 1) + s("tex") + b"\0"
    pad = (16 - (out_len + len(head)) % 16) % 16
    head += b"\xee" * pad
    streams = b""
    if mask & 1:
        streams += struct.pack("<8h", 0, 0, 0, 0, 32767, 0, 0, 0) + struct.pack("<4h", 0, 32767, 0, 0) \
            if fmt & 3 == 1 else struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    if mask & 2:
        streams += struct.pack("<9f", 0, 0, 1, 0, 0, 1, 0, 0, 1)
    if mask & 64:
        streams += bytes(range(12))
    if mask & 128:
        streams += struct.pack("<6f", 0, 0, 1, 0, 0, 1)
    if skinned:
        streams += bytes([0, 1, 0, 0] * verts) + bytes([200, 55, 0, 0] * verts)
    streams += struct.pack("<3H", 0, 1, 1)
    out = head + block(streams, packed)
    if skinned:
        bone_data = b""
        for b in range(bones):
            bone_data += struct.pack("<6fHH", -1, -1, -1, 1, 1, 1, 1, 1)
        for b in range(bones):
            bone_data += struct.pack("<16f", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, b, 0, 0, 1)
        out += struct.pack("<HH", 4, bones) + block(bone_data, packed)
    return out


def model(sub_args=({},), cameras=0, lod=1, pairs=True, levels=(1,), nodes=None):
    """A model file; the mesh hangs on node 1 of the node records (root, body1, Camera by default)."""
    out = struct.pack("<I", 100)
    if nodes is None:
        nodes = [node("root"), node("body1", 0, 1, [("k", "v")]), node("Camera", 0)]
    out += struct.pack("<H", len(nodes)) + b"".join(nodes)
    out += struct.pack("<B", lod) + struct.pack("<H", 1)
    out += struct.pack("<I", 100) + struct.pack("<I", 1) + struct.pack("<H", len(levels))
    for level in levels:
        skinned = any(a.get("skinned") for a in sub_args)
        out += struct.pack("<B", level) + struct.pack("<I", 100) + struct.pack("<BB", 1 if skinned else 0, 0)
        out += struct.pack("<6f", -1, -1, -1, 1, 1, 1) + struct.pack("<H", len(sub_args))
        for a in sub_args:
            out += sub_mesh(len(out), **a)
    out += struct.pack("<H", cameras)
    for _ in range(cameras):
        out += node("cam", 0) + s("cam") + struct.pack("<4fB", 60, 1.5, 1, 100, 0)
    if pairs:
        out += struct.pack("<H", 1) + s("scene") + s("x")
    return out


MODELS = {
    "plain": model(),
    "all_streams": model(({"mask": 1 | 2 | 64 | 128},), levels=(0, 2, 7)),
    "quantised": model(({"fmt": 1},)),
    "extended": model(({"extended": True},), cameras=1),
    "packed": model(({"packed": True, "mask": 3},)),
    "skinned": model(({"skinned": True, "bones": 2, "mask": 3},)),
    "skinned_packed": model(({"skinned": True, "bones": 40, "mask": 3, "packed": True},)),
    "no_pairs": model(pairs=False, cameras=2, lod=3),
}


def channel(times, values, fmt, const):
    out = struct.pack("<H", len(times))
    if not times:
        return out + struct.pack(fmt, *const)
    return out + struct.pack("<%dH" % len(times), *times) + b"".join(struct.pack(fmt, *v) for v in values)


def anim(quantised=False, packed=False, compressed=False, uv=True):
    head = struct.pack("<I", 0x414E494D) + struct.pack("<h", 2)
    head += s("hips") + bytes([2 if compressed else 0]) + s("leg") + bytes([0])
    head += struct.pack("<h", 1 if uv else 0) + (s("water") + struct.pack("<h", 1) if uv else b"")
    head += bytes([(1 if quantised else 0) | (2 if packed else 0)])
    keys = b""
    for t in range(2):
        if quantised:
            keys += struct.pack("<H", 2) + struct.pack("<2H", 0, 10) + b"\x01" + struct.pack("<6f", 1, 1, 1, 0, 0, 0)
            keys += struct.pack("<6h", -32767, 0, 0, 32767, 0, 0)
        else:
            keys += channel([0, 10], [(0, 0, 0), (1, 2, 3)], "<3f", ())
    rot = "<3h" if compressed else "<4h"
    one = (0, 0, 0) if compressed else (0, 0, 0, 32767)
    keys += channel([0, 0x8005, 20], [one, one, one], rot, ())
    keys += channel([], [], "<4h", (0, 0, 0, 32767))  # "leg" keeps full rotations
    keys += b"\x01" + struct.pack("<3H", 2, 0, 4) + b"\x02" + struct.pack("<6f", 1, 1, 1, 0, 0, 0) + bytes([1, 2, 3, 4, 5, 6])
    keys += b"\x00" + channel([], [], "<3f", (1, 1, 1))
    if uv:
        keys += channel([0, 8], [(0, 0), (1, 1)], "<2f", ())
        keys += channel([], [], "<f", (0,))
        keys += channel([], [], "<2f", (1, 1))
    keys += b"\0"
    if packed:
        p = lz4_literals(keys)
        return head + struct.pack("<II", len(p), len(keys)) + p
    return head + keys


ANIMS = {
    "plain": anim(),
    "quantised": anim(quantised=True),
    "compressed": anim(compressed=True),
    "packed": anim(quantised=True, packed=True, compressed=True),
    "no_uv": anim(uv=False),
}

for target, seeds in (("model_reader", MODELS), ("anim_reader", ANIMS)):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
