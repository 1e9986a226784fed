#!/usr/bin/env bash
# Installs what the project needs, builds the release tree and runs the program.
# Arguments are passed to the program (for example --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target brevane
# The program reads the demo data the build writes (the data folders and "data01.kiv").
exec build/release/sources/source/app/brevane --data "$PWD/build/release/demo" "$@"
