#!/usr/bin/env bash
# Fails when a C++ file of the project's source folders differs from the house style
# (.clang-format); a new folder is covered without an edit. `bash scripts/check-format.sh --fix`
# formats them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(sources tests bench fuzz tools)
format=$(command -v clang-format || command -v clang-format-14)
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${folders[@]}" | grep -E '\.(h|cpp)$' |
  while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--fix" ]; then
  "$format" -i --style=file "${files[@]}"
else
  "$format" --dry-run --Werror --style=file "${files[@]}"
fi
