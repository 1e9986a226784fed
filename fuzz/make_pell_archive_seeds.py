#!/usr/bin/env python3
"""Writes the seed corpus of the audio engine's archive fuzz target: indexed ("Pelarch1") archives
with and without information, an indexed archive holding another, "ZET_" end-index archives, local
header walks (with sizes after the extra field) and a zip that Python's zipfile writes. Run from the
fuzz folder; the files it writes are kept in the repository."""
import io
import os
import struct
import zipfile


def put(label, data):
    folder = os.path.join("corpus", "pell_archives")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, label), "wb") as f:
        f.write(data)


def murmur2(name, seed):
    m = 0x5BD1E995
    data = bytes(c + 32 if 65 <= c <= 90 else c for c in name.encode())
    h = (seed ^ len(data)) & 0xFFFFFFFF
    i = 0
    while i + 4 <= len(data):
        k = struct.unpack_from("<I", data, i)[0]
        k = (k * m) & 0xFFFFFFFF
        k ^= k >> 24
        k = (k * m) & 0xFFFFFFFF
        h = ((h * m) & 0xFFFFFFFF) ^ k
        i += 4
    rest = len(data) - i
    if rest == 3:
        h ^= data[i + 2] << 16
    if rest >= 2:
        h ^= data[i + 1] << 8
    if rest >= 1:
        h ^= data[i]
        h = (h * m) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * m) & 0xFFFFFFFF
    h ^= h >> 15
    return h


def indexed(files, info=None, seeds=(0x1234567, 0x89ABCDE)):
    out = bytearray(128)
    out[0:8] = b"Pelarch1"
    offsets = []
    for _, data in files:
        offsets.append(len(out))
        out += data

    def table(full):
        rows = []
        for (path, data), offset in zip(files, offsets):
            key = path if full else path.replace("\\", "/").rsplit("/", 1)[-1]
            rows.append((murmur2(key, seeds[0]), murmur2(key, seeds[1]), len(data), offset))
        return b"".join(struct.pack("<IIII", *r) for r in sorted(rows))

    name_table = len(out)
    out += table(False)
    path_table = len(out)
    out += table(True)
    info_at = 0
    if info is not None:
        info_at = len(out)
        out += info[0].encode() + b"\0"
    struct.pack_into("<I", out, 16, len(files))
    struct.pack_into("<II", out, 24, name_table, path_table)
    struct.pack_into("<II", out, 44, *seeds)
    struct.pack_into("<I", out, 60, info_at)
    if info is not None:
        struct.pack_into("<iiI", out, 96, info[1], info[2], info[3])
    return bytes(out)


def end_index(files, method=0):
    data = b""
    index = struct.pack("<I", len(files))
    for name, content in files:
        index += struct.pack("<I", len(name)) + name.encode()
        index += struct.pack("<IHHIIH", len(data), 0, method, len(content), len(content), 0)
        data += content
    return data + index + b"ZET_" + struct.pack("<I", len(index) + 8)


def local_headers(files, sizes_after_extra=False, extra=b""):
    out = b""
    for name, content in files:
        flags = 8 if sizes_after_extra else 0
        size = 0 if sizes_after_extra else len(content)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0x6000, 0x5021, 0, size, size, len(name),
                           len(extra))
        out += name.encode() + extra
        if sizes_after_extra:
            out += struct.pack("<III", 0, len(content), len(content))
        out += content
    return out


def main():
    files = [("sounds/a.wav", b"RIFF" + bytes(range(40))), ("b.wav", b"wave b" * 5), ("x", b"")]
    put("indexed", indexed(files))
    put("indexed_info", indexed(files, ("patch", 3, -1, 3)))
    put("indexed_nested", indexed([("inner.pab", indexed(files))] + files[1:]))
    put("end_index", end_index(files))
    put("end_index_stored_and_deflated", end_index(files, 8))
    put("local_headers", local_headers(files))
    put("local_headers_sizes_after_extra", local_headers(files, True, b"ex"))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        z.writestr(zipfile.ZipInfo("data/"), b"")
        z.writestr("data/small.bin", bytes(range(100)))
        z.writestr("a.wav", b"zip a")
    put("python_zip", buf.getvalue())


if __name__ == "__main__":
    main()
