#!/usr/bin/env bash
# Writes the seeds of the bundle fuzz target at build time, with sox, oggenc and mpcenc: an index
# text, a NUL, then a short Vorbis stream small enough for the fuzzer's input size. The indexes
# decode the stream into a sound after a copied piece, name a sound without components, and decode
# the Musepack component (written to the second folder, outside the seeds) and the Vorbis stream at
# odd offsets.
# make_pell_bundle_seeds.sh <output folder> <component folder>
set -euo pipefail
out=$1
components=$2
mkdir -p "$out" "$components"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -R -n -r 8000 -c 1 -b 16 "$work/mono.wav" synth 0.05 sine 440
oggenc --quiet --serial 1 -q -1 -o "$work/mono.ogg" "$work/mono.wav"
index='{"s.pln":{"filesize":864,"components":[{"name":"h.bin","operation":"copy","offset":0,"size":64},'
index+='{"name":"c.ogg","operation":"decode","codec":2049,"offset":64,"size":800}]},"q.pln":{"filesize":16}}'
{ printf '%s\0' "$index"; cat "$work/mono.ogg"; } > "$out/vorbis_sound"
{ printf '%s\0' '{"l.pln":{"filesize":9000,"components":[{"name":"c.ogg","operation":"decode","codec":2049,"offset":0,"size":9000}]}}'; cat "$work/mono.ogg"; } > "$out/vorbis_short"
sox -R -n -r 44100 -c 1 -b 16 "$work/tone.wav" synth 0.1 sine 500
mpcenc --silent --overwrite "$work/tone.wav" "$components/m.mpc"
index='{"o.pln":{"filesize":2803,"components":[{"name":"m.mpc","operation":"decode","codec":2048,"offset":1,"size":2000},'
index+='{"name":"c.ogg","operation":"decode","codec":2049,"offset":2003,"size":800}]}}'
{ printf '%s\0' "$index"; cat "$work/mono.ogg"; } > "$out/odd_offsets"
