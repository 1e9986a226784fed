#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs each one bounded over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
# Each target runs single-threaded: as many at once as the machine has cores.
ctest --preset fuzz -j "$(nproc)"
