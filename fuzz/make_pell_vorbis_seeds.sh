#!/usr/bin/env bash
# Writes the seeds of the Vorbis fuzz target at build time, with sox and oggenc: short streams
# (mono and stereo) small enough for the fuzzer's input size.
# make_pell_vorbis_seeds.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -R -n -r 8000 -c 1 -b 16 "$work/mono.wav" synth 0.05 sine 440
sox -R -n -r 8000 -c 2 -b 16 "$work/stereo.wav" synth 0.03 sine 440 sine 550
oggenc --quiet --serial 1 -q -1 -o "$out/vorbis_mono" "$work/mono.wav"
oggenc --quiet --serial 2 -q -1 -o "$out/vorbis_stereo" "$work/stereo.wav"
