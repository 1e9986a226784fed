#!/usr/bin/env python3
"""Writes the seed corpus of the state_sets_reader fuzz target: small animation state-set files
made here (the payload packed as one LZ4 block of literals only)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    return struct.pack("<H", len(s)) + s


def lz4_literals(payload):
    """One LZ4 block holding the payload as a single run of literals."""
    n = len(payload)
    out = bytearray([min(n, 15) << 4])
    if n >= 15:
        rest = n - 15
        while rest >= 255:
            out.append(255)
            rest -= 255
        out.append(rest)
    return bytes(out) + payload


def pack(payload):
    block = lz4_literals(payload)
    return struct.pack("<II", len(block), len(payload)) + block


def params16(pairs):
    return struct.pack("<H", len(pairs)) + b"".join(text(n) + struct.pack("<H", v) for n, v in pairs)


def indices(values):
    return struct.pack("<H", len(values)) + b"".join(struct.pack("<H", v) for v in values)


def entry(elements, byte2=7):
    out = struct.pack("<HBHHH", 1, 2, 3, 4, len(elements))
    if len(elements) >= 2:
        out += struct.pack("<B", byte2)
    return out + b"".join(struct.pack("<BBI", a, b, v) for a, b, v in elements)


def branching(name, branches, params, idx):
    out = text(name) + struct.pack("<IB", 5, 1) + struct.pack("<H", len(branches))
    for target, value, pairs in branches:
        out += text(target) + struct.pack("<II", value, len(pairs))
        out += b"".join(text(n) + struct.pack("<H", v) for n, v in pairs)
    return out + params16(params) + indices(idx)


def playing(name, params, idx, clips, tags):
    out = text(name) + struct.pack("<IB", 9, 0) + params16(params) + indices(idx) + struct.pack("<H", len(clips))
    for animation, tracks in clips:
        out += text(animation) + struct.pack("<6HBB", 1, 10, 20, 0, 12, 4, 2, 1) + struct.pack("<H", len(tracks))
        for kind, data, windows in tracks:
            out += struct.pack("<BB", kind, len(data)) + data + struct.pack("<H", len(windows))
            out += b"".join(struct.pack("<II", s, l) + text(n) for s, l, n in windows)
    return out + struct.pack("<H", len(tags)) + b"".join(text(t) for t in tags)


def set_record(name, entries, states):
    return text(name) + struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<H", len(states)) + b"".join(states)


MALE = set_record(
    b"character_male",
    [entry([]), entry([(9, 10, 11)]), entry([(1, 2, 3), (4, 5, 6)])],
    [
        branching(b"run", [(b"idle", 7, [(b"Weight", 3)]), (b"nowhere", 8, [])], [(b"StateType", 2)], [2, 0]),
        playing(b"idle", [(b"AnimSpeed", 120)], [1],
                [(b"idle_anim", [(3, b"\x00", [(5, 10, b"keyInput"), (8, 0, b"execute")]),
                                 (8, b"ab", [(20, 2, b"Footstep,NoStop")])])],
                [b"loop"]),
    ],
)
EMPTY_SET = set_record(b"buddy", [], [])

SEEDS = {
    "male": pack(struct.pack("<H", 1) + MALE),
    "two_sets": pack(struct.pack("<H", 2) + MALE + EMPTY_SET),
    "no_sets": pack(struct.pack("<H", 0)),
    "truncated": pack(struct.pack("<H", 1) + MALE[: len(MALE) // 2]),
    "many_sets": pack(struct.pack("<HH", 0xFFFF, 0)),
}


def main():
    path = os.path.join(HERE, "corpus", "state_sets_reader")
    os.makedirs(path, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
