#!/usr/bin/env bash
# Fails when the online client's sources write a result code as a number instead of its name in
# core/NyraResult.h: a negative integer literal (other than -1, the sentinel of indexes, counts
# and offsets), or a literal equal to one of the header's positive codes (304, 404, 606, 811 ...).
# Comments and string literals are not read. `bash scripts/check-result-codes.sh --self-test`
# plants literals in a copy of a source and checks that each one is found and that names are not.
set -euo pipefail
cd "$(dirname "$0")/.."

check() {
  python3 - "$@" <<'EOF'
import pathlib
import re
import sys

library = pathlib.Path(sys.argv[1])
codes_header = library / "core" / "NyraResult.h"
folders = ("core", "services", "storage", "identity")


def strip(text):
    """The code of a C++ text: comments, string and character literals become spaces (newlines
    stay, so line numbers hold)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            j = text.find(")" + delimiter + '"', open_paren)
            j = n if j < 0 else j + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


header = strip(codes_header.read_text())
positive = {int(v) for v in re.findall(r"=\s*(\d+)\s*,", header) if int(v) != 0}

# A unary minus follows an operator, an opening bracket, a separator or a keyword; a binary one
# follows a name, a number or a closing bracket.
negative = re.compile(r"(?:(?<=[=(,?:{\[<>!&|+\-*/%;~^])|(?<=\breturn)|(?<=\bcase))\s*-\s*(\d+)(?![\w.'])")
number = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")

found = []
for folder in folders:
    for path in sorted((library / folder).rglob("*")):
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
    print(f"{len(found)} line(s) write a client result code as a number: use its name in {codes_header}")
    sys.exit(1)
EOF
}

library=sources/brevane/libs/online-client
if [ "${1:-}" != "--self-test" ]; then
  check "$library"
  exit 0
fi

# The self-test: a copy of the header and one source, each planted line must be found alone.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/core" "$scratch/services"
cp "$library/core/NyraResult.h" "$scratch/core/"
failed=0
while IFS= read -r planted; do
  printf '%s\n' "#include <cstdint>" "std::int32_t F(std::int32_t x) {" "$planted" "  return 0;" "}" \
    >"$scratch/services/Planted.cpp"
  if check "$scratch" >/dev/null; then
    echo "not found: $planted"
    failed=1
  fi
done <<'PLANTED'
  if (x == 0) return -303;
  return x ? 0 : -24;
  if (x == -12) return 0;
  Store(request, -22);
  if (x != 606) return x;
  return 811;
  int code = - 5001;
  if (x) return 404;
PLANTED
while IFS= read -r kept; do
  printf '%s\n' "#include <cstdint>" "std::int32_t F(std::int32_t x) {" "$kept" "  return 0;" "}" \
    >"$scratch/services/Planted.cpp"
  if ! check "$scratch" >/dev/null; then
    echo "found though not a code: $kept"
    failed=1
  fi
done <<'KEPT'
  if (x == 0) return NyraResult::kNoClient;  // -303 in a comment
  const char* text = "-303 and 811 in a text";
  int index = -1;
  return x - 303;
  double low = -2147483649.0;
  if (x >= 400 && x <= 499) return x;
  std::uint64_t most = 0xFFFFFFFFu;
KEPT
if [ "$failed" = 0 ]; then echo "check-result-codes: self-test passed"; fi
exit "$failed"
