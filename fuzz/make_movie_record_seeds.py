#!/usr/bin/env python3
"""Writes the seed corpora of the movie_body, param_message and record_loader fuzz targets: movie
bodies, editor frame payloads and record database files made here (see each target's comment for
what byte 0 of an input means)."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def s(text):
    return struct.pack("<H", len(text)) + text


def u32(v):
    return struct.pack("<I", v)


# --- movies --------------------------------------------------------------------------------------

END = u32(0x80000000)


def key(time, position=None, rotation=None, scale=None, animation=None, script=None):
    flags = 0
    out = b""
    if position:
        flags |= 1
        out += bytes([position[0]]) + struct.pack("<3f", *position[1:])
    if rotation:
        flags |= 2
        out += bytes([rotation[0]]) + struct.pack("<4f", *rotation[1:])
    if scale:
        flags |= 4
        out += bytes([scale[0]]) + struct.pack("<3f", *scale[1:])
    if animation:
        flags |= 8
        out += s(animation[0]) + struct.pack("<IIB", *animation[1:])
    if script:
        flags |= 16
        out += s(script[0]) + s(script[1])
    return u32(time) + struct.pack("<H", flags) + out


def movie(name, start, end, loop, tracks, rate=30):
    return s(name) + struct.pack("<IIIB", rate, start, end, loop) + u32(len(tracks)) + b"".join(tracks)


def entity_track(path, *keys, letter=b"e"):
    return letter + s(path) + b"".join(keys) + END


def other_track(letter, *keys):
    return letter + b"".join(keys) + END


def clock(speed, step_a, step_b):
    return struct.pack("<iHH", speed, step_a, step_b)


full = movie(b"intro", 0, 1000, 0, [
    entity_track(b"runner", key(0, position=(1, 0, 0, 0), rotation=(1, 0, 0, 0, 1), scale=(0, 1, 1, 1)),
                 key(500, position=(2, 5, 5, 5), animation=(b"run", 20, 60, 1)),
                 key(1000, position=(0, 9, 0, 0), rotation=(6, 0, 0, 1, 0))),
    other_track(b"x", key(100, script=(b"f", b"function f() end")), key(900, script=(b"g", b"g = 1"))),
    other_track(b"s", key(5, position=(0, 1, 1, 1))),
    entity_track(b"/level/runner", key(50, position=(12, 1, 2, 3), animation=(b"walk", 0, 0, 0))),
])
write("movie_body", "full", clock(0x10000, 400, 250) + full)
write("movie_body", "loop_half_speed", clock(0x8000, 16, 33) + movie(b"loop", 100, 300, 1, [
    entity_track(b"other", key(100, position=(3, 0, 0, 0)), key(300, position=(11, 1, 1, 1))),
    entity_track(b"prop", key(0, scale=(0, 2, 2, 2)))]))
write("movie_body", "missing_and_unknown", clock(-0x10000, 1000, 7) + movie(b"odd", 0, 0, 1, [
    entity_track(b"nobody", key(0, position=(0, 1, 1, 1))),
    entity_track(b"runner", key(3, position=(0, 1, 1, 1)), letter=b"q"),
    entity_track(b"")]))
write("movie_body", "cut", clock(0x7FFFFFFF, 65535, 65535) + full[:len(full) - 11])
write("movie_body", "many_tracks", clock(0x10000, 1, 1) + movie(b"m", 0, 10, 0, [other_track(b"b")] * 3)[:-4]
      + u32(0xFFFF))

# --- editor frames -------------------------------------------------------------------------------


def block(data):
    return u32(len(data)) + data


def param_payload(path, values):
    return block(s(path) + values)


float_block = b"\x01" + struct.pack("<f", 2.5)
inner_body = s(b"fresh") + struct.pack("<3f4f3f", 0, 0, 0, 0, 0, 0, 1, 1, 1, 1) + s(b"") + s(b"") + b"\x01" + float_block
embedded = b"\x01" + s(b"plain") + u32(len(inner_body)) + inner_body
write("param_message", "set_power", b"\x00" + param_payload(b"runner/Power", float_block))
write("param_message", "set_items", b"\x00" + param_payload(b"box/Items", embedded))
write("param_message", "set_targets", b"\x00" + param_payload(b"/level/box/Targets", b"\x02" + s(b"runner") + s(b"box")))
write("param_message", "set_transform",
      b"\x01" + block(b"runner\x00") + struct.pack("<10f", 1, 2, 3, 0, 0, 0, 1, 1, 1, 1))
write("param_message", "short_transform", b"\x01" + block(b"box") + struct.pack("<3f", 1, 2, 3))
write("param_message", "other_code", b"\x63" + block(b"x"))

# --- record files --------------------------------------------------------------------------------


def record(name, type_code, value, size=None):
    return s(name) + bytes([type_code]) + u32(len(value) if size is None else size) + value


def body(*records):
    return u32(len(records)) + b"".join(records)


def plain_file(data):
    return b"\xed" + u32(0) + u32(zlib.crc32(data)) + data


nested = body(record(b"i", 3, u32(1)), record(b"d", 5, struct.pack("<d", 2.0)))
every = body(record(b"flag", 1, u32(1)), record(b"big", 2, struct.pack("<q", -5)), record(b"count", 3, u32(7)),
             record(b"volume", 4, struct.pack("<f", 0.75)), record(b"ratio", 5, struct.pack("<d", 0.125)),
             record(b"name", 6, s(b"Vexil")), record(b"blob", 7, b"\x00\x01\xff"),
             record(b"list", 8, nested, size=16), record(b"a/b", 3, u32(9)), record(b"none", 0, b"abc"),
             record(b"odd", 12, b""))
write("record_loader", "plain_file", b"\x00" + plain_file(every))
write("record_loader", "plain_body", b"\x01" + every)
write("record_loader", "enciphered_body", b"\x02" + every)
write("record_loader", "redundant_plain", b"\x03" + plain_file(every))
write("record_loader", "empty", b"\x00" + plain_file(body()))
write("record_loader", "binary_only", b"\x04" + plain_file(body(record(b"x", 3, u32(1)))))
write("record_loader", "xml", b"\x00" + b'<?xml version="1.0"?>\n<root>\n\t<record id="a" type="3" value="-2" />\n'
      b'\t<record id="t" type="8">\n\t\t<record id="f" type="4" value="0.1" />\n\t</record>\n'
      b'\t<record id="b" type="7">aGkh</record>\n</root>\n')
write("record_loader", "deep_body", b"\x01" + u32(1) + record(b"t", 8, u32(1)) * 40 + record(b"t", 8, u32(0)))
write("record_loader", "counts_beyond", b"\x01" + u32(9) + record(b"s", 6, s(b"abc")) + record(b"b", 7, b"", size=99))
