#!/usr/bin/env bash
# Builds the release tree and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
for b in build/release/bench/*_bench; do "$b" "$@"; done
