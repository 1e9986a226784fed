#!/usr/bin/env bash
# Installs what the project needs, builds the sanitized test tree and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# The fuzz targets, bounded, in their own clang build tree.
bash scripts/fuzz.sh
