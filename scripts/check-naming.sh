#!/usr/bin/env bash
# Fails when a data member, a parameter or a local of the project's source folders is named off the
# house style. The style, as the code writes it (counted over the tree when this check was made):
#   - classes, structs, enums and functions or methods: PascalCase (Load, GLES20Texture);
#   - public fields (struct fields included), parameters and locals: camelCase (fileName, count);
#     a local or parameter of one capital (the W and H of a formula) is a word, not a style;
#   - private and protected data members: camelCase with a trailing underscore (fileName_);
#   - constants, data members or locals alike: kPascalCase (kMaxLength);
#   - namespaces: lower case (kiv, video).
# Only the names that hold data are checked (members, parameters, locals); a multi-word name is
# where the styles part (file_name, FileName, fileName), so that is what this check looks for.
# Universal Ctags reads the declarations; comments and string literals are never names to it.
# Ctags does not list range-for variables, structured bindings, lambda init-captures and
# declarations initialised by a braced cast (x = std::uint64_t{4}); the rules read those forms from
# the code. Names off the style in those forms are reported but do not fail the check yet.
# `bash scripts/check-naming.sh --self-test` plants names in a copy and checks each is found alone.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(sources tests bench fuzz tools)
# The rules, read by Python from the declarations that ctags lists on its standard input.
read -r -d '' rules <<'EOF' || true
import pathlib
import re
import sys

sys.path.insert(0, "scripts")
from cpp_text import strip  # noqa: E402


# Names kept in a form outside the style: the system's published names (widget events, the
# texture's upload members, the toggles and data-centre fields that read a named setting or key)
# and fields that carry another party's name.
kept = {
    "ConnectionTypeNames", "DeliveryTypeNames", "GroupTypeNames", "MembershipTypeNames",
    "ObjectOperationNames", "RequestTypeNames", "SocialObjectTypeNames", "VisibilityNames",
    "LoadMode", "PurgeAge", "PrerenderProfileFactor", "StagingBuffer", "UploadMutex", "UTC",
    "PellFileClose", "PellFileIsDirectory", "PellFileOpen", "PellFileRead", "PellFileSeek",
    "PellFileTell", "PellFileWrite",
    "_datacenter_id", "country_code", "is_steady", "m_callback", "minFps_inCutScene",
}
# Widget events are public fields named as the event they raise (OnPressed, OnValueChanged).
event = re.compile(r"On[A-Z][A-Za-z0-9]*")
camel = re.compile(r"[a-z][a-zA-Z0-9]*")
member = re.compile(r"[a-z][a-zA-Z0-9]*_")
constant = re.compile(r"k[A-Z0-9][a-zA-Z0-9]*")
capitals = re.compile(r"[A-Z][A-Z0-9]?")

found = []
for line in sys.stdin:
    fields = line.rstrip("\n").split("\t")
    name, path, where = fields[0], fields[1], fields[2].rstrip(';"')
    tags = dict(f.split(":", 1) for f in fields[3:] if ":" in f)
    kind, access = tags.get("kind"), tags.get("access", "public")
    # Prototypes are listed only so that the parameters of declarations are listed too.
    if kind == "prototype":
        continue
    # A static data member defined outside its class has no access to ctags; the declaration in the
    # class is the one checked.
    if kind == "member" and "access" not in tags:
        continue
    # A test's list of values (INSTANTIATE_TEST_SUITE_P) reads to ctags as a declaration whose
    # parameters are the type names it lists.
    if kind == "parameter" and "prototype" in tags and name[:1].isupper():
        continue
    # Ctags names unnamed things __anon…, and reads the type of an unnamed parameter as its name.
    if name.startswith("__anon") or not name.isidentifier() or name in kept or (kind == "parameter" and name.endswith("_t")):
        continue
    # The members of an anonymous union take the access of where the union stands, which ctags
    # does not tell: either member form passes there.
    if kind == "member" and any(v.split("::")[-1].startswith("__anon") for k, v in tags.items() if k in ("union", "struct")):
        ok = camel.fullmatch(name) or member.fullmatch(name)
        wanted = "camelCase or camelCase_"
    elif kind == "member" and access in ("private", "protected"):
        ok = member.fullmatch(name) or constant.fullmatch(name)
        wanted = "camelCase_ (a private or protected data member)"
    elif kind == "member":
        ok = camel.fullmatch(name) or constant.fullmatch(name) or event.fullmatch(name)
        wanted = "camelCase (a public field)"
    else:
        ok = camel.fullmatch(name) or constant.fullmatch(name) or capitals.fullmatch(name) or name == "_"
        wanted = f"camelCase (a {kind})"
    if ok:
        continue
    found.append(f"{path}:{where}: {name}: wanted {wanted}")

