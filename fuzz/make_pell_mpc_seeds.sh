#!/usr/bin/env bash
# Writes the Musepack seeds of the decoder fuzz target at build time, with sox and mpcenc: two
# short SV8 streams (mono and stereo) small enough for the fuzzer's input size, and copies of the
# stereo one whose stream header announces more samples than the data holds (twice the count, the
# largest 32-bit count, a count that ends mid-frame past the data) or none, its CRC made right
# again so that the library takes it.
# make_pell_mpc_seeds.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -R -n -r 44100 -c 1 -b 16 "$work/mono.wav" synth 0.1 sine 440
sox -R -n -r 44100 -c 2 -b 16 "$work/stereo.wav" synth 0.08 sine 440 sine 550
for name in mono stereo; do
  mpcenc --silent --overwrite --thumb "$work/$name.wav" "$work/$name.mpc"
  cp "$work/$name.mpc" "$out/mpc_$name"
done
python3 - "$work/stereo.mpc" "$out" <<'PY'
import os
import sys
import zlib

source, out = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()


def size_field(value):
    """An SV8 size: 7 bits a byte, the most significant group first, a high bit on all but the last."""
    field = bytes([value & 0x7F])
    value >>= 7
    while value:
        field = bytes([0x80 | (value & 0x7F)]) + field
        value >>= 7
    return field


def read_size(at):
    value, used = 0, 0
    while True:
        byte = data[at + used]
        used += 1
        value = value << 7 | (byte & 0x7F)
        if not byte & 0x80:
            return value, used


def stream_header():
    """Where the "SH" packet is, its size, where its body (CRC, version, sample count, ...) starts,
    and the sample count with the bytes it takes."""
    assert data[:4] == b"MPCK"
    at = 4
    while data[at:at + 2] != b"SH":
        at += read_size(at + 2)[0]
    size, size_bytes = read_size(at + 2)
    body = at + 2 + size_bytes
    count, count_bytes = read_size(body + 5)
    return at, size, body, count, count_bytes


def announcing(samples):
    """The stream with its header announcing `samples` (the packet's size counts its key and itself)."""
    at, size, body, _, count_bytes = stream_header()
    checked = data[body + 4:body + 5] + size_field(samples) + data[body + 5 + count_bytes:at + size]
    packet = zlib.crc32(checked).to_bytes(4, "big") + checked
    used = 1
    while len(size_field(len(packet) + 2 + used)) != used:
        used += 1
    return data[:at] + b"SH" + size_field(len(packet) + 2 + used) + packet + data[at + size:]


count = stream_header()[3]
for name, samples in (("x2", 2 * count), ("max", 0xFFFFFFFF), ("zero", 0), ("mid_frame", count + 3 * 1152 + 500)):
    with open(os.path.join(out, "mpc_stereo_count_" + name), "wb") as f:
        f.write(announcing(samples))
PY
