/*
 * Keeps one datum in a union whose live member is named by the tag, and builds its JSON form only
 * when ToJson is called. Only a text owns memory, so copying, moving and destroying all branch on
 * that tag. Tag and payload must change together, or the destructor would free something that is
 * not a text pointer.
 */
#include "tracking/Value.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vtotv3 {
namespace {

char* CopyText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

}  // namespace

Value::Value(float value) : tag_(kFloat) { payload_.f = value; }
Value::Value(double value) : tag_(kDouble) { payload_.d = value; }
Value::Value(std::int32_t value) : tag_(kInt32) { payload_.i32 = value; }
Value::Value(std::uint32_t value) : tag_(kUInt32) { payload_.u32 = value; }
Value::Value(std::int64_t value) : tag_(kInt64) { payload_.i64 = value; }
Value::Value(std::uint64_t value) : tag_(kUInt64) { payload_.u64 = value; }
Value::Value(bool value) : tag_(kBool) { payload_.b = value; }

Value Value::FromCString(const char* text) {
  Value value;
  if (text == nullptr) return value;
  const char* kept = *text == '\0' ? kNotAvailable : text;
  value.payload_.text = CopyText(kept, std::strlen(kept));
  return value;
}

// A string that starts with a NUL is not empty here, but FromCString sees an empty text and stores
// "N/A" too.
Value Value::FromString(const std::string& text) { return FromCString(text.empty() ? kNotAvailable : text.c_str()); }

Value::Value(const Value& other) : tag_(other.tag_) {
  if (tag_ == kText) {
    payload_.text =
        other.payload_.text == nullptr ? nullptr : CopyText(other.payload_.text, std::strlen(other.payload_.text));
  } else {
    payload_ = other.payload_;
  }
}

Value::Value(Value&& other) noexcept : payload_(other.payload_), tag_(other.tag_) {
  // Ownership of the text passes over, so the source becomes the empty sentinel; a number stays
  // readable in it.
  if (other.tag_ == kText) other.payload_.text = nullptr;
}

// The parameter is already a copy or a moved value, so self-assignment works and the old text is
// freed with it.
Value& Value::operator=(Value other) noexcept {
  Swap(other);
  return *this;
}

void Value::Swap(Value& other) noexcept {
  std::swap(payload_, other.payload_);
  std::swap(tag_, other.tag_);
  json_.Swap(other.json_);
}

Value::~Value() {
  if (tag_ == kText) std::free(payload_.text);
}

JsonValue& Value::ToJson() {
  JsonValue fresh;
  switch (tag_) {
    case kFloat:
      // Widening keeps the float's exact value: 0.1f becomes about 0.10000000149.
      fresh.SetDouble(static_cast<double>(payload_.f));
      break;
    case kDouble:
      fresh.SetDouble(payload_.d);
      break;
    case kInt32:
      fresh.SetInt(payload_.i32);
      break;
    case kUInt32:
      fresh.SetUint(payload_.u32);
      break;
    case kInt64:
      fresh.SetInt64(payload_.i64);
      break;
    case kUInt64:
      fresh.SetUint64(payload_.u64);
      break;
    case kBool:
      fresh.SetBool(payload_.b);
      break;
    case kText:
      if (payload_.text != nullptr) {
        // Passing the allocator makes RapidJSON copy the characters, so the JSON form does not
        // point into this value's text.
        fresh.SetString(payload_.text, static_cast<rapidjson::SizeType>(std::strlen(payload_.text)), JsonAllocator());
      }
      break;
  }
  json_ = fresh;  // moves; the earlier form is released
  return json_;
}

// Integers beyond 2^53 may be rounded to the nearest double.
double Value::AsDouble(const JsonValue& value) { return value.IsNumber() ? value.GetDouble() : 0.0; }

}  // namespace vtotv3
