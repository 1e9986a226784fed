#!/usr/bin/env python3
"""Writes the seed corpus of the descriptor sheet's fuzz target: small "Pelpack1" pack data files
with a schema of every field kind (links, array links, an enumeration, set members, compact numbers
of every form), items out of order with parents, and name tables. The name hashes are any sorted
pairs (lookups are not what the seeds exercise). Run from the fuzz folder; the files it writes are
kept in the repository."""
import os
import struct


def put(label, data):
    folder = os.path.join("corpus", "pell_descriptor_sheet")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, label), "wb") as f:
        f.write(data)


def varint(v):
    groups = []
    while True:
        groups.insert(0, v & 0x7F)
        v >>= 7
        if v == 0:
            break
    return bytes([g | 0x80 for g in groups[:-1]] + [groups[-1]])


def text(s):
    return s.encode() + b"\0"


def pack(types, items, tables):
    names = b""
    keys = b""
    for name, entries in tables:
        names += text(name) + struct.pack("<III", len(entries), 1, 2)
        pairs = sorted((i * 7919, i * 104729) for i in range(len(entries)))
        keys += b"".join(struct.pack("<II", a, b) for a, b in pairs)
        keys += b"".join(struct.pack("<i", uid) for _, uid in entries)
    schema = b""
    total = 0
    for name, fields in types:
        schema += text(name) + struct.pack("<I", len(fields))
        for fname, kind, kname, extra in fields:
            schema += text(fname) + struct.pack("<I", kind) + text(kname) + struct.pack("<I", len(extra)) + extra
        total += len(fields)
    block = b""
    for uid, parent, t, present in items:
        count = len(types[t][1])
        bitmap = bytearray((count + 7) // 8)
        values = b""
        for index, value in sorted(present):
            bitmap[index // 8] |= 1 << (index % 8)
            values += value
        block += struct.pack("<ii", uid, parent) + varint(t) + bytes(bitmap) + values
    uids = sorted(item[0] for item in items)
    index = b"".join(struct.pack("<i", u) for u in uids) + bytes(4 * len(uids))
    names_at = 128 + 128
    keys_at = names_at + len(names)
    index_at = keys_at + len(keys)
    schema_at = index_at + len(index)
    items_at = schema_at + len(schema)
    head = b"Pelpack1" + struct.pack("<I", 1) + bytes(52) + struct.pack("<IIII", 128, 160, 192, 224) + bytes(48)
    sections = struct.pack("<IIIIII", len(names), len(keys), len(tables), 0, names_at, keys_at) + bytes(8)
    sections += struct.pack("<IIIII", len(uids), 0, 0, 0, index_at) + bytes(12)
    sections += struct.pack("<IIIII", len(schema), len(types), total, 0, schema_at) + bytes(12)
    sections += struct.pack("<IIIII", len(block), len(items), 0, 0, items_at) + bytes(12)
    return head + sections + names + keys + index + schema + block


enum = struct.pack("<I", 3) + b"no\0yes\0maybe\0"
sound = ("sound", [("label", 12, "string", b""), ("gain", 14, "num", b""), ("mode", 2, "enum", enum),
                   ("target", 8, "link", b""), ("friends", 9, "array link", b""), ("blob", 16, "blob", b""),
                   ("shorts", 7, "shorts", b""), ("#custom", 12, "string", b""), ("volume", 15, "nums", b"")])
wave = ("wave", [("label", 12, "string", b""), ("loop", 2, "enum", enum)])
sset = ("set", [("set_members", 9, "array link", b""), ("label", 12, "string", b"")])
items = [
    (30, 10, 0, [(0, text("boom")), (1, b"\x85\x01"), (2, varint(1)), (3, struct.pack("<i", 20)),
                 (4, varint(2) + struct.pack("<ii", 10, 99)), (5, struct.pack("<I", 3) + b"abc"),
                 (6, varint(2) + b"\1\0\2\0"), (7, text("x")),
                 (8, varint(3) + b"\x20" + struct.pack("<f", 2.5) + b"\x60" + struct.pack("<d", -1.5) + b"\x45")]),
    (10, -1, 0, [(2, varint(2))]),
    (20, 30, 1, [(0, text("w")), (1, varint(0))]),
    (40, -1, 2, [(0, varint(2) + struct.pack("<ii", 30, 20)), (1, text("s"))]),
]
put("sounds", pack([sound, wave, sset], items, [("sounds", [("boom", 30), ("hiss", 10)]), ("waves", [("w", 20)])]))
put("empty", pack([], [], []))
put("wide", pack([("wide", [("f%d" % i, 1, "flag", b"") for i in range(9)] + [("label", 12, "string", b"")])],
                 [(5, -1, 0, [(0, b""), (8, b""), (9, text("end"))])], []))
