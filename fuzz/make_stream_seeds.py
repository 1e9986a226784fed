#!/usr/bin/env python3
"""Writes the seed corpora of the stream fuzz targets (zip directory, inflating stream, pack file,
redundant save file). Run from the fuzz folder; the files it writes are kept in the repository."""
import io
import os
import struct
import zipfile
import zlib


def put(name, label, data):
    folder = os.path.join("corpus", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, label), "wb") as f:
        f.write(data)


def zips():
    for label, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", method) as z:
            z.writestr(zipfile.ZipInfo("data/"), b"")
            z.writestr("data/a.txt", b"hello " * 40)
            z.writestr("data/b.xml", b"<b>" + bytes(range(200)) + b"</b>")
            z.writestr("top.bin", b"")
        put("zip_directory", label, buf.getvalue())


def raw_deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def inflating():
    for label, data in (("text", b"the quick brown fox " * 300), ("bytes", bytes(i * 7 % 251 for i in range(3000))),
                        ("empty", b"")):
        put("zip_stream", label, struct.pack("<I", len(data)) + raw_deflate(data))


def packs():
    files = [("a.xml", b"<a/>"), ("b.json", b"{}"), ("c", b"ccc"), ("zero.xml", b"")]
    head = 8 + sum(10 + len(n) for n, _ in files)
    index = struct.pack("<II", len(files), 0)
    data = b""
    for name, content in files:
        index += struct.pack("<IIH", head + len(data), len(content), len(name)) + name.encode()
        data += content
    put("pack_reader", "sample", index + data)


def crc_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = 0xEDB88320 ^ (c >> 1) if c & 1 else c >> 1
        table.append(c)
    return table


def redundant():
    table = crc_table()
    header_marker = struct.pack("<44I", *table[112:156])
    data_marker = struct.pack("<36I", *table[212:248])
    data = b"saved game state " * 3
    header = header_marker + struct.pack("<II", zlib.crc32(data), len(data))
    block = data_marker + data
    copies = 2
    out = header * 2 + (block + header * 2) * (copies - 1) + header * 5 + block
    put("redundant_reader", "two_copies", out)
    put("redundant_reader", "plain", b"plain data without markers")


zips()
inflating()
packs()
redundant()
