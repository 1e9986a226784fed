#!/usr/bin/env python3
"""Writes zip archives with Python's own zipfile module, so that the engine's zip reader is tested
against archives made by an outside tool, not only by the project's builder.

make_tool_zips.py <output folder>

Every file's content is ToolBytes(n, seed) of the C++ tests: byte i is (i * 31 + i // 7 + seed) % 256.
"""
import io
import os
import sys
import zipfile


def tool_bytes(n, seed):
    return bytes((i * 31 + i // 7 + seed) % 256 for i in range(n))


class Unseekable(io.RawIOBase):
    """An output zipfile cannot seek back in, so it writes data descriptors (flag bit 3)."""

    def __init__(self, path):
        self.out = open(path, "wb")

    def writable(self):
        return True

    def write(self, data):
        return self.out.write(data)

    def close(self):
        self.out.close()
        super().close()


def fill(archive, method):
    archive.writestr(zipfile.ZipInfo("data/"), b"")
    archive.writestr(zipfile.ZipInfo("data/sub/"), b"")
    for name, size, seed in (("data/small.bin", 100, 1), ("data/big.bin", 70001, 2), ("data/empty.bin", 0, 3),
                             ("data/sub/deep.txt", 5000, 4), ("top.txt", 1234, 5)):
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
        info.compress_type = method
        archive.writestr(info, tool_bytes(size, seed))


def fill_unlisted_folders(archive):
    """Files only, no folder entries, as wheels and jars are written; two names use Windows
    separators."""
    for name, size, seed, method in (("pkg/module.py", 300, 6, zipfile.ZIP_DEFLATED),
                                     ("pkg/data/table.bin", 2000, 7, zipfile.ZIP_STORED),
                                     ("pkg-1.0.dist-info/RECORD", 120, 8, zipfile.ZIP_DEFLATED),
                                     ("textures\\foo.png", 64, 9, zipfile.ZIP_STORED),
                                     ("Textures\\Sub\\Bar.PNG", 65, 10, zipfile.ZIP_DEFLATED)):
        info = zipfile.ZipInfo(name, date_time=(2021, 5, 6, 7, 8, 10))
        info.compress_type = method
        archive.writestr(info, tool_bytes(size, seed))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for method, label in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
        with zipfile.ZipFile(os.path.join(out, "tool_%s.zip" % label), "w") as archive:
            fill(archive, method)
        stream = Unseekable(os.path.join(out, "tool_%s_descriptor.zip" % label))
        with zipfile.ZipFile(stream, "w") as archive:
            fill(archive, method)
        stream.close()
    with zipfile.ZipFile(os.path.join(out, "tool_unlisted_folders.zip"), "w") as archive:
        fill_unlisted_folders(archive)


if __name__ == "__main__":
    main()
