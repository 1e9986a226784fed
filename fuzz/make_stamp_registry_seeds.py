#!/usr/bin/env python3
"""Writes the seed corpus of the stamp_registry_reader fuzz target: small ".rrg" stamp registries
made here (entry count, then per entry a CRC-32 stamp and a name)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def registry(entries, count=None):
    out = struct.pack("<I", len(entries) if count is None else count)
    for name, content in entries:
        out += struct.pack("<I", zlib.crc32(content) & 0xFFFFFFFF) + struct.pack("<H", len(name)) + name
    return out


SEEDS = {
    "empty": registry([]),
    "two": registry([(b"car_opt.kob", b"car"), (b"tree_opt.kob", b"tree")]),
    "plain_names": registry([(b"car.kob", b"prepared car"), (b"tree.kob", b"")]),
    "count_too_large": registry([(b"a_opt.kob", b"a")], count=1000),
    "short": registry([(b"a_opt.kob", b"a")])[:9],
}


def main():
    path = os.path.join(HERE, "corpus", "stamp_registry_reader")
    os.makedirs(path, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