# ---- The forms ctags does not list, read from the code itself (comments, string and character
# literals blanked first): range-for variables, structured bindings, lambda init-captures and
# braced-cast declarations. The first three are locals; a braced-cast declaration may be a member
# of either access, so any data style passes there and only a name off all of them is reported.
binding = re.compile(r"\bauto\b\s*(?:const\b\s*)?[&*]{0,2}\s*\[\s*(\w+(?:\s*,\s*\w+)*)\s*\]")
range_for = re.compile(r"\bfor\s*\(")
# A declaration whose initializer is a braced cast (Type name = std::uint64_t{4} << 20, auto name =
# Type{...}): ctags drops these, members and locals alike.
braced_cast = re.compile(
    r"(?:^|[;{}])[ \t]*(?!return\b|case\b|else\b|delete\b|throw\b|co_return\b)[A-Za-z_:][\w:<>,*& \t]*?[ \t*&>](\w+)[ \t]*="
    r"[ \t]*(?:::)?\w+(?:\s*::\s*\w+)*\s*(?:<[^;{}()]*>)?\s*\{", re.M)
introducer = re.compile(r"(?<![\w\])>])(\s*)\[(?!\[)([^\[\]]*)\]\s*(?:\(|\{|mutable\b|->)")
capture = re.compile(r"^\s*&?\s*(\w+)\s*(?:=|\{)")


def top_level_colon(text):
    """The index of the first ':' (not part of '::') outside brackets, or -1."""
    depth = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == ":" and depth == 0:
            if text.startswith("::", i):
                i += 2
                continue
            return i
        i += 1
    return -1


def closing(text, start):
    """The index of the ')' that closes the '(' before start."""
    depth = 1
    i = start
    while i < len(text) and depth:
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
        i += 1
    return i - 1


data_member = re.compile(r"[a-z][a-zA-Z0-9]*_?")

found_forms = []
root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else None
for name in sys.argv[2:]:
    code = strip((root / name).read_text(errors="replace"))

    def report(offset, declared, form, style=camel):
        if declared in kept or style.fullmatch(declared) or constant.fullmatch(declared):
            return
        if capitals.fullmatch(declared) or declared == "_" or declared[:1].isdigit():
            return
        line = code.count("\n", 0, offset) + 1
        found_forms.append(f"{name}:{line}: {declared}: wanted camelCase (a {form})")

    for m in binding.finditer(code):
        for part in re.finditer(r"\w+", m.group(1)):
            report(m.start(1) + part.start(), part.group(0), "structured binding")
    for m in range_for.finditer(code):
        end = closing(code, m.end())
        head = code[m.end():end]
        colon = top_level_colon(head)
        if colon < 0 or ";" in head or binding.search(head[:colon] + "="):
            continue
        declaration = re.sub(r"\[[^\]]*\]", " ", head[:colon])
        words = [w for w in re.finditer(r"\w+", declaration) if not w.group(0)[:1].isdigit()]
        if len(words) >= 2:
            report(m.end() + head.find(words[-1].group(0)), words[-1].group(0), "range-for variable")
    for m in braced_cast.finditer(code):
        report(m.start(1), m.group(1), "braced-cast declaration", data_member)
    for m in introducer.finditer(code):
        depth = 0
        item_start = 0
        items = []
        body = m.group(2)
        for i, c in enumerate(body + ","):
            if c in "({<":
                depth += 1
            elif c in ")}>":
                depth -= 1
            elif c == "," and depth <= 0:
                items.append((item_start, body[item_start:i]))
                item_start = i + 1
        for start, item in items:
            init = capture.match(item)
            if init and init.group(1) != "this":
                report(m.start(2) + start + init.start(1), init.group(1), "init-capture")

for hit in found + found_forms:
    print(hit)
if found or found_forms:
    print(f"{len(found) + len(found_forms)} name(s) off the house style")
# Status 3: only the forms ctags does not list are off (the caller decides whether that fails).
sys.exit(1 if found else 3 if found_forms else 0)
EOF

