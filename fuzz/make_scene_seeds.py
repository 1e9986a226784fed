#!/usr/bin/env python3
"""Writes the seed corpus of the scene_body fuzz target: entity bodies, parameter blocks and saved
states made here. The target's template "all" has one parameter per value type, in this order:
numbers stored as int8, int16, int32, float, double and an unknown code; kinds 4, 8, 16, 32, 64,
128, 256, 512, 1024, 2048, 4096, 32 again and an unknown kind 99."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "scene_body")
PARAMS = 19


def s(text):
    return struct.pack("<H", len(text)) + text


def body(name, params, animation=b"", attach=b"", node=b"", flags=0):
    out = s(name) + struct.pack("<3f4f3f", 1, 2, 3, 0, 0, 0, 1, 1, 1, 1)
    out += s(animation)
    if animation:
        out += struct.pack("<IIB", 5, 20, 1)
    out += s(attach)
    if attach.strip(b"/\\"):
        out += s(node) + struct.pack("<I", flags)
    for i in range(PARAMS):
        block = params.get(i)
        out += b"\x01" + block if block is not None else b"\x00"
    return out


def embedded(template, inner, children=True):
    out = b"\x01e" + s(template) + struct.pack("<I", len(inner)) + inner
    return out + (b"\x00\x00" if children else b"")


def record(mode, data, size=None):
    size = len(data) if size is None else size
    return bytes([mode]) + struct.pack("<H", size) + data


def main():
    os.makedirs(OUT, exist_ok=True)
    leaf = s(b"leaf") + struct.pack("<10f", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1) + s(b"") + s(b"")
    nested = body(b"inner", {3: b"\x01" + struct.pack("<f", 2.5)})
    params = {
        0: b"\x05" + bytes([1, 2, 3, 0xFF, 0x80]),
        1: b"\x42" + s(b"a") + struct.pack("<h", -2) + s(b"b") + struct.pack("<h", 300),
        3: b"\x01" + struct.pack("<f", 0.5),
        4: b"\x01" + struct.pack("<d", 1e300),
        6: b"\x01" + struct.pack("<I", 7) + s(b"seven"),
        7: b"\x01" + s(b"/scene/folder/ring"),
        8: b"\x01" + s(b"print('hi')"),
        9: b"\x03" + embedded(b"leaf", leaf) + embedded(b"all", nested) + b"\x00",
        11: b"\x02" + bytes([6]) + struct.pack("<6f", 1, 2, 3, 4, 5, 6) + bytes([2]) + struct.pack("<2f", 7, 8),
        12: b"\x01" + s(b"a\\b") + struct.pack("<I", 9),
        14: b"\x01" + s(b"text"),
        17: b"\x41" + s(b"x") + embedded(b"nowhere", b"12345"),
    }
    entity_body = body(b"Ring", params, animation=b"run", attach=b"base/arm", node=b"hand", flags=35)
    seeds = {
        "entity_body": record(0, entity_body),
        "record_body": record(1, body(b"Plain", params, animation=b"- None -")),
        "short_body": record(0, entity_body, size=40),
        "long_body": record(1, body(b"Pad", {}) + b"\x00" * 16, size=2000),
        "block_named": bytes([2, 3, 0]) + b"\x45" + b"".join(s(b"v%d" % i) + struct.pack("<f", i) for i in range(5)),
        "block_wide": bytes([2, 2, 0]) + b"\x80" + struct.pack("<H", 256) + b"".join(struct.pack("<i", i) for i in range(256)),
        "block_entities": bytes([2, 9, 1]) + b"\x04" + embedded(b"leaf", leaf) + b"\x00" + b"\x01f" + embedded(b"all", nested),
        "block_floats": bytes([2, 11, 0]) + b"\x01" + bytes([9]) + struct.pack("<9f", *range(9)),
        "state_rest": bytes([3, 0, 0]) + struct.pack("<IB", 28, 0),
        "state_attached": bytes([3, 0, 0]) + struct.pack("<IB", 31, 4 | 8 | 16 | 32) + struct.pack("<3f4f3f", 1, 0, 0, 0, 0, 0.7071068, 0.7071068, 2, 2, 2)
        + s(b"base") + struct.pack("<I", 35) + s(b"hand") + struct.pack("<13f", *range(13)),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
