#!/usr/bin/env bash
# Runs one fuzz target bounded:
#   run_target.sh <binary> <runs> <seed corpus> <scratch dir> <artifact dir> [<more seed folders>...]
# The seed corpora are only read; inputs the run finds go to the scratch folder, emptied first so
# that every run starts from the same place.
set -euo pipefail
bin=$1 runs=$2 corpus=$3 work=$4 artifacts=$5
shift 5
rm -rf "$work"
mkdir -p "$work" "$artifacts"
exec "$bin" -seed=1 -runs="$runs" -max_len=4096 -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$work" "$corpus" "$@"