check() {
  local root=$1
  shift
  (cd "$root" && ctags --language-force=C++ --kinds-C++=mlzp --fields=+Kaz --excmd=number --sort=no -f - "$@") |
    python3 -c "$rules" "$root" "$@"
}

if [ "${1:-}" != "--self-test" ]; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${folders[@]}" | grep -E '\.(h|cpp)$' |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
  status=0
  check . "${files[@]}" || status=$?
  # The forms ctags does not list are reported but do not fail the check yet: their mends touch
  # files that other work edits in parallel (see the note in the change that added them).
  if [ "$status" = 3 ]; then
    echo "check-naming: the names above are in the newly read forms: reported only, not failing"
    exit 0
  fi
  exit "$status"
fi

# The self-test: each planted declaration must be found alone, and each kept one must pass.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
plant() {
  printf '%s\n' "#include <cstdint>" "$1" >"$scratch/Planted.cpp"
  check "$scratch" Planted.cpp >/dev/null
}
while IFS= read -r planted; do
  if plant "$planted"; then
    echo "not found: $planted"
    failed=1
  fi
done <<'PLANTED'
struct Entry { std::int32_t name_length = 0; };
struct Entry { std::int32_t NameLength = 0; };
class Entry { std::int32_t nameLength = 0; };
class Entry { std::int32_t name_length_ = 0; };
class Entry { protected: std::int32_t nameLength; };
class Entry { std::int32_t m_length = 0; };
std::int32_t F(std::int32_t name_length) { return name_length; }
std::int32_t F(std::int32_t nameLength_) { return nameLength_; }
std::int32_t F() { std::int32_t name_length = 2; return name_length; }
std::int32_t F() { std::int32_t NameLength = 2; return NameLength; }
auto f = [](std::int32_t name_length) { return name_length; };
std::int32_t F(const std::int32_t* v) { std::int32_t s = 0; for (const std::int32_t name_length : {1, 2}) s += name_length; return s; }
std::int32_t F() { std::int32_t s = 0; for (const char(&name_code)[3] : {"ab"}) s += name_code[0]; return s; }
std::int32_t F() { auto [first_part, second] = G(); return first_part + second; }
std::int32_t F() { std::int32_t s = 0; for (const auto& [entry_name, value] : Table()) s += value; return s; }
auto f = [name_length = 2]() { return name_length; };
auto f = [&, &total_count = count]() { return total_count; };
struct Limits { std::uint64_t max_bytes = std::uint64_t{4} << 20; };
std::int32_t F() { const auto name_length = std::int32_t{2}; return name_length; }
PLANTED
while IFS= read -r kept; do
  if ! plant "$kept"; then
    echo "found though in the style: $kept"
    failed=1
  fi
done <<'KEPT'
struct Entry { std::int32_t nameLength = 0; static constexpr std::int32_t kMaxLength = 9; };
class Entry { std::int32_t nameLength_ = 0; static constexpr std::int32_t kMaxLength = 9; };
class Entry { protected: std::int32_t nameLength_ = 0; };
struct Widget { std::int32_t OnPressed = 0; };
std::int32_t F(std::int32_t nameLength, std::int32_t W) { std::int32_t kCap = 2, H = 1; return nameLength + kCap + W * H; }
std::int32_t F(std::int32_t) { const char* text = "name_length"; return text[0]; }  // name_length
struct DataCenter { const char* country_code = nullptr; };
class Entry { static std::int32_t count_; }; std::int32_t Entry::count_ = 0;
std::int32_t F() { std::int32_t s = 0; for (std::int32_t i = s ? 1 : 0; i < 3; ++i) s += i; return s; }
std::int32_t F() { std::int32_t s = 0; for (const auto& [entryName, value] : Table()) s += value; return s; }
std::int32_t F() { std::int32_t s = 0; for (const char(&code)[3] : {"ab"}) s += code[0]; for (auto W : {1}) s += W; return s; }
auto f = [nameLength = 2, this, &count, kCap = 3]() { return nameLength + kCap; };
class Limits { std::uint64_t maxBytes_ = std::uint64_t{4} << 20; std::uint64_t kMost = std::uint64_t{9}; };
std::int32_t F(std::int32_t* a) { a[0] = std::int32_t{2}; const auto nameLength = std::int32_t{2}; return nameLength; }
KEPT
if [ "$failed" = 0 ]; then echo "check-naming: self-test passed"; fi
exit "$failed"
