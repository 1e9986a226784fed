#!/usr/bin/env python3
"""Writes the seed corpora of the save-game fuzz targets: save files of chunks under the targets'
fixed key, tables of contents, and record trees of tournament event definitions, all made here."""
import struct
import zlib

from seed_writing import write, xxtea_encrypt

# The save_chunks target's key, as its four little-endian words.
KEY = list(struct.unpack("<4I", bytes([0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF])))


def chunk(plain):
    stream = zlib.compress(plain)
    packed = stream + struct.pack("<I", zlib.crc32(plain) & 0xFFFFFFFF)
    cipher = xxtea_encrypt(packed, KEY)
    return struct.pack("<3I", len(plain), len(packed), len(cipher)) + cipher


def save_file(*plains):
    return b"".join(chunk(p) for p in plains) + struct.pack("<I", len(plains))


one = save_file(b"profile record " * 8)
write("save_chunks", {
    "empty": struct.pack("<I", 0),
    "one": one,
    "two": save_file(b"first", bytes(range(256))),
    "empty_chunk": save_file(b""),
    "more_named": one[:-4] + struct.pack("<I", 3),
    "packed_two": struct.pack("<3I", 5, 2, 8) + b"\0" * 8 + struct.pack("<I", 1),
})

toc_entry = ('{"Date":"%s","Description":"d","TavikFileKey":"$savegamelib.objects.key%d",'
             '"VTUID":"AAECAwQFBgcICQoLDA0ODw==","Version":"1"}')
five = ",".join('"$savegamelib.objects.key%d":%s' % (i, toc_entry % (1000 + 7 * (i % 3), i)) for i in range(1, 6))
write("save_toc", {
    "empty": b"\x03" + b'{"TOC":null}\n',
    "one": b"\x01" + ('{"TOC":{"$savegamelib.objects.key1":%s}}\n' % (toc_entry % ("1767225600", 1))).encode(),
    "five": b"\x04" + ('{"TOC":{%s}}' % five).encode(),
    "odd": b"\x00" + b'{"TOC":{"k":{"Date":"99999999999999x","VTUID":7},"j":[],"$savegamelib.objects.key1":{}}}',
    "no_toc": b"\x02" + b'{"toc":{}}',
})


def op_string(key, text):
    return bytes([3, key, len(text)]) + text


def op_int(key, value):
    return bytes([1, key]) + struct.pack("<i", value)


# Key indexes of the target's key table.
IS_VALID, ID, TEXTS_SIZE, TEXT_0, TEXT_2, LOC, TEXT, START, INFO, AWARDS, MILESTONE_0 = 0, 1, 7, 8, 10, 11, 12, 16, 18, 19, 20
TIER_0, GIFTS, GIFT_0, AWARD_TYPE = 27, 33, 34, 36
definition = (bytes([0, IS_VALID, 1]) + op_string(ID, b"cup") + op_int(TEXTS_SIZE, 3)
              + bytes([4, TEXT_0]) + op_string(LOC, b"pt-BR") + op_string(TEXT, b"Copa") + bytes([5, 0])
              + bytes([4, TEXT_2]) + op_string(LOC, b"en") + op_string(TEXT, b"Cup") + bytes([5, 0])
              + op_int(START, -5) + bytes([4, INFO]) + op_int(AWARDS, 1) + bytes([4, TIER_0]) + op_int(GIFTS, 2)
              + bytes([4, GIFT_0]) + op_int(AWARD_TYPE, 1) + bytes([5, 0, 5, 0, 5, 0])
              + op_int(AWARDS, 1) + bytes([4, MILESTONE_0]) + op_int(AWARD_TYPE, 0) + bytes([5, 0]))
write("tournament_defs", {
    "built": b"\x01" + definition,
    "nested": b"\x01" + bytes([4, 44]) + definition + bytes([5, 0]),
    "odd_types": b"\x01" + bytes([1, IS_VALID, 1, 0, 0, 0, 2, TEXTS_SIZE]) + struct.pack("<q", 1 << 40)
                 + op_int(AWARDS, -1) + bytes([6, START, 0, 0, 0x80, 0x3F]),
    "empty_file": b"\x00",
})
