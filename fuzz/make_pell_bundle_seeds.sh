#!/usr/bin/env bash
# Writes the Vorbis seeds of the bundle fuzz target at build time, with sox and oggenc: an index
# text, a NUL, then a short Vorbis stream small enough for the fuzzer's input size. The index
# decodes the stream into a sound, copies a piece before it, and names a sound without components.
# make_pell_bundle_seeds.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -R -n -r 8000 -c 1 -b 16 "$work/mono.wav" synth 0.05 sine 440
oggenc --quiet --serial 1 -q -1 -o "$work/mono.ogg" "$work/mono.wav"
index='{"s.pln":{"filesize":864,"components":[{"name":"h.bin","operation":"copy","offset":0,"size":64},'
index+='{"name":"c.ogg","operation":"decode","codec":2049,"offset":64,"size":800}]},"q.pln":{"filesize":16}}'
{ printf '%s\0' "$index"; cat "$work/mono.ogg"; } > "$out/vorbis_sound"
{ printf '%s\0' '{"l.pln":{"filesize":9000,"components":[{"name":"c.ogg","operation":"decode","codec":2049,"offset":0,"size":9000}]}}'; cat "$work/mono.ogg"; } > "$out/vorbis_short"
