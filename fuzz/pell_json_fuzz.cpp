// The audio engine's JSON reader on arbitrary bytes: the text is parsed in place from an exact-size
// copy (so a read past its NUL is seen by AddressSanitizer); every string and name of a tree lies
// inside the buffer, every child points back at its parent, and an error position lies inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pell_json.h"
#include "fuzz_check.h"

namespace {

void Walk(const pell::JsonValue* node, const char* begin, const char* end, int depth) {
  fuzz::Check(depth < 5000);
  auto inside = [&](const char* p) { return p >= begin && p < end; };
  if (node->name) fuzz::Check(inside(node->name));
  if (node->type == pell::JsonType::String)
    fuzz::Check(inside(node->value.string) &&
                std::strlen(node->value.string) < static_cast<std::size_t>(end - node->value.string));
  std::int32_t count = 0;
  for (const pell::JsonValue* child = node->firstChild; child; child = child->nextSibling) {
    fuzz::Check(child->parent == node);
    Walk(child, begin, end, depth + 1);
    ++count;
  }
  fuzz::Check(count == node->GetChildCount());
  if (node->type == pell::JsonType::Array && count > 0) fuzz::Check(node->GetElement(count - 1) == node->lastChild);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char* text = new char[size + 1];
  std::memcpy(text, data, size);
  text[size] = '\0';
  pell::JsonBlockAllocator allocator(256);
  char* position = nullptr;
  const char* message = nullptr;
  std::int32_t line = 0;
  const pell::JsonValue* root = pell::JsonParse(text, &position, &message, &line, &allocator);
  if (root) {
    fuzz::Check(message == nullptr);
    Walk(root, text, text + size + 1, 0);
    root->GetMember("filesize");
  } else if (message) {
    fuzz::Check(position >= text && position <= text + size);
  }
  allocator.Release();
  delete[] text;
  return 0;
}
