#!/usr/bin/env python3
"""Writes the seed corpus of the widget_files fuzz target. Byte 0 of a seed picks the reading: even
the widget file (LoadWidgets), odd a file loaded by path and every root found (LoadFile,
FindWidget). Seeds: containers with properties and children, references (to themselves, missing,
between roots), a pre-rendered image, unknown nodes, nesting past the depth limit, a cut file."""
import os
import struct

from make_wick_seeds import enum, node, numbers, props, text, txt

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "widget_files")


def widget_file(roots):
    return struct.pack("<II", 0x4B434957, 1) + text("widgets") + struct.pack("<H", len(roots)) + b"".join(roots)


def main():
    os.makedirs(OUT, exist_ok=True)
    screen = node("VerticalContainer", "screen",
                  props(numbers("Size", 100, 50), numbers("Spacing", 2), enum("MarginsUnitType", 1, "Percents"),
                        numbers("Margins", 10, 10, 5, 5), numbers("StretchFactor", 1)),
                  [node("Label", "title"), node("Bogus", "unknown"), node("Button", "ok", props(numbers("Visible", 0))),
                   node("Reference", "again", props(txt("ReferencePath", "f/screen"))),
                   node("Reference", "other", props(txt("ReferencePath", "f/list"))),
                   node("Reference", "gone", props(txt("ReferencePath", "f/none"))),
                   node("PreRenderReference", "icon", props(txt("FrameName", "boot"), numbers("KeepAspectRatio", 1)))])
    lst = node("ScrollContainer", "list", props(numbers("ClipRender", 1)),
               [node("StackContainer", "row%d" % i, children=[node("Label", "l")]) for i in range(3)] +
               [node("Reference", "back", props(txt("ReferencePath", "f/screen")))])
    deep = node("Label", "bottom")
    for i in range(80):
        deep = node("StackContainer", "s%d" % i, children=[deep])
    seeds = {
        "file_screen": widget_file([screen, lst]),
        "widgets_screen": widget_file([screen, lst]),
        "file_deep": widget_file([deep, node("Label", "after")]),
        "file_cut": widget_file([screen, lst])[:150],
        "file_bad_size": widget_file([node("Bogus", "x", size=0xFFFFFF), screen]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([0 if name.startswith("widgets") else 1]) + data)


if __name__ == "__main__":
    main()
