#!/usr/bin/env bash
# Fails when a C++ file of the folders that follow the house style (.clang-format) differs from
# it. Folders join the list once they have been formatted; `bash scripts/check-format.sh --fix`
# formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(
  sources/brevane/libs/core/Kiv
  sources/brevane/libs/core/Particles
  sources/source/utils/KOB
)
format=$(command -v clang-format || command -v clang-format-14)
mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E '\.(h|cpp)$')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i --style=file "${files[@]}"
else
  "$format" --dry-run --Werror --style=file "${files[@]}"
fi
