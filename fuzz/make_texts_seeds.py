#!/usr/bin/env python3
"""Writes the seed corpus of the texts_reader fuzz target: small ".texts" files made here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "texts_reader")


def texts(entries, gap=0, count=None):
    index = b""
    records = b""
    offsets = []
    for _, text in entries:
        offsets.append(len(records))
        records += struct.pack("<I", len(text)) + text
    base = 8 + sum(8 + len(k) for k, _ in entries) + gap
    for (key, _), off in zip(entries, offsets):
        index += struct.pack("<I", len(key)) + key + struct.pack("<I", off)
    n = len(entries) if count is None else count
    return struct.pack("<II", n, base) + index + b"\xee" * gap + records


SEEDS = {
    "plain": texts([(b"STR_HELLO", b"Hello"), (b"STR_BYE", b"Bye")]),
    "references": texts([(b"HELLO", b"Hello {{NAME}}!"), (b"NAME", b"World"), (b"AB", b"{{A}}{{B}}"),
                         (b"A", b"a"), (b"B", b"b{{NAME}}"), (b"OPEN", b"x{{NAME"), (b"END", b"end{{")]),
    "cycles": texts([(b"SELF", b"x{{SELF}}y"), (b"PING", b"p {{PONG}}"), (b"PONG", b"q {{PING}}")]),
    "duplicates": texts([(b"K", b"first"), (b"k", b"second"), (b"", b"empty key {{}}")], gap=5),
    "utf8": texts([(b"CAFE", "caf\u00e9 \u2013 \u65e5\u672c".encode()), (b"BAD", b"\xe2\x82")]),
    "bad_count": texts([(b"A", b"a")], count=1000),
    "chain": texts([(b"C%d" % i, b"<{{C%d}}>" % (i + 1)) for i in range(40)] + [(b"C40", b"end")]),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
