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
# `bash scripts/check-naming.sh --self-test` plants names in a copy and checks each is found alone.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(sources tests bench fuzz tools)
# The rules, read by Python from the declarations that ctags lists on its standard input.
read -r -d '' rules <<'EOF' || true
import re
import sys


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

for hit in found:
    print(hit)
if found:
    print(f"{len(found)} name(s) off the house style")
    sys.exit(1)
EOF

check() {
  local root=$1
  shift
  (cd "$root" && ctags --language-force=C++ --kinds-C++=mlzp --fields=+Kaz --excmd=number --sort=no -f - "$@") |
    python3 -c "$rules"
}

if [ "${1:-}" != "--self-test" ]; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${folders[@]}" | grep -E '\.(h|cpp)$' |
    while read -r f; do [ -f "$f" ] && echo "$f"; done)
  check . "${files[@]}"
  exit 0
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
KEPT
if [ "$failed" = 0 ]; then echo "check-naming: self-test passed"; fi
exit "$failed"
