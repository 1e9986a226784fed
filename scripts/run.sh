#!/usr/bin/env bash
# Installs what the project needs, builds the release tree and runs the program.
# Arguments are passed to the program (for example --headless). The program runs in the directory
# the command was started from, so relative paths (--png frame.png, --events FILE) are taken from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  bash scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target brevane
)
# The program reads the demo data the build writes (the data folders and "data01.kiv").
exec "$root/build/release/sources/source/app/brevane" --data "$root/build/release/demo" "$@"
