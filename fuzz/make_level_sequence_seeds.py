#!/usr/bin/env python3
"""Writes the seed corpora of the level-sequence fuzz targets: GraphML documents of the graph
editor's dialect (graphml_converter) and ".bgraphml" record files (bgraphml_reader), made here."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


# Sequence trees in their stream form.
def name(n):
    return u32(0) + text(n)


def func(*parts):
    return u32(1) + u32(len(parts)) + b"".join(text(p) for p in parts)


def group(mode, count, *children):
    return u32(3) + u32(mode) + u32(count) + u32(len(children)) + b"".join(children)


def entry(i, label):
    return u32(0) + text(i) + text(label)


def junction(i):
    return u32(1) + text(i)


def content(i, tree):
    return u32(2) + text(i) + tree


def call(i, label):
    return u32(3) + text(i) + text(label)


def cond(src, dst, *items):
    return u32(4) + text("e") + u32(len(items)) + b"".join(text(x) for x in items) + text(src) + text(dst)


def labelled(src, dst, label):
    return u32(5) + text("e") + text(label) + text(src) + text(dst)


def plain(src, dst):
    return u32(6) + text("e") + text(src) + text(dst)


BGRAPHML = {
    "walk": entry("s", "Main") + content("a", group(1, 2, name("a"), name("b"))) + content(
        "r", group(2, 0, name("x"), group(3, 0, name("y"), name("z")))) + plain("s", "a") + plain("a", "r") + plain(
            "r", "s"),
    "conditions": entry("s", "Main") + junction("j") + content("p", group(1, 1, name("p"))) + content(
        "q", group(1, 1, name("q"), func("Loop", "0"))) + plain("s", "j") + cond("j", "p", "Probability", "50") + cond(
            "j", "q", "IsCharacter", "3") + labelled("j", "p", "Door") + plain("j", "q"),
    "calls": entry("s", "Main") + call("c", "Sub") + content("after", group(1, 1, name("after"))) + entry(
        "t", "Sub") + content("in", group(1, 1, name("in"))) + plain("s", "c") + plain("c", "after") + plain("t", "in"),
    "junction_cycle": entry("s", "Main") + junction("j1") + junction("j2") + plain("s", "j1") + plain("j1", "j2") + plain(
        "j2", "j1"),
    "no_names": entry("s", "Main") + content("f", group(2, 0, func("Tick", "1"))) + plain("s", "f"),
    "unknown_code": u32(99) + junction("j") + u32(7) + entry("s", "Main") + plain("s", "j"),
    "duplicates": junction("n") + content("n", group(1, 1, name("a"))) + plain("zz", "n"),
    "negative_count": entry("s", "Main") + u32(4) + text("e") + u32(-1) + junction("j"),
    "oversized_count": entry("s", "Main") + u32(4) + text("e") + u32(0x7FFFFFFF) + text("x"),
    "truncated": entry("s", "Main") + content("a", group(1, 3, name("a")))[:-3],
}


def node(i, shape, label, extra=""):
    data = ""
    if label is not None:
        data += '<data key="d5">%s</data>' % label
    if shape:
        data += '<data key="d6"><y:ShapeNode><y:Shape type="%s"/></y:ShapeNode></data>' % shape
    return '<node id="%s"%s>%s</node>\n' % (i, extra, data)


def edge(i, src, dst, label="", sa="none", ta="standard", key="d10"):
    lab = "<y:EdgeLabel>%s</y:EdgeLabel>" % label if label else ""
    return ('<edge id="%s" source="%s" target="%s"><data key="d9"/><data key="%s"><y:PolyLineEdge>'
            '<y:Arrows source="%s" target="%s"/>%s</y:PolyLineEdge></data></edge>\n') % (i, src, dst, key, sa, ta, lab)


def graphml(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<graphml xmlns="http://graphml.graphdrawing.org/xmlns" '
            'xmlns:y="http://www.yworks.com/xml/graphml">\n<key for="node" id="d5"/><key for="node" id="d6"/>'
            '<key for="edge" id="d9"/><key for="edge" id="d10"/>\n<graph edgedefault="directed" id="G">\n' + body +
            "</graph>\n</graphml>\n").encode()


GRAPHML = {
    "shapes": graphml(
        node("n0", "ellipse", "Main") + node("n1", "diamond", None) + node("n2", "rectangle", "[a, b , c]/2") +
        node("n3", "octagon", "Sub") + node("n4", "ellipse", "") + node("n5", None, "[a,[b,c]/R]/*") +
        node("n6", "rectangle", "a,b") + node("n7", "rectangle", "[a]/0")),
    "edges": graphml(
        node("n0", "ellipse", "Main") + node("n1", "rectangle", "[x]/1") + edge("e0", "n0", "n1") +
        edge("e1", "n0", "n1", "Probability{50}", ta="crows_foot_one_mandatory") +
        edge("e2", "n0", "n1", "Door", sa="concave") + edge("e3", "n0", "n1", "x", "crows_foot_optional", "concave") +
        edge("e4", "n0", "n1", "Probability{1}", ta="crows_foot_one_mandatory", key="d9")),
    "group": graphml(
        '<node id="g" yfiles.foldertype="group"><data key="d6"><y:ProxyAutoBoundsNode/></data>'
        '<graph edgedefault="directed" id="g:">\n' + node("g::n0", "diamond", None) +
        node("g::n1", "rectangle", "[a]/1") + edge("e0", "g::n0", "g::n1") + "</graph></node>\n" +
        node("n2", "rectangle", "[b]/1") + edge("e1", "g::n1", "n2")),
    "labels": graphml(
        node("n0", "rectangle", "[Boss{3,[a]/2},BonusItemSpawnTime{10,20},x]/5") +
        node("n1", "rectangle", "[[[[a]/1]/2]/R]/*") + node("n2", "rectangle", "[a,,b]/1") +
        node("n3", "rectangle", "<![CDATA[[c,d]/2]]>") + "<!-- comment --><other/>text\n"),
}

for target, seeds in (("bgraphml_reader", BGRAPHML), ("graphml_converter", GRAPHML)):
    out = os.path.join(HERE, "corpus", target)
    os.makedirs(out, exist_ok=True)
    for n, data in seeds.items():
        with open(os.path.join(out, n), "wb") as f:
            f.write(data)
