#pragma once
// JSON helpers of the online side over JsonCpp's value type: reading text, typed getters with the
// layer's result codes, a writer that builds an object member by member, and the library's
// compact and styled text forms. Nothing here throws; JsonCpp's exceptions are caught inside.
#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vtwebtools {

// A JsonCpp value with the layer's helpers. The object test is also true for a null value.
class JsonValue : public Json::Value {
 public:
  JsonValue() = default;  // null

  void CopyFrom(const Json::Value& other);  // deep copy
  // Null, then the parsed text; whether the text parsed is not reported.
  void FromText(std::string_view text);

  static bool IsNotNull(const Json::Value& value);
  static bool IsObject(const Json::Value& value);  // null or an object
  // Getters: 0 with the value written; -100003 (kErrorWrongState) for null, -100002
  // (kErrorInvalidArgument) for another type; the output stays unchanged on failure.
  // Integers and unsigned integers give their low 32 bits as int32.
  static int GetInt(const Json::Value& value, std::int32_t& out);
  static int GetBool(const Json::Value& value, bool& out);
  static int GetString(const Json::Value& value, std::string& out);
  // -100003 when the value is not an object (null included) or the member is null; -100002 when
  // there is no such member or it is not a string.
  static int GetStringMember(const Json::Value& value, std::string_view name, std::string& out);
};

namespace JsonReader {
// Parses the text into value (comments collected): 0, or -100002 with value unchanged. A surrogate
// escape that is not half of a pair, or a minus with no digit after it, refuses the text (the JSON
// library alone would make up a character or the number 0 for them), and so does nesting deeper
// than the program takes from outside (kiv::json::kMaxDepth, logged).
int Parse(Json::Value& value, std::string_view text);
// The strict reading of service answers: no comments anywhere, nothing after the value, and a top
// level that is an object, an array or null (a bare string, number or boolean is refused). 0, or
// -100002 with value unchanged; the same refusals as Parse besides.
int ParseStrict(Json::Value& value, std::string_view text);
}  // namespace JsonReader

// Builds a document member by member. Writing a member into a current value that is neither null
// nor an object first replaces it by an empty object.
class JsonWriter {
 public:
  JsonWriter() : current_(&root_) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  Json::Value& GetCurrent() { return *current_; }
  const Json::Value& GetCurrent() const { return *current_; }
  bool IsObject() const { return JsonValue::IsObject(*current_); }

  int SetBool(bool value);
  int SetString(std::string_view value);

  // The current value in the compact form, ending in one LF; the output form empties out first.
  std::string ToString() const;
  void ToString(std::string& out) const;

  // Set (or replace) a member; 0, or -100002 for a null text (the object conversion has happened).
  int AddMember(std::string_view name, const char* value);
  int AddMember(std::string_view name, const std::string& value);
  int AddMember(std::string_view name, double value);
  int AddIntMember(std::string_view name, std::int32_t value);
  int AddMember(std::string_view name, bool value) = delete;  // booleans go through SetBool

  // JsonCpp's compact text (one line, members in name order, a final LF) and its styled text
  // (three-space indentation, right margin 74, a final LF). Stored files depend on the styled
  // layout byte for byte.
  static std::string CompactText(const Json::Value& value);
  static std::string StyledText(const Json::Value& value);
  // JsonCpp's styled stream text: one tab per indentation level, right margin 74, a final LF (a
  // string value alone is its quoted text and the LF).
  static std::string StyledStreamText(const Json::Value& value);

 private:
  Json::Value& ObjectForMember();

  Json::Value root_;
  Json::Value* current_;
};

}  // namespace vtwebtools
