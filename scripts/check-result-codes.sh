#!/usr/bin/env bash
# Fails when code writes a result code as a number instead of its name in the codes header of its
# reach: a negative integer literal (other than -1, the sentinel of indexes, counts and offsets),
# or a literal equal to one of the header's positive codes (304, 404, 606, 811 ...). The reaches
# (see `reach` below): the online client's sources and the game's online tasks and StandardProfile
# against the client's core/NyraResult.h, crm's sources against its CrmResult.h.
# Comments and string literals are not read. `bash scripts/check-result-codes.sh --self-test`
# plants literals in each reach of a scratch tree and checks that each one is found and that names
# are not.
set -euo pipefail
cd "$(dirname "$0")/.."

check() {
  python3 - "$@" <<'EOF'
import pathlib
import re
import sys

sys.path.insert(0, "scripts")
from cpp_text import strip  # noqa: E402

# [--pending N,N...] the codes header, then the folders and files it covers (a missing one covers
# nothing). A pending number is a header code the reach also uses with a meaning the header does
# not name yet; it is not reported there.
arguments = sys.argv[1:]
pending = set()
if arguments[0] == "--pending":
    pending = {int(v) for v in arguments[1].split(",")}
    arguments = arguments[2:]
codes_header = pathlib.Path(arguments[0])
reach = [pathlib.Path(p) for p in arguments[1:]]


header = strip(codes_header.read_text())
positive = {int(v) for v in re.findall(r"=\s*(\d+)\s*,", header) if int(v) != 0} - pending

# A unary minus follows an operator, an opening bracket, a separator or a keyword; a binary one
# follows a name, a number or a closing bracket.
negative = re.compile(r"(?:(?<=[=(,?:{\[<>!&|+\-*/%;~^])|(?<=\breturn)|(?<=\bcase))\s*-\s*(\d+)(?![\w.'])")
number = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")

found = []
for place in reach:
    paths = [place] if place.is_file() else sorted(place.rglob("*")) if place.is_dir() else []
    for path in paths:
        if path.suffix not in (".h", ".cpp") or path == codes_header:
            continue
        for line_number, line in enumerate(strip(path.read_text()).split("\n"), 1):
            hits = [m for m in negative.finditer(line) if m.group(1) != "1"]
            hits += [m for m in number.finditer(line) if int(m.group(1)) in positive]
            for m in hits:
                found.append(f"{path}:{line_number}: {line.strip()}")
                break

for hit in found:
    print(hit)
if found:
    print(f"{len(found)} line(s) write a result code as a number: use its name in {codes_header}")
    sys.exit(1)
EOF
}

# Every reach of the tree at $1, each against its codes header; fails when any one finds a line.
reach() {
  local root=$1 client=$1/sources/brevane/libs/online-client online=$1/sources/source/game/Online/src/Online
  local status=0
  check "$client/core/NyraResult.h" "$client/core" "$client/services" "$client/storage" "$client/identity" || status=1
  check "$root/sources/brevane/libs/crm/src/crm/CrmResult.h" "$root/sources/brevane/libs/crm/src" || status=1
  # The tasks compare the HTTP status 403 (forbidden), which the client's header names only as its
  # own "every scope refused"; it stays pending until the header names the status.
  check --pending 403 "$client/core/NyraResult.h" "$online/Tasks" "$online/StandardProfile.h" \
    "$online/StandardProfile.cpp" || status=1
  return "$status"
}

if [ "${1:-}" != "--self-test" ]; then
  reach .
  exit 0
fi

# The self-test: a scratch tree with the codes headers and one planted source; each planted line
# must be found alone, in each reach.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for header in sources/brevane/libs/online-client/core/NyraResult.h sources/brevane/libs/crm/src/crm/CrmResult.h; do
  mkdir -p "$scratch/$(dirname "$header")"
  cp "$header" "$scratch/$header"
done
failed=0
plant() {
  mkdir -p "$scratch/$(dirname "$1")"
  printf '%s\n' "#include <cstdint>" "std::int32_t F(std::int32_t x) {" "$2" "  return 0;" "}" >"$scratch/$1"
}
while IFS='|' read -r place planted; do
  plant "$place" "$planted"
  if reach "$scratch" >/dev/null; then
    echo "not found in $place: $planted"
    failed=1
  fi
  rm "$scratch/$place"
done <<'PLANTED'
sources/brevane/libs/online-client/services/Planted.cpp|  if (x == 0) return -303;
sources/brevane/libs/online-client/services/Planted.cpp|  return x ? 0 : -24;
sources/brevane/libs/online-client/services/Planted.cpp|  if (x == -12) return 0;
sources/brevane/libs/online-client/services/Planted.cpp|  Store(request, -22);
sources/brevane/libs/online-client/services/Planted.cpp|  if (x != 606) return x;
sources/brevane/libs/online-client/services/Planted.cpp|  return 811;
sources/brevane/libs/online-client/services/Planted.cpp|  int code = - 5001;
sources/brevane/libs/online-client/services/Planted.cpp|  if (x) return 404;
sources/brevane/libs/crm/src/crm/Planted.cpp|  if (x != 0) return -34;
sources/brevane/libs/crm/src/crm/Planted.cpp|  constexpr std::int32_t kMalformed = -34;
sources/source/game/Online/src/Online/Tasks/Impl/Planted.cpp|  return x == 0 || x == 304;
sources/source/game/Online/src/Online/Tasks/Planted.cpp|  if (x != 404) return x;
sources/source/game/Online/src/Online/StandardProfile.cpp|  constexpr std::int32_t kProfileNotInitialized = -28;
PLANTED
while IFS='|' read -r place kept; do
  plant "$place" "$kept"
  if ! reach "$scratch" >/dev/null; then
    echo "found though not a code in $place: $kept"
    failed=1
  fi
  rm "$scratch/$place"
done <<'KEPT'
sources/brevane/libs/online-client/services/Planted.cpp|  if (x == 0) return NyraResult::kNoClient;  // -303 in a comment
sources/brevane/libs/online-client/services/Planted.cpp|  const char* text = "-303 and 811 in a text";
sources/brevane/libs/online-client/services/Planted.cpp|  int index = -1;
sources/brevane/libs/online-client/services/Planted.cpp|  return x - 303;
sources/brevane/libs/online-client/services/Planted.cpp|  double low = -2147483649.0;
sources/brevane/libs/online-client/services/Planted.cpp|  if (x >= 400 && x <= 499) return x;
sources/brevane/libs/online-client/services/Planted.cpp|  std::uint64_t most = 0xFFFFFFFFu;
sources/brevane/libs/crm/src/crm/Planted.cpp|  if (x != 0) return CrmResult::kMalformed;  // -34
sources/source/game/Online/src/Online/Tasks/Planted.cpp|  return x == 0 || x == NyraResult::kNotModified;
KEPT
if [ "$failed" = 0 ]; then echo "check-result-codes: self-test passed"; fi
exit "$failed"
