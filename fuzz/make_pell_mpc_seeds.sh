#!/usr/bin/env bash
# Writes the Musepack seeds of the decoder fuzz target at build time, with sox and mpcenc: two
# short SV8 streams (mono and stereo) small enough for the fuzzer's input size.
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
