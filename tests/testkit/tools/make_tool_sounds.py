#!/usr/bin/env python3
"""Writes the audio test files with outside tools: WAVs made by sox (16- and 24-bit PCM, IMA and
MS ADPCM, mono and stereo), one of them with an odd-sized "LIST" chunk put before its data, and
Musepack (SV8) streams made by mpcenc, and Vorbis streams made by oggenc. Beside each sound lies the tool's own decode of it, the
reference the engine's decoders are held to: "<name>.s16" (sox, or mpcdec for Musepack, oggdec for Vorbis) is raw
signed 16-bit little-endian interleaved PCM; the 24-bit files also get "<name>.s24", sox's decode
at their full width.

make_tool_sounds.py <output folder>
"""
import os
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def sox_make(name, rate, channels, bits, seconds, *synth, kind="wav", encoding=None):
    # -R: the same output on every run; wavpcm keeps format tag 1 for 24-bit samples.
    args = ["sox", "-R", "-n", "-r", str(rate), "-c", str(channels), "-b", str(bits)]
    if encoding:
        args += ["-e", encoding]
    args += ["-t", kind, path(name), "synth", str(seconds)] + list(synth)
    run(*args)


def sox_encode(source, name, encoding):
    run("sox", "-R", path(source), "-e", encoding, path(name))


def sox_reference(name, bits=16):
    suffix = ".s16" if bits == 16 else ".s24"
    # -D: no dither, so the reference is sox's plain decode.
    run("sox", "-R", "-D", path(name), "-t", "raw", "-e", "signed-integer", "-b", str(bits), "-L", path(name + suffix))


def insert_list_chunk(source, name):
    """Copies a sox-made PCM file with a "LIST" chunk of odd size (and its pad byte) between its
    "fmt " and "data" chunks."""
    data = open(path(source), "rb").read()
    at = data.index(b"data")
    text = b"INFO" + b"ICMT" + struct.pack("<I", 5) + b"tone\0"
    chunk = b"LIST" + struct.pack("<I", len(text)) + text + (b"\0" if len(text) % 2 else b"")
    assert len(text) % 2 == 1
    result = bytearray(data[:at] + chunk + data[at:])
    struct.pack_into("<I", result, 4, len(result) - 8)
    open(path(name), "wb").write(bytes(result))


sox_make("pcm16_mono.wav", 22050, 1, 16, 0.9, "sine", "300-900", "vol", "0.8")
sox_make("pcm16_stereo.wav", 44100, 2, 16, 1.3, "sine", "440", "sine", "660", "vol", "0.7")
sox_make("pcm24_stereo.wav", 48000, 2, 24, 0.5, "sine", "1000", "pinknoise", "vol", "0.5", kind="wavpcm")
# 11025 frames of 3 bytes: a data chunk of odd size, followed by its pad byte.
sox_make("pcm24_mono.wav", 22050, 1, 24, 0.5, "sine", "700", "vol", "0.6", kind="wavpcm")
for coding, encoding in (("ima", "ima-adpcm"), ("ms", "ms-adpcm")):
    sox_encode("pcm16_mono.wav", coding + "_mono.wav", encoding)
    sox_encode("pcm16_stereo.wav", coding + "_stereo.wav", encoding)
insert_list_chunk("pcm16_stereo.wav", "list_stereo.wav")

for name in ("pcm16_mono.wav", "pcm16_stereo.wav", "pcm24_stereo.wav", "pcm24_mono.wav", "ima_mono.wav",
             "ima_stereo.wav", "ms_mono.wav", "ms_stereo.wav", "list_stereo.wav"):
    sox_reference(name)
for name in ("pcm24_stereo.wav", "pcm24_mono.wav"):
    sox_reference(name, 24)

# Musepack: a stereo tone, a mono one at 48 kHz, 2.5 s of stereo that fills two audio packets (64
# frames of 1152 samples each at most), and a minute of sound for the benchmark.
sox_make("mpc_mono_source.wav", 48000, 1, 16, 0.7, "sine", "500-2000", "vol", "0.6")
sox_make("mpc_packets_source.wav", 44100, 2, 16, 2.5, "sine", "300-1200", "sine", "700", "vol", "0.7")
sox_make("mpc_long_source.wav", 44100, 2, 16, 60, "sine", "440", "sine", "550", "tremolo", "3", "vol", "0.7")
for source, name in (("pcm16_stereo.wav", "tone_stereo.mpc"), ("mpc_mono_source.wav", "tone_mono.mpc"),
                     ("mpc_packets_source.wav", "packets_stereo.mpc"), ("mpc_long_source.wav", "long_stereo.mpc")):
    run("mpcenc", "--silent", "--overwrite", path(source), path(name))
for name in ("tone_stereo.mpc", "tone_mono.mpc", "packets_stereo.mpc"):
    # -r: raw samples in the machine's byte order (little-endian here).
    subprocess.run(["mpcdec", "-r", path(name), path(name + ".s16")], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# Vorbis: oggenc with a fixed stream serial (the same file on every run); oggdec's raw signed
# 16-bit little-endian decode beside each short one.
for source, name in (("pcm16_stereo.wav", "tone_stereo.ogg"), ("pcm16_mono.wav", "tone_mono.ogg"),
                     ("mpc_long_source.wav", "long_stereo.ogg")):
    run("oggenc", "--quiet", "--serial", "1", "-q", "4", "-o", path(name), path(source))
for name in ("tone_stereo.ogg", "tone_mono.ogg"):
    run("oggdec", "--quiet", "--raw", "--bits", "16", "--endianness", "0", "--sign", "1", "-o", path(name + ".s16"),
        path(name))
for name in ("mpc_mono_source.wav", "mpc_packets_source.wav", "mpc_long_source.wav"):
    os.remove(path(name))
