#pragma once
// vtotv3::Value: the small tagged datum in which every part of the game hands a parameter to the
// tracking SDK. It holds one number, a boolean or an owned text, and turns itself into a JSON value
// of the matching type on demand (ToJson), which the event and package setters then take.
//
// The empty sentinel (tag 7 with no text) means "not given": FromCString(nullptr) makes it, and
// copies of it are sentinels again. Every other value, an empty-looking text included, is given;
// the string makers store "N/A" for an empty text.
#include <cstdint>
#include <string>

#include "tracking/TrackingJson.h"

namespace vtotv3 {

// The SDK's text for a value that is empty or not available.
inline constexpr char kNotAvailable[] = "N/A";

class Value {
 public:
  enum Tag : std::int32_t {
    kFloat = 0,
    kDouble = 1,
    kInt32 = 2,
    kUInt32 = 3,
    kInt64 = 4,
    kUInt64 = 5,
    kBool = 6,
    kText = 7,
  };

  explicit Value(float value);
  explicit Value(double value);
  explicit Value(std::int32_t value);
  explicit Value(std::uint32_t value);
  explicit Value(std::int64_t value);
  explicit Value(std::uint64_t value);
  explicit Value(bool value);
  // A pointer would silently become a boolean; texts go through FromCString and FromString.
  template <typename T>
  Value(T*) = delete;

  // A null text gives the empty sentinel, an empty text "N/A", any other text a copy of it.
  static Value FromCString(const char* text);
  // An empty string gives "N/A"; any other a copy of its characters up to the first NUL.
  static Value FromString(const std::string& text);
  // The empty sentinel.
  static Value Empty() { return FromCString(nullptr); }

  // Copies carry the tag and the datum (a text is copied again); the JSON form starts null.
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(Value other) noexcept;
  ~Value();

  Tag GetTag() const { return tag_; }
  bool IsEmptySentinel() const { return tag_ == kText && payload_.text == nullptr; }
  // The owned text of a text value; null for the sentinel and for other tags.
  const char* GetText() const { return tag_ == kText ? payload_.text : nullptr; }
  // The number of a 32-bit float or integer value; 0 for other tags.
  float GetFloat() const { return tag_ == kFloat ? payload_.f : 0.0f; }
  std::int32_t GetInt32() const { return tag_ == kInt32 ? payload_.i32 : 0; }

  // Rebuilds the JSON form from the datum and answers it (the earlier form is released). The
  // sentinel gives JSON null. The setters that take the form may leave it null.
  JsonValue& ToJson();

  // The numeric content of a JSON value (a real or any integer kind) as a double; 0 otherwise.
  static double AsDouble(const JsonValue& value);

 private:
  Value() = default;
  void Swap(Value& other) noexcept;

  union Payload {
    float f;
    double d;
    std::int32_t i32;
    std::uint32_t u32;
    std::int64_t i64;
    std::uint64_t u64;
    bool b;
    char* text;
  };
  Payload payload_{};
  Tag tag_ = kText;
  JsonValue json_;
};

}  // namespace vtotv3
