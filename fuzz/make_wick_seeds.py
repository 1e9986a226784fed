#!/usr/bin/env python3
"""Writes the seed corpus of the wick_sprites fuzz target. Byte 0 of a seed picks the reader: 0 a
run of properties (every value kind, long and unknown kinds), 1 a sprite file (banks with modules
of each nine-patch mode and tiling, movies with settings and layers with every kind of key group,
duplicates, unknown nodes and a cut record)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wick_sprites")


def name_hash(name):
    """The format's case-folded 32-bit name hash."""
    m = 0x5BD1E995
    b = name.encode()
    n = len(b)
    h = (n ^ 0xFF4F5) & 0xFFFFFFFF
    i = 0
    while n - i >= 4:
        k = (b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24) | 0x20202020
        k = (k * m) & 0xFFFFFFFF
        k ^= k >> 24
        k = (k * m) & 0xFFFFFFFF
        h = ((h * m) & 0xFFFFFFFF) ^ k
        i += 4
    r = n - i
    if r == 3:
        h ^= (b[i + 2] | 0x20) << 16
    if r >= 2:
        h ^= (b[i + 1] | 0x20) << 8
    if r >= 1:
        h ^= b[i] | 0x20
        h = (h * m) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * m) & 0xFFFFFFFF
    h ^= h >> 15
    return h


def text(t):
    t = t.encode()
    return struct.pack("<H", len(t)) + t


def prop(name, kind, values, count):
    return struct.pack("<IHH", name_hash(name), kind, count) + values


def numbers(name, *vs):
    return prop(name, 2, b"".join(struct.pack("<d", v) for v in vs), len(vs))


def enum(name, index, value):
    return prop(name, 4, struct.pack("<iI", index, name_hash(value)) + text(value), 1)


def path(name, p):
    return prop(name, 8, text(p), 1)


def words(name, *groups):
    return prop(name, 128, b"".join(bytes([len(g)]) + b"".join(struct.pack("<I", w) for w in g) for g in groups),
                len(groups))


def txt(name, t):
    return prop(name, 1024, text(t), 1)


def props(*ps):
    return struct.pack("<H", len(ps)) + b"".join(ps)


def node(type_name, name, properties=props(), children=(), size=None):
    rest = text(name) + b"\0" * 20 + properties + struct.pack("<H", len(children)) + b"".join(children)
    return struct.pack("<II", name_hash(type_name), len(rest) if size is None else size) + rest


def key_group(time, flags, interp=1):
    out = struct.pack("<IH", time, flags)
    if flags & 1:
        out += bytes([interp]) + struct.pack("<ff", 3, 4)
    if flags & 2:
        out += bytes([interp]) + struct.pack("<f", 0.5)
    if flags & 4:
        out += bytes([interp]) + struct.pack("<ff", 2, 2)
    if flags & 16:
        out += text("event") + text("arg")
    if flags & 8:
        out += text("sound") + struct.pack("<IIB", 1, 2, 3)
    if flags & 32:
        out += props(numbers("Color", 1, 0.5, 0.25, 1))
    return out


def layer(module, keys, area="CenterArea", type_name="MovieModule"):
    if type_name != "MovieModule":
        return b"\0" + struct.pack("<II", name_hash(type_name), 4) + b"abcd"
    rest = text("") + b"\0" * 20 + props(path("Module", module), numbers("Pivot", 1, 2), enum("PivotArea", 0, area))
    rest += struct.pack("<H", 0) + b"".join(keys) + struct.pack("<I", 0xFFFFFFFF)
    return b"\0" + struct.pack("<II", name_hash(type_name), len(rest)) + rest


def movie(name, layers, rectangle=None, settings_extra=()):
    settings = []
    if rectangle:
        settings.append(node("SpriteMovie", "s", props(numbers("EnableRectangle", 1), numbers("Rectangle", *rectangle))))
    settings += settings_extra
    rest = text(name) + struct.pack("<H", len(settings)) + b"".join(settings) + b"\0" * 13
    rest += struct.pack("<i", len(layers)) + b"".join(layers)
    return struct.pack("<II", name_hash("Movie"), len(rest)) + rest


def sprite_file(banks):
    return struct.pack("<II", 0x4B434957, 1) + text("sprites") + struct.pack("<H", len(banks)) + b"".join(banks)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    seeds["props_all_kinds"] = b"\0" + numbers("Size", 1, 2) + numbers("Many", 1, 2, 3, 4, 5, 6) + enum(
        "Mode", 1, "Classic") + path("Movie", "Sprites/hud/mov") + words("Flags", [1, 2, 3], [4]) + txt(
        "Text", "$STR_OK") + prop("Odd", 99, b"", 7)
    seeds["props_cut"] = b"\0" + numbers("Size", 1, 2, 3)[:-5]

    modules = [
        node("Module", "plain", props(numbers("Size", 16, 8), numbers("BakePosition", 0, 0))),
        node("Module", "classic", props(numbers("Size", 32, 32), enum("NinePatchMode", 1, "Classic"),
                                        numbers("NinePatchDef", 4, 4, 4, 4), enum("HStretch", 1, "Tile"))),
        node("Module", "caps", props(numbers("Size", 40, 20), enum("NinePatchMode", 2, "FixedHorizontalAspectRatio"),
                                     numbers("NinePatchDefFH", 10, 5), enum("VStretch", 1, "Tile"))),
        node("Module", "plain", props(numbers("Size", 99, 99))),  # a duplicate
        node("Gadget", "unknown", props(numbers("Size", 1, 1))),
    ]
    keys = [key_group(0, 1 | 2 | 4 | 32), key_group(100, 1 | 16 | 8, interp=0), key_group(70000, 4 | 32)]
    movies = [
        movie("mov_all", [layer("classic", keys), layer("caps", keys[:1], "TopLeftCorner"), layer("", [], type_name="Bone")]),
        movie("mov_rect", [layer("plain", keys[1:])], rectangle=(-10, -10, 10, 10),
              settings_extra=[node("Other", "o")]),
        movie("MOV_ALL", [layer("plain", [])]),  # a duplicate
        movie("mov_none", []),
    ]
    hud = node("SpriteBank", "hud", props(txt("Source", "textures/hud.png")), modules + movies)
    bare = node("SpriteBank", "bare", props(), [node("Module", "m", props(numbers("Size", 4, 4))),
                                                 movie("m", [layer("m", [key_group(5, 1)])])])
    seeds["sprites_full"] = b"\1" + sprite_file([hud, bare])
    seeds["sprites_substance"] = b"\1" + sprite_file([node("SpriteBank", "s", props(txt("Source", "a\\b\\s.sbsar")))])
    cut = node("SpriteBank", "cut", props(), [], size=5000)
    seeds["sprites_cut_record"] = b"\1" + sprite_file([bare, cut])
    seeds["sprites_truncated"] = b"\1" + sprite_file([hud])[:300]
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
