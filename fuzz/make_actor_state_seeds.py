#!/usr/bin/env python3
"""Writes the seed corpus of the actor_states fuzz target: state-set files whose transitions,
random choices, input windows and sound markers the actor animator follows."""
import os
import struct

from make_state_set_seeds import branching, pack, playing, set_record, text

HERE = os.path.dirname(os.path.abspath(__file__))
UNSET = 0xFFFF


def transition(target, conditions=(), trigger=UNSET, all_flag=1):
    out = struct.pack("<HBHHH", trigger, 0, UNSET, target, len(conditions))
    if len(conditions) >= 2:
        out += struct.pack("<B", all_flag)
    return out + b"".join(struct.pack("<BBI", v, c, value) for v, c, value in conditions)


FLOAT_ZERO = struct.unpack("<I", struct.pack("<f", 0.0))[0]

HERO = set_record(
    b"hero",
    [
        transition(2, [(1, 1, 2)]),                     # run -> jump on variable 1 > 2
        transition(3),                                   # plain: jump -> land
        transition(0, [(0, 0, FLOAT_ZERO)]),             # cycle: land -> idle
        transition(3, [(0, 0, FLOAT_ZERO)]),             # cycle: idle -> land
        transition(4, [(1, 0, 3), (0, 3, 7)], all_flag=0),
        transition(60000),                               # a target past the states
    ],
    [
        playing(b"idle", [(b"StateLabel", 1)], [3], [(b"idle.anim", [(8, b"", [(0, 0, b"none")])])], []),
        playing(b"run", [(b"StateLabel", 2), (b"AnimSpeed", 150)], [0, 5],
                [(b"run.anim", [(3, b"\x00", [(10, 5, b"keyInput")]), (3, b"\x07", [])])], []),
        playing(b"jump", [(b"StateLabel", 3)], [1],
                [(b"jump.anim", [(8, b"", [(0, 0, b"hop,x, NoStop"), (12, 0, b"land|x")])])], []),
        playing(b"land", [(b"StateLabel", 4)], [2, 4], [(b"land.anim", [])], []),
        branching(b"pick", [(b"jump", 1, []), (b"land", 3, []), (b"nowhere", 2, [])], [(b"StateLabel", 5)], [1]),
        branching(b"loop", [(b"pick", 1, []), (b"loop", 1, [])], [(b"StateLabel", 6)], []),
        playing(b"noclip", [(b"StateLabel", 7)], [], [], []),
    ],
)

SEEDS = {
    "hero": pack(struct.pack("<H", 1) + HERO),
    "hero_twice": pack(struct.pack("<H", 2) + HERO + set_record(b"empty", [], [])),
}


def main():
    path = os.path.join(HERE, "corpus", "actor_states")
    os.makedirs(path, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
