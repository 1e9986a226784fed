#!/usr/bin/env bash
# Installs what the project needs, builds the sanitized test tree and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The folders that follow the house style stay formatted.
bash scripts/check-format.sh
# No test reaches into another library's tests folder: shared fixtures live in the testkit.
bash scripts/check-test-includes.sh
# The online client, the game's online tasks and crm write their result codes by name (NyraResult.h,
# CrmResult.h); the check tests itself first.
bash scripts/check-result-codes.sh --self-test
bash scripts/check-result-codes.sh
# Data members, parameters and locals are named in the house style; the check tests itself first.
bash scripts/check-naming.sh --self-test
bash scripts/check-naming.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
# The fuzz targets, bounded, in their own clang build tree.
bash scripts/fuzz.sh
