/*
 * Appends JSON pieces to one growing text and works out where commas go. Two parallel stacks hold
 * an entry for each open container: whether its next item is the first, and whether it is an
 * array. Begin calls push both, End calls pop both, and the caller must pair them by kind. An
 * error sets a lasting flag that stops later writes.
 */
#include "pell_json_debug_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pell {

int JsonDebugWriter::Fail() {
  failed_ = true;
  return -1;
}

bool JsonDebugWriter::Write(std::initializer_list<const char*> pieces) {
  std::size_t n = 0;
  for (const char* piece : pieces) n += std::strlen(piece);
  // Reserved whole first, so a failed write leaves the text as it was.
  std::size_t used = text_.Size();
  if (used == 0) used = 1;  // room for the terminator
  if (!text_.Reserve(used + n)) return false;
  // The old terminator is removed so the pieces join on: "{" takes two bytes, and adding "}" makes
  // three with the new terminator.
  if (text_.Size()) text_.PopBack();
  for (const char* piece : pieces) {
    for (const char* c = piece; *c; ++c) text_.PushBack(*c);
  }
  text_.PushBack('\0');
  return true;
}

int JsonDebugWriter::Separator(const char** comma) {
  *comma = "";
  if (failed_ || firstMember_.Empty()) return Fail();
  // The flag is cleared by the first item, so each later item in the same container gets a comma.
  if (firstMember_.Back()) {
    firstMember_.Back() = 0;
  } else {
    *comma = ",";
  }
  return 0;
}

int JsonDebugWriter::Open(bool isArray, const char* bracket) {
  if (failed_) return -1;
  const char* comma = "";
  // Only array elements ask for a comma here. Inside an object Key has already written it with the
  // name, and a root has nothing before it.
  if (!isArray_.Empty() && isArray_.Back() && Separator(&comma) != 0) return -1;
  // Both stacks get their room before the bracket is written, so the pushes below cannot leave the
  // text and the stacks out of step.
  if (!firstMember_.Reserve(firstMember_.Size() + 1) || !isArray_.Reserve(isArray_.Size() + 1) ||
      !Write({comma, bracket})) {
    return Fail();
  }
  firstMember_.PushBack(1);
  isArray_.PushBack(isArray ? 1 : 0);
  return 0;
}

int JsonDebugWriter::Close(const char* bracket) {
  if (failed_ || firstMember_.Empty() || isArray_.Empty()) return Fail();
  if (!Write({bracket})) return Fail();
  firstMember_.PopBack();
  isArray_.PopBack();
  return 0;
}

int JsonDebugWriter::BeginObject() { return Open(false, "{"); }
int JsonDebugWriter::BeginArray() { return Open(true, "["); }
int JsonDebugWriter::EndObject() { return Close("}"); }
int JsonDebugWriter::EndArray() { return Close("]"); }

int JsonDebugWriter::Field(const char* name, const char* open, const char* value, const char* close) {
  const char* comma = "";
  if (Separator(&comma) != 0) return -1;
  if (!Write({comma, "\"", name ? name : "", "\":", open, value ? value : "", close})) return Fail();
  return 0;
}

// Ends the text right after the colon, so the next Begin call or value supplies the rest.
int JsonDebugWriter::Key(const char* name) { return Field(name, "", "", ""); }

int JsonDebugWriter::KeyRaw(const char* name, const char* raw) { return Field(name, "", raw, ""); }

int JsonDebugWriter::KeyValue(const char* name, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u", value);
  return KeyRaw(name, text);
}

int JsonDebugWriter::KeyValue(const char* name, std::int32_t value) {
  // The longest value, -2147483648, needs 12 bytes with its terminator.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return KeyRaw(name, text);
}

int JsonDebugWriter::KeyValue(const char* name, float value) {
  // JSON has no form for infinities and NaN.
  if (!std::isfinite(value)) return KeyRaw(name, "null");
  char text[32];
  // Nine significant digits are enough to get the same 32-bit float back when the text is read.
  std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
  return KeyRaw(name, text);
}

int JsonDebugWriter::KeyValue(const char* name, bool value) { return KeyRaw(name, value ? "true" : "false"); }

int JsonDebugWriter::KeyValue(const char* name, const char* text) { return Field(name, "\"", text, "\""); }

}  // namespace pell
