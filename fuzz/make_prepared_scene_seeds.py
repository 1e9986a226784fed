#!/usr/bin/env python3
"""Writes the seed corpus of the prepared_scene fuzz target: small Kob scene files whose node names
carry the game model loader's tags (copies, references, mirrors, axis masks), among them a plain
node that takes a copy of a mesh node with a child of the same name. The record helpers are those
of make_model_seeds.py (importing it rewrites its own seeds, unchanged)."""
import os

import make_model_seeds as m

HERE = os.path.dirname(os.path.abspath(__file__))


def scene(names_and_parents):
    """The mesh hangs on node 1; every node carries one pair."""
    nodes = [m.node(n, p, 1 if i == 1 else 0, [("k", "v")]) for i, (n, p) in enumerate(names_and_parents)]
    return m.model(lod=1, levels=(0,), nodes=nodes)


SCENES = {
    "fold": scene([("<root>", -1), ("body", 0), ("x", 1), ("a__R-body__", 0), ("x", 3), ("later__R-nothing__", 0)]),
    "copies": scene([("<root>", -1), ("hub__C__", 0), ("bolt", 1), ("wheel__A-XZ____R-hub____M-X__", 0), ("rim", 3)]),
    "ancestor": scene([("<root>", -1), ("top", 0), ("c1", 1), ("c2", 1), ("mid__R-top____R-top__", 1)]),
    "odd": scene([("<root>", -1), ("one__half", 0), ("a__R-hub-x__b", 0), ("u__Q-1____r-a____C____C__", 0)]),
}

folder = os.path.join(HERE, "corpus", "prepared_scene")
os.makedirs(folder, exist_ok=True)
for name, data in SCENES.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
