/*
 * Turns a JSON text into a tree of linked nodes and answers lookups on it. JsonParse walks the
 * buffer once, takes nodes from the allocator and hangs them under the innermost open container
 * with AppendChild. Names and strings stay in the buffer, so the tree is usable only while both
 * the buffer and the allocator's blocks live. The lookups follow the sibling links in document
 * order. The first error ends the parse, and nodes made by then stay in the allocator until it is
 * released.
 */
#include "pell_json.h"

#include <cmath>
#include <cstring>

namespace pell {
namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Comparing before testing for the end lets one NUL test serve both strings: "ab" against
    // "abc" already differs at NUL versus 'c', so neither pointer runs past its terminator.
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
    if (*a == '\0') return true;
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The NUL counts as an end, which keeps the scan for a number's last character inside the text.
bool EndsNumber(char c) { return c == '\0' || IsSpace(c) || c == ',' || c == ']' || c == '}'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes a code point as one, two or three UTF-8 bytes (halves of surrogate pairs are written as
// they stand); returns the position after them.
char* WriteUtf8(char* out, std::uint32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Integers are accumulated in unsigned 32 bits, so overlong numbers wrap instead of overflowing.
bool ParseInt(const char* start, const char* end, std::int32_t* out) {
  // The range must not be empty, since its first character is read before any test against `end`;
  // JsonParse calls this only on a '-' or a digit.
  const char* p = start;
  std::uint32_t sign = 1;
  if (*p == '-' || *p == '+') {
    // Minus one as unsigned is 0xFFFFFFFF, and multiplying by it negates modulo 2^32: "-12" gives
    // 0xFFFFFFF4, which is -12 as a signed value.
    if (*p == '-') sign = static_cast<std::uint32_t>(-1);
    ++p;
  }
  std::uint32_t value = 0;
  while (p < end && IsDigit(*p)) value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
  // The whole token has to be used up, so "12a" is refused rather than read as 12.
  if (p != end) return false;
  *out = static_cast<std::int32_t>(value * sign);
  return true;
}

bool ParseFloat(const char* start, const char* end, float* out) {
  const char* p = start;
  float sign = 1.0f;
  if (*p == '-' || *p == '+') {
    if (*p == '-') sign = -1.0f;
    ++p;
  }
  float value = 0.0f;
  while (p < end && IsDigit(*p)) value = std::fmaf(value, 10.0f, static_cast<float>(*p++ - '0'));
  if (p < end && *p == '.') {
    ++p;
    // Each fraction digit weighs a tenth of the one before: "2.25" goes from 2 to about 2.2 to
    // about 2.25. The steps are rounded, so the last bits may differ from a correctly rounded
    // conversion.
    float step = 0.1f;
    while (p < end && IsDigit(*p)) {
      value += static_cast<float>(*p++ - '0') * step;
      step *= 0.1f;
    }
  }
  value *= sign;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    std::uint32_t exponentSign = 1;
    if (p < end && (*p == '-' || *p == '+')) {
      if (*p == '-') exponentSign = static_cast<std::uint32_t>(-1);
      ++p;
    }
    std::uint32_t digits = 0;
    while (p < end && IsDigit(*p)) digits = digits * 10u + static_cast<std::uint32_t>(*p++ - '0');
    const std::int32_t exponent = static_cast<std::int32_t>(digits * exponentSign);
    if (exponent != 0) {
      // Widened to 64 bits first, because negating the smallest 32-bit exponent would overflow.
      const std::int64_t count = exponent < 0 ? -static_cast<std::int64_t>(exponent) : exponent;
      // For "1e3" the power starts at 10 and is multiplied twice, giving 1000. A negative exponent
      // divides by the same power, so "1e-3" is 1 / 1000.
      float power = 10.0f;
      // Once the power is infinite further factors change nothing, so the loop may stop there.
      for (std::int64_t i = 1; i < count && !std::isinf(power); ++i) power *= 10.0f;
      value = exponent > 0 ? value * power : value / power;
    }
  }
  if (p != end) return false;
  *out = value;
  return true;
}

}  // namespace

JsonValue* JsonValue::GetMember(const char* memberName) const {
  if (type != JsonType::Object || !memberName) return nullptr;
  for (JsonValue* child = firstChild; child; child = child->nextSibling) {
    if (child->name && EqualsIgnoringCase(child->name, memberName)) return child;
  }
  return nullptr;
}

JsonValue* JsonValue::GetElement(std::int32_t index) const {
  if (type != JsonType::Array || index < 0) return nullptr;
  JsonValue* child = firstChild;
  // Running off the list leaves `child` null, which is the answer for an index past the end. Each
  // call walks from the first child, so visiting all children is cheaper through nextSibling.
  for (std::int32_t i = 0; child && i < index; ++i) child = child->nextSibling;
  return child;
}

std::int32_t JsonValue::GetChildCount() const {
  std::int32_t count = 0;
  // The type is not looked at; a scalar made by the parser has no children and counts 0.
  for (JsonValue* child = firstChild; child; child = child->nextSibling) ++count;
  return count;
}

// Appends in constant time through lastChild. `child` must not be in another list, because its
// parent and sibling links are overwritten without unhooking it there.
void JsonValue::AppendChild(JsonValue* child) {
  child->parent = this;
  child->nextSibling = nullptr;
  if (lastChild) {
    lastChild->nextSibling = child;
  } else {
    firstChild = child;
  }
  lastChild = child;
}

// One loop handles a token per turn without recursion. `container` is the innermost open object or
// array, and the parent links serve as the stack, so deep nesting costs nodes but no call stack.
// `pendingName` holds a member name until its value arrives.
JsonValue* JsonParse(char* text, char** errorPosition, const char** errorMessage, std::int32_t* errorLine,
                     JsonBlockAllocator* allocator) {
  if (!text || !allocator) return nullptr;
  char* cursor = text;
  JsonValue* container = nullptr;
  char* pendingName = nullptr;
  JsonValue* root = nullptr;
  std::int32_t escapedNewlines = 0;

  auto fail = [&](char* position, const char* message) -> JsonValue* {
    // A decoded \n escape leaves a real newline byte in the buffer, which the loop below would
    // count as a line. Starting lower by the number of such escapes makes up for those in earlier
    // strings.
    std::int32_t line = 1 - escapedNewlines;
    for (const char* p = text + 1; p <= position; ++p) {
      if (*p == '\n') ++line;
    }
    if (errorPosition) *errorPosition = position;
    if (errorMessage) *errorMessage = message;
    if (errorLine) *errorLine = line;
    return nullptr;
  };
  auto newNode = [&](JsonType type) -> JsonValue* {
    void* room = allocator->Allocate();
    if (!room) return nullptr;
    auto* node = static_cast<JsonValue*>(room);
    // The pool hands out memory that is not zeroed, while AppendChild and the lookups rely on null
    // links.
    std::memset(node, 0, sizeof(JsonValue));
    node->type = type;
    return node;
  };
  static const char kOutOfMemory[] = "Out of memory";
  static const char kUnexpected[] = "Unexpected character";

  while (*cursor != '\0') {
    const char c = *cursor;
    if (c == '{' || c == '[') {
      JsonValue* node = newNode(c == '{' ? JsonType::Object : JsonType::Array);
      if (!node) return fail(cursor, kOutOfMemory);
      node->name = pendingName;
      if (container) {
        container->AppendChild(node);
      } else if (root) {
        return fail(cursor + 1, "Second root. Only one root allowed");
      } else {
        root = node;
      }
      container = node;
      pendingName = nullptr;
      ++cursor;
    } else if (c == '}' || c == ']') {
      const JsonType wanted = c == '}' ? JsonType::Object : JsonType::Array;
      if (!container || container->type != wanted) return fail(cursor, "Mismatch closing brace/bracket");
      // The root's parent is null, so closing it leaves no container; after that only whitespace
      // may follow.
      container = container->parent;
      ++cursor;
    } else if (c == ':') {
      if (!container || container->type != JsonType::Object) return fail(cursor, kUnexpected);
      // The colon changes no state: whether a string is a name or a value is decided by
      // `pendingName`.
      ++cursor;
    } else if (c == ',') {
      if (!container) return fail(cursor, kUnexpected);
      ++cursor;
    } else if (c == '"') {
      if (!container) return fail(cursor, kUnexpected);
      char* content = cursor + 1;
      char* read = content;
      char* write = content;
      for (;;) {
        const char s = *read;
        // `write` never passes `read`, so the terminator lands on the closing quote or, after an
        // escape, before it.
        if (s == '"') {
          *write = '\0';
          ++read;
          break;
        }
        // The NUL is below 0x20 too, so an unterminated string ends here. The unsigned cast keeps
        // UTF-8 bytes from 0x80 up from looking negative and being refused.
        if (static_cast<unsigned char>(s) < 0x20) return fail(content, "Control characters not allowed in strings");
        if (s != '\\') {
          *write++ = s;
          ++read;
          continue;
        }
        const char e = read[1];
        char plain = 0;
        switch (e) {
          case '"':
            plain = '"';
            break;
          case '/':
            plain = '/';
            break;
          case '\\':
            plain = '\\';
            break;
          case 'b':
            plain = '\b';
            break;
          case 'f':
            plain = '\f';
            break;
          case 'n':
            plain = '\n';
            ++escapedNewlines;
            break;
          case 'r':
            plain = '\r';
            break;
          case 't':
            plain = '\t';
            break;
          case 'u': {
            std::uint32_t code = 0;
            // Digits are checked one by one, so a NUL stops the scan before anything past it.
            for (int i = 2; i < 6; ++i) {
              const int digit = HexValue(read[i]);
              if (digit < 0) return fail(read, "Bad unicode codepoint");
              code = code * 16u + static_cast<std::uint32_t>(digit);
            }
            write = WriteUtf8(write, code);
            read += 6;
            // This continues the character loop, not the switch, and so skips the single-character
            // write below it.
            continue;
          }
          default:
            return fail(content, "Unrecognized escape sequence");
        }
        *write++ = plain;
        read += 2;
      }
      // In an object the first string becomes the name and the next one its value: in {"a":"b"},
      // "a" only sets `pendingName`, and "b" makes the node. In an array each string is a value.
      if (pendingName || container->type != JsonType::Object) {
        JsonValue* node = newNode(JsonType::String);
        if (!node) return fail(cursor, kOutOfMemory);
        node->name = pendingName;
        node->value.string = content;
        container->AppendChild(node);
        pendingName = nullptr;
      } else {
        pendingName = content;
      }
      cursor = read;
    } else if (c == '-' || IsDigit(c)) {
      if (!container) return fail(cursor, kUnexpected);
      char* end = cursor;
      bool isFloat = false;
      // The type must be known before the node is made, so the token is scanned first: "12" is an
      // Int, "12.0" and "1e3" are Floats.
      while (!EndsNumber(*end)) {
        if (*end == '.' || *end == 'e' || *end == 'E') isFloat = true;
        ++end;
      }
      JsonValue* node = newNode(isFloat ? JsonType::Float : JsonType::Int);
      if (!node) return fail(cursor, kOutOfMemory);
      if (isFloat) {
        if (!ParseFloat(cursor, end, &node->value.number)) return fail(cursor, "Bad float number");
      } else {
        if (!ParseInt(cursor, end, &node->value.integer)) return fail(cursor, "Bad integer number");
      }
      node->name = pendingName;
      container->AppendChild(node);
      pendingName = nullptr;
      cursor = end;
    } else if (c == 'n' || c == 't' || c == 'f') {
      if (!container) return fail(cursor, kUnexpected);
      JsonType type = JsonType::Null;
      std::int32_t flag = 0;
      std::size_t length = 0;
      // strncmp stops at a NUL, so a text cut off after "nu" is not read past its end.
      if (std::strncmp(cursor, "null", 4) == 0) {
        length = 4;
      } else if (std::strncmp(cursor, "true", 4) == 0) {
        type = JsonType::Bool;
        flag = 1;
        length = 4;
      } else if (std::strncmp(cursor, "false", 5) == 0) {
        type = JsonType::Bool;
        length = 5;
      } else {
        return fail(cursor, "Unknown identifier");
      }
      JsonValue* node = newNode(type);
      if (!node) return fail(cursor, kOutOfMemory);
      // A Null keeps the zero value word it got from newNode.
      if (type == JsonType::Bool) node->value.integer = flag;
      node->name = pendingName;
      container->AppendChild(node);
      pendingName = nullptr;
      cursor += length;
    } else {
      // Whitespace is skipped only after a token, so a leading space ends up here.
      return fail(cursor, kUnexpected);
    }
    while (IsSpace(*cursor)) ++cursor;
  }
  if (container) return fail(cursor, "Not all objects/arrays have been properly closed");
  return root;
}

}  // namespace pell
