// The JSON reader over arbitrary text, then the getters and both writers on whatever it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vtwebtools/Json.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vtwebtools::JsonValue value;
  if (vtwebtools::JsonReader::Parse(value, text) != 0) {
    fuzz::Check(value.isNull());
    return 0;
  }
  std::int32_t i = 0;
  bool b = false;
  std::string s;
  (void)vtwebtools::JsonValue::GetInt(value, i);
  (void)vtwebtools::JsonValue::GetBool(value, b);
  (void)vtwebtools::JsonValue::GetString(value, s);
  (void)vtwebtools::JsonValue::GetStringMember(value, "data", s);
  // The compact text reads back, and from then on writing and reading are a fixed point. The
  // first text may differ from the value: JsonCpp writes bytes that are not UTF-8 as U+FFFD, so
  // such names can change and, with them, the order of members. The styled text reads back too,
  // though JsonCpp's styled writer cuts member names at a zero character, so it may differ.
  const std::string compact = vtwebtools::JsonWriter::CompactText(value);
  const std::string styled = vtwebtools::JsonWriter::StyledText(value);
  fuzz::Check(!compact.empty() && compact.back() == '\n');
  fuzz::Check(!styled.empty() && styled.back() == '\n');
  vtwebtools::JsonValue again;
  fuzz::Check(vtwebtools::JsonReader::Parse(again, compact) == 0);
  const std::string second = vtwebtools::JsonWriter::CompactText(again);
  vtwebtools::JsonValue third;
  fuzz::Check(vtwebtools::JsonReader::Parse(third, second) == 0);
  fuzz::Check(vtwebtools::JsonWriter::CompactText(third) == second);
  fuzz::Check(vtwebtools::JsonReader::Parse(again, styled) == 0);
  vtwebtools::JsonWriter writer;
  writer.GetCurrent() = value;
  fuzz::Check(writer.AddMember("added", "x") == 0);
  fuzz::Check(writer.GetCurrent().isObject());
  return 0;
}
