#!/usr/bin/env bash
# Fails when a test source includes a file by a path that climbs out of its own tests folder (the
# nearest folder named "tests" above it): a fixture that the tests of several libraries share lives
# in the testkit (tests/testkit) and is included by its "testkit/..." path.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS=: read -r file line text; do
  included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<<"$text")
  spot="/$file"
  root="${spot%/tests/*}/tests/"
  target="/$(realpath -m --relative-to=. "$(dirname "$file")/$included")"
  if [[ "$target" != "$root"* ]]; then
    echo "$file:$line: \"$included\" climbs out of ${root#/}" >&2
    status=1
  fi
done < <(git ls-files --cached --others --exclude-standard | grep -E '(^|/)tests/.*\.(h|hpp|c|cpp|inl)$' |
  while read -r f; do [ -f "$f" ] && echo "$f"; done |
  xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\./' || true)
exit $status
