#!/usr/bin/env python3
"""Writes the seed corpus of the audio engine's decoder fuzz target: small RIFF/WAVE files of every
coding the wave decoder plays (16- and 24-bit PCM, IMA and MS ADPCM, mono and stereo), with odd
chunks, a "LIST" chunk and several data chunks, and raw ADPCM blocks for the block decoders. Run
from the fuzz folder; the files it writes are kept in the repository. The Musepack seeds are made
at build time by sox and mpcenc (make_pell_mpc_seeds.sh)."""
import os
import random
import struct

random.seed(34)


def put(label, data):
    folder = os.path.join("corpus", "pell_decoders")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, label), "wb") as f:
        f.write(data)


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def fmt(tag, channels, rate, block_align, bits, extension=b""):
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits) + extension)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def noise(n):
    return bytes(random.randrange(256) for _ in range(n))


def tone(frames, channels):
    out = b""
    for i in range(frames):
        for c in range(channels):
            out += struct.pack("<h", ((i * (37 + c * 11)) % 4000) * 8 - 16000)
    return out


MS_COEFFICIENTS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]


def ms_extension(samples_per_block):
    out = struct.pack("<HHH", 4 + 4 * len(MS_COEFFICIENTS), samples_per_block, len(MS_COEFFICIENTS))
    for c1, c2 in MS_COEFFICIENTS:
        out += struct.pack("<hh", c1, c2)
    return out


def ima_blocks(channels, block_align, blocks):
    out = b""
    for _ in range(blocks):
        for c in range(channels):
            out += struct.pack("<hBB", random.randrange(-2000, 2000), random.randrange(89), 0)
        out += noise(block_align - 4 * channels)
    return out


def ms_blocks(channels, block_align, blocks):
    out = b""
    for _ in range(blocks):
        out += bytes(random.randrange(7) for _ in range(channels))
        out += b"".join(struct.pack("<h", random.randrange(16, 400)) for _ in range(channels))
        out += b"".join(struct.pack("<h", random.randrange(-3000, 3000)) for _ in range(2 * channels))
        out += noise(block_align - 7 * channels)
    return out


put("pcm16_mono", riff(fmt(1, 1, 8000, 2, 16), chunk(b"data", tone(200, 1))))
put("pcm16_stereo_list", riff(fmt(1, 2, 22050, 4, 16), chunk(b"LIST", b"INFOICMT\x05\0\0\0tone\0"),
                              chunk(b"data", tone(150, 2))))
put("pcm24_mono_odd", riff(fmt(1, 1, 11025, 3, 24), chunk(b"data", noise(3 * 101)), chunk(b"junk", b"xyz")))
put("pcm16_two_data_chunks", riff(fmt(1, 1, 8000, 2, 16), chunk(b"data", tone(50, 1)), chunk(b"cue ", b"abc"),
                                  chunk(b"data", tone(70, 1))))
put("ima_mono", riff(fmt(17, 1, 8000, 64, 4, b"\x02\x00\x79\x00"), chunk(b"fact", struct.pack("<I", 121 * 3)),
                     chunk(b"data", ima_blocks(1, 64, 3))))
put("ima_stereo", riff(fmt(17, 2, 8000, 64, 4, b"\x02\x00\x39\x00"), chunk(b"fact", struct.pack("<I", 57 * 3 - 5)),
                       chunk(b"data", ima_blocks(2, 64, 3))))
put("ms_mono", riff(fmt(2, 1, 8000, 64, 4, ms_extension(116)), chunk(b"fact", struct.pack("<I", 116 * 3)),
                    chunk(b"data", ms_blocks(1, 64, 3))))
put("ms_stereo", riff(fmt(2, 2, 8000, 64, 4, ms_extension(52)), chunk(b"fact", struct.pack("<I", 52 * 3 - 7)),
                      chunk(b"data", ms_blocks(2, 64, 3))))
# Raw blocks for the block decoders: channels byte, coefficient count byte, then the block.
put("block_ima_stereo", bytes([2, 7]) + ima_blocks(2, 40, 1))
put("block_ms_mono", bytes([1, 7]) + ms_blocks(1, 40, 1))
