#!/usr/bin/env python3
"""Writes the seed corpus of the scene_files fuzz target: template libraries and scene files made
here. Byte 0 of an input is even for a library (byte 1 its folder mask) and odd for a scene file
read over the target's fixed library, whose templates are "lamp" (Power: float), "prefab",
"plain" (Power: float), "refused" and "holder" (Items: embedded entities, Targets: paths)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "scene_files")


def s(text):
    return struct.pack("<H", len(text)) + text


def body(name, params=(), attach=b"", node=b""):
    out = s(name) + struct.pack("<3f4f3f", 1, 2, 3, 0, 0, 0, 1, 1, 1, 1)
    out += s(b"")
    out += s(attach)
    if attach.strip(b"/\\"):
        out += s(node) + struct.pack("<I", 0)
    for block in params:
        out += b"\x01" + block if block is not None else b"\x00"
    return out


def power(value):
    return b"\x01" + struct.pack("<f", value)


def record(template, inner, children=b"\x00\x00"):
    return s(template) + struct.pack("<I", len(inner)) + inner + children


def children(*nodes):
    return struct.pack("<H", len(nodes)) + b"".join(nodes)


def child(template, inner, kids=b"\x00\x00"):
    return b"e" + record(template, inner, kids)


def folder(name, nodes, counts=None):
    """nodes: (type byte, payload) pairs; counts default to the nodes of each kind."""
    if counts is None:
        kinds = [n[0] for n in nodes]
        counts = [kinds.count(b"f"), sum(k not in (b"f", b"g", b"m", b"u") for k in kinds),
                  kinds.count(b"g"), kinds.count(b"m"), kinds.count(b"u")]
    out = s(name) + struct.pack("<6H", *counts, 0)
    for kind, payload in nodes:
        out += kind + payload
    return out


def group(name, paths):
    return s(name) + struct.pack("<I", len(paths)) + b"".join(s(p) for p in paths)


def table(name, rows, cols, cells):
    out = s(name) + struct.pack("<I", len(rows)) + b"".join(s(p) for p in rows)
    out += struct.pack("<I", len(cols)) + b"".join(s(p) for p in cols)
    return out + b"".join(struct.pack("<I", c) for c in cells)


def scene(name, root):
    return struct.pack("<I", 0) + s(name) + b"\x00" + root


def library(folders):
    out = struct.pack("<IH", 0, 3)
    out += struct.pack("<H", 2) + s(b"float") + b"\x03" + struct.pack("<H", 0)
    out += struct.pack("<H", 32) + s(b"entities") + b"\x00" + struct.pack("<H", 0)
    out += struct.pack("<H", 4) + s(b"mode") + b"\x00" + struct.pack("<H", 2) + s(b"on") + s(b"off")
    templates = [(b"lamp", [(b"Power", 0)]), (b"prefab", []), (b"plain", [(b"Power", 0)]),
                 (b"holder", [(b"Items", 1), (b"Mode", 2)])]
    out += struct.pack("<H", len(templates))
    for name, params in templates:
        out += s(name) + b"\x01" + struct.pack("<I", len(params))
        for pname, position in params:
            out += s(pname) + struct.pack("<I", position)
    out += struct.pack("<H", len(folders))
    for flags, rec in folders:
        out += struct.pack("<II", len(rec), flags) + rec
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    holder = body(b"H", [b"\x02" + b"\x01e" + record(b"lamp", body(b"e0", [power(1)]))
                         + b"\x01e" + record(b"plain", body(b"e1", [power(2)]), b""), None])
    prefab_kids = children(child(b"lamp", body(b"Lamp", [power(3)])),
                           child(b"prefab", body(b"Q"), children(child(b"lamp", body(b"Lamp", [power(4)])))),
                           b"g",
                           child(b"refused", body(b"R"), children(child(b"lamp", body(b"x")))),
                           child(b"plain", body(b"rec", [power(5)]), children(child(b"lamp", body(b"y")))))
    sub = folder(b"sub", [(b"e", record(b"lamp", body(b"a", [power(1)]))),
                          (b"e", record(b"lamp", body(b"b", [power(2)], attach=b"/level/sub/a")))])
    root = folder(b"root", [
        (b"f", sub),
        (b"e", record(b"prefab", body(b"P"), prefab_kids)),
        (b"e", record(b"holder", holder)),
        (b"e", record(b"nowhere", body(b"lost"), children(child(b"lamp", body(b"z"))))),
        (b"e", record(b"plain", body(b"plainOne", [power(6)]), children(b"q"))),
        (b"x", b""),
        (b"g", group(b"lights", [b"/level/sub/a", b"/level/P/Lamp", b"b", b"/lib/libLamp", b"H/Items/[0]"])),
        (b"u", table(b"grid", [b"/level/sub/a", b"/level/none"], [b"a", b"b", b"/level/P/Q"], range(6))),
    ])
    full = scene(b"level", root)
    seeds = {
        "scene_full": b"\x01\x00" + full,
        "scene_budget": b"\x01\x03" + full,
        "scene_short_counts": b"\x01\x01" + scene(b"level", folder(b"root", [(b"f", folder(b"a", []))], [2, 1, 0, 0, 0])
                                                  + b"e" + record(b"lamp", body(b"extra"))),
        "scene_cut": b"\x01\x02" + full[:len(full) * 2 // 3],
        "scene_lib_name": b"\x01\x00" + scene(b"lib", folder(b"root", [(b"e", record(b"lamp", body(b"libLamp", [power(9)])))])),
        "scene_long_path": b"\x01\x00" + scene(b"level", folder(b"root", [(b"g", group(b"g", [b"/level/" + b"n" * 2000]))])),
        "library_full": b"\x00\x05" + library([(1, full), (4, scene(b"other", sub)), (2, scene(b"skipped", sub))]),
        "library_mask0": b"\x00\x00" + library([(1, full)]),
        "library_bad_size": b"\x00\x01" + library([(1, full)])[:-5],
    }
    for name, data in seeds.items():
        assert len(data) <= 4096, name
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
