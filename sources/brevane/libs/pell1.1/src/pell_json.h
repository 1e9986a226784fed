#pragma once
// The engine's small JSON reader, for the indexes that sit beside bundle archives. It parses a
// writable, NUL-terminated text in place: strings are unescaped inside the caller's buffer and the
// tree points into it; nodes come from a JsonBlockAllocator. It never reads past the NUL. Numbers
// are 32-bit (integers wrap), there are no comments, and a text may not start with whitespace.
#include <cstdint>

#include "pell_json_block_allocator.h"

namespace pell {

enum class JsonType : std::int32_t { Null = 0, Object = 1, Array = 2, String = 3, Int = 4, Float = 5, Bool = 6 };

struct JsonValue {
  JsonValue* parent;
  JsonValue* nextSibling;
  JsonValue* firstChild;
  JsonValue* lastChild;
  // The member name inside the parsed buffer, or null outside an object.
  char* name;
  // One word: the text of a String, the value of an Int or Bool (1/0), or of a Float.
  union {
    char* string;
    std::int32_t integer;
    float number;
    std::uintptr_t word;
  } value;
  JsonType type;

  // For an Object, the first member whose name equals `memberName` ignoring ASCII case; else null.
  JsonValue* GetMember(const char* memberName) const;
  // For an Array, the child at `index` in document order; else null.
  JsonValue* GetElement(std::int32_t index) const;
  std::int32_t GetChildCount() const;
  void AppendChild(JsonValue* child);
};

// Parses `text` in place. Returns the root, or null. On an error stores a pointer into the text,
// the message and the line in the three outputs and returns null; an empty text returns null and
// leaves the outputs untouched. A node that cannot be allocated fails the parse with
// "Out of memory" at the cursor.
JsonValue* JsonParse(char* text, char** errorPosition, const char** errorMessage, std::int32_t* errorLine,
                     JsonBlockAllocator* allocator);

}  // namespace pell
