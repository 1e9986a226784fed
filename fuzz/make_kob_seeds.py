#!/usr/bin/env python3
"""Writes the seed corpus of the kob_scene fuzz target: small scene files whose root node is named
"<root>", with mesh nodes (plain, quantised, packed, skinned, several levels), cameras and pairs.
The record helpers are those of make_model_seeds.py (importing it rewrites its own seeds, unchanged)."""
import os
import struct

import make_model_seeds as m

HERE = os.path.dirname(os.path.abspath(__file__))


def scene(sub_args=({},), levels=(0,), cameras=0, pairs=True, parents=(-1, 0, 0)):
    names = ["<root>", "body", "arm"]
    nodes = [m.node(n, p, 1 if n == "body" else 0, [("k", "v")]) for n, p in zip(names, parents)]
    return m.model(sub_args, cameras=cameras, lod=len(levels), pairs=pairs, levels=levels, nodes=nodes)


SCENES = {
    "plain": scene(),
    "levels": scene(({"mask": 1 | 2 | 64 | 128},), levels=(0, 1, 2)),
    "quantised": scene(({"fmt": 1},), cameras=1),
    "packed": scene(({"packed": True, "mask": 3},)),
    "skinned": scene(({"skinned": True, "bones": 2, "mask": 3},)),
    "cycle": scene(parents=(-1, 2, 1), pairs=False),
}

folder = os.path.join(HERE, "corpus", "kob_scene")
os.makedirs(folder, exist_ok=True)
for name, data in SCENES.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
