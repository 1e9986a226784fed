#!/usr/bin/env python3
"""Writes the seed corpora of the collision_mesh_reader and collision_def_reader fuzz targets:
small collision mesh files and collision definition texts made here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    return struct.pack("<H", len(s)) + s


def mesh(vertices, materials, triangles, extra=0, version=100):
    out = struct.pack("<II", version, len(vertices))
    for v in vertices:
        out += struct.pack("<3f", *v)
    out += struct.pack("<B", len(materials))
    for name, _ in materials:
        out += text(name)
    for _, ident in materials:
        out += struct.pack("<I", ident)
    out += struct.pack("<I", len(triangles))
    for a, b, c, m in triangles:
        out += struct.pack("<3HB", a, b, c, m)
    out += struct.pack("<I", extra) + bytes(range(12 * extra))
    return out


SQUARE = [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]
MESHES = {
    "square_plain": mesh(SQUARE, [], [(0, 2, 1, 0), (0, 3, 2, 0)]),
    "square_materials": mesh(SQUARE, [(b"grass", 10), (b"rock", 20)], [(0, 2, 1, 1), (0, 3, 2, 0)], extra=1),
    "tetrahedron": mesh([(0, 0, 0), (2, 0, 0), (0, 3, 0), (-1, 0, 4)], [(b"a", 1), (b"b", 2), (b"c", 3)],
                        [(0, 1, 2, 2), (0, 2, 3, 0), (0, 3, 1, 1), (1, 3, 2, 1)], extra=2),
    "no_triangles": mesh(SQUARE, [], []),
    "vertex_nan": mesh([(0, 0, 0), (1, float("nan"), 0), (0, 0, 1)], [], [(0, 1, 2, 0)]),
    "vertex_inf": mesh([(0, 0, 0), (1, 0, 0), (0, 0, float("-inf"))], [(b"a", 1)], [(0, 1, 2, 0)]),
    "zero_area": mesh([(0, 0, 0), (1, 1, 1), (2, 2, 2), (0, 0, 1)], [],
                      [(0, 0, 0, 0)] * 40 + [(0, 1, 2, 0)] * 40 + [(0, 1, 3, 0)]),
    "wrong_version": mesh(SQUARE, [], [(0, 1, 2, 0)], version=101),
}

DEFS = {
    "empty": b"<def/>",
    "sphere": b'<def materialId="7"><shape type="sphere" name="ball" radius="2" position="1 0 0" scale="1 1 1"/></def>',
    "primitives": b'<def><shape type="box" width="1" length="2" height="3" rotation="0 0 0.7071068 0.7071068"/>'
                  b'<shape type="capsule" radius="0.5" height="1" position="0 1 0"/>'
                  b'<shape type="cylinder" radius="1" height="2" scale="2 1 1"/></def>',
    "hull": b'<def><shape type="convex hull"><vertices count="4">0 0 0 1 0 0 0 1 0 0 0 1</vertices></shape></def>',
    "mesh": b'<def><shape type="mesh" name="ground"><vertices count="4">0 0 0 1 0 0 1 0 1 0 0 1</vertices>'
            b'<indices count="6">0 2 1 0 3 2</indices><materials count="2">5 6</materials>'
            b'<material_idxs count="2">1 0</material_idxs></shape></def>',
    "hull_not_finite": b'<def><shape type="convex hull"><vertices count="4">0 0 0 1 0 0 0 1 0 0 9e99 1</vertices>'
                       b'</shape></def>',
    "hull_flat": b'<def><shape type="convex hull"><vertices count="4">0 0 0 1 0 0 0 1 0 0 999 0</vertices>'
                 b'</shape></def>',
    "mesh_file": b'<def><shape type="mesh" file="ground.col"/><thing type="box" width="1"/></def>',
    # Numbers that are not finite (1e39 is beyond the float range) in each kind of field.
    "not_finite": b'<def><shape type="sphere" radius="inf"/><shape type="box" width="1" length="nan" height="1"/>'
                  b'<shape type="capsule" radius="1" height="1e39" position="0 -inf 0"/>'
                  b'<shape type="cylinder" radius="1" height="1" rotation="0 0 nan 1" scale="1 INF 1"/></def>',
    "mesh_not_finite": b'<def><shape type="mesh"><vertices count="3">0 0 0 1 nan 0 0 0 -1e39</vertices>'
                       b'<indices count="3">0 1 2</indices></shape></def>',
    # Lists that each fit in the file but not all together, and many small ones that do.
    "many_hulls": b"<def>" + b'<shape type="convex hull"><vertices count="500"/></shape>' * 60 + b"</def>",
    "many_mesh_lists": b"<def>" + b'<shape type="mesh"><vertices count="300"/><indices count="1000"/>'
                       b'<materials count="1000"/><material_idxs count="1000"/></shape>' * 20 + b"</def>",
    "many_lists_fit": b"<def>" + b'<shape type="mesh"><vertices count="3">0 0 0 1 0 0 0 0 1</vertices>'
                      b'<indices count="6">0 1 2 0 0 0</indices></shape>' * 20 + b"</def>",
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


write("collision_mesh_reader", MESHES)
write("collision_def_reader", DEFS)
