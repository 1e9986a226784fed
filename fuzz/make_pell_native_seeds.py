#!/usr/bin/env python3
"""Writes the seed corpus of the native music container's fuzz target: small "PelN" containers with
PCM, IMA ADPCM and MS ADPCM segments, cues, sequential and random playlist groups, several states
with transition rules, and one Musepack-tagged container. Run from the fuzz folder; the files it
writes are kept in the repository."""
import os
import random
import struct

random.seed(38)


def put(label, data):
    folder = os.path.join("corpus", "pell_native")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, label), "wb") as f:
        f.write(data)


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body


def table(entries):
    return struct.pack("<I", len(entries)) + b"".join(entries)


def container(tag, channels, rate, block_align, segments, cues, playlists, groups, elements, states, rules,
              transitions, msae=None):
    data = b""
    seg_entries = []
    for frames, payload in segments:
        seg_entries.append(struct.pack("<iii", len(data), len(payload), frames) + bytes(12))
        data += payload
    chunks = chunk(b"Afmt", struct.pack("<HHIHHI", tag, channels, rate, block_align, 16, 0))
    if msae is not None:
        spb, coefficients = msae
        chunks += chunk(b"Msae", struct.pack("<HH", spb, len(coefficients)) +
                        b"".join(struct.pack("<hh", a, b) for a, b in coefficients))
    chunks += chunk(b"Segm", table(seg_entries))
    if cues:
        chunks += chunk(b"Cues", table([struct.pack("<iii", *c) for c in cues]))
    chunks += chunk(b"Plst", table([struct.pack("<ii", *p) for p in playlists]))
    chunks += chunk(b"Grps", table([struct.pack("<iiIiii", g[0], 0, g[1], g[2], g[3], g[4]) for g in groups]))
    chunks += chunk(b"Grpe", table([struct.pack("<iiiiiiii", *e) for e in elements]))
    chunks += chunk(b"Rule", table([struct.pack("<IIIIffffI", *r, 0) for r in rules]))
    chunks += chunk(b"Stat", table([struct.pack("<i", p) + name.encode().ljust(28, b"\0") for p, name in states]))
    if transitions:
        chunks += chunk(b"Trsn", table([struct.pack("<iiii", *t) for t in transitions]))
    header = b"PelN" + struct.pack("<IIIII", 16, 0, 0, 0, 24 + len(chunks) + 8)
    return header + chunks + bytes(8) + data


def pcm(frames, channels, seed):
    return b"".join(struct.pack("<h", random.randint(-20000, 20000)) for _ in range(frames * channels))


# Two states over three PCM segments: cues, an endless looping element, a pre-entry successor, a
# random group, and rules with fades and syncs.
put("pcm_states", container(
    1, 2, 8000, 4,
    [(120, pcm(120, 2, 1)), (80, pcm(80, 2, 2)), (60, pcm(60, 2, 3))],
    [(1, 0, 10), (2, 0, 100), (3, 0, 50), (1, 1, 20)],
    [(0, -1), (1, 2)],
    [(0, 0, 0, 2, -1), (1, 1, -1, 3, 5), (1, 0, 0, 1, -1)],
    [(0, 0, 0, 0, 0, 0, 2, 1), (0, 1, 0, 1, 1, 0, 1, 1), (1, 0, 1, 2, 0, 1, 1, 3), (1, 1, 1, 0, 0, 0, 0, 1),
     (1, 2, 0, 1, 0, 0, 1, 1)],
    [(0, "calm"), (1, "fight")],
    [(0, 0, 0, 0, 0.01, 0.0, 0.02, 0.005), (1, 6, 1, 1, 0.0, 0.0, 0.01, 0.0)],
    [(0, 1, 0, 0), (1, 0, 1, 1), (1, 1, 0, 0)]))

# IMA ADPCM: blocks of 36 bytes a channel pair (random nibbles are valid codes), a short last block.
ima = bytes(random.randrange(256) for _ in range(36 * 5 + 13))
put("ima_stereo", container(
    17, 2, 8000, 36, [(5 * 25 + 1, ima)], [(1, 0, 30)], [(0, 2)], [(0, 0, 1, 1, -1)],
    [(0, 0, 0, 0, 1, 0, 3, 1)], [(0, "main")], [], []))

# MS ADPCM with the standard coefficients, mono.
ms = b"".join(bytes([random.randrange(7)]) + bytes(random.randrange(256) for _ in range(63)) for _ in range(4))
put("ms_mono", container(
    2, 1, 8000, 64, [(4 * 116, ms)], [(2, 0, 300)], [(0, 1)], [(0, 0, 0, 1, -1)],
    [(0, 0, 0, 0, 0, 1, 2, 1)], [(0, "main")], [], [],
    msae=(116, [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)])))

# A Musepack-tagged container whose segment is not Musepack.
put("mpc_tagged", container(
    2048, 2, 44100, 0, [(100, b"MPCK" + bytes(60))], [], [(0, 1)], [(0, 0, 0, 1, -1)],
    [(0, 0, 0, 0, 0, 0, 1, 1)], [(0, "main")], [], []))
