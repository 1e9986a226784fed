// The tagged binary form of packages: the golden single values and the 70-byte package, the
// events array's edge cases, leaf degradation to "N/A", doubles that stay doubles, texts cut at a
// NUL, and the most negative integers read back by a reader of the documented form.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testkit/TrackingBinary.h"
#include "tracking/BinaryWriter.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/Value.h"

namespace {

using vtotv3::BinaryWriter;
using vtotv3::EventList;
using vtotv3::JsonValue;
using vtotv3::Value;

// Two uppercase digits per byte with one space between bytes and none at either end, so {0x3B,
// 0x05} gives "3B 05" and an empty vector gives "". The expected strings below must keep exactly
// this form.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Encodes one value into an empty vector, so the text holds that value's tag and payload alone,
// without the bytes that open a whole package.
std::string Written(Value value) {
  std::vector<std::uint8_t> out;
  BinaryWriter::WriteValue(value.ToJson(), out);
  return Hex(out);
}

std::string Binary(const EventList& package) {
  std::vector<std::uint8_t> out;
  package.SerializeBinary(out);
  return Hex(out);
}

// Decodes what SerializeBinary wrote and returns it as JSON text. The reader must also have
// consumed the whole output, so stray bytes after the root fail the test. Undecodable output gives
// "<unreadable>", which matches no expected JSON, rather than dereferencing an empty result.
std::string ReadBack(const EventList& package) {
  std::vector<std::uint8_t> out;
  package.SerializeBinary(out);
  const auto read = testkit::ReadTrackingBinary(out);
  if (!read) return "<unreadable>";
  EXPECT_EQ(read->consumed, out.size());
  return read->json;
}

void Set(EventList& package, const std::string& key, Value value) { package.SetMember(key, value.ToJson()); }

TEST(BinaryWriterTest, SingleValuesTakeTheirDocumentedBytes) {
  struct Case {
    Value value;
    const char* bytes;
  };
  // In the signed forms the first byte after the tag carries a continuation bit (80), a sign bit
  // (40) and the low six bits of the magnitude; later bytes carry seven bits each, lowest first.
  // For -100 the magnitude is 1 * 64 + 36, so the first byte is 80 + 40 + 24 = E4 in hex and the
  // next is 01. The unsigned forms under 43 and 77 have no sign bit and take seven bits from the
  // first byte on.
  const std::vector<Case> cases = {
      {Value(std::int32_t{0}), "3B 00"},
      {Value(std::int32_t{5}), "3B 05"},
      {Value(std::int32_t{-5}), "3B 45"},
      {Value(std::int32_t{63}), "3B 3F"},
      {Value(std::int32_t{64}), "3B 80 01"},
      {Value(std::int32_t{-100}), "3B E4 01"},
      {Value(std::int32_t{2147483647}), "3B BF FF FF FF 0F"},
      // The most negative numbers keep their value: sign, magnitude's low bits 0, then 2^31 >> 6.
      {Value(std::numeric_limits<std::int32_t>::min()), "3B C0 80 80 80 10"},
      {Value(std::int64_t{std::numeric_limits<std::int32_t>::min()}), "3B C0 80 80 80 10"},
      {Value(std::numeric_limits<std::int64_t>::min()), "6F C0 80 80 80 80 80 80 80 80 02"},
      {Value(std::uint32_t{3000000000u}), "43 80 BC C1 96 0B"},
      {Value(std::int64_t{5000000000}), "6F 80 C8 AF A0 25"},
      {Value(std::int64_t{-5000000000}), "6F C0 C8 AF A0 25"},
      {Value(std::numeric_limits<std::uint64_t>::max()), "77 FF FF FF FF FF FF FF FF FF 01"},
      // Held unsigned but fitting a signed 32-bit number: the signed form.
      {Value(std::uint32_t{56487}), "3B A7 F2 06"},
      {Value(std::uint64_t{7}), "3B 07"},
      {Value(true), "20 01"},
      {Value(false), "20 00"},
      {Value(1.5), "87 3F F8 00 00 00 00 00 00"},
      {Value(2.0), "87 40 00 00 00 00 00 00 00"},
      {Value::FromString("ios"), "8B 03 69 6F 73"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.value), c.bytes) << vtotv3::CompactJson(Value(c.value).ToJson());

  std::vector<std::uint8_t> out;
  // The explicit length 5 keeps the NUL and "cd" in the string; a plain literal would already end
  // at "ab". The length byte written is 02, the count up to the NUL, not 05.
  BinaryWriter::WriteString(std::string("ab\0cd", 5), out);
  EXPECT_EQ(Hex(out), "8B 02 61 62");
  out.clear();
  JsonValue nested(rapidjson::kArrayType);
  // The vector is not cleared between the two calls, so the array and the null must each append a
  // complete "N/A" text.
  BinaryWriter::WriteValue(nested, out);
  BinaryWriter::WriteValue(JsonValue(), out);
  EXPECT_EQ(Hex(out), "8B 03 4E 2F 41 8B 03 4E 2F 41");
}

TEST(BinaryWriterTest, TheWorkedPackageIsSeventyBytes) {
  EventList package;
  auto event = std::make_shared<vtotv3::Event>();
  JsonValue root(rapidjson::kObjectType);
  JsonValue data(rapidjson::kObjectType);
  rapidjson::CrtAllocator& a = vtotv3::JsonAllocator();
  data.AddMember("launch_type", JsonValue(100002), a);
  root.AddMember("type", JsonValue(51856), a);
  // RapidJSON moves the added value and leaves its source null, so "data" must have its own member
  // before it goes into the root.
  root.AddMember("data", data, a);
  event->SetRoot(root);
  package.AddEvent(event);
  Set(package, "platform", Value::FromString("ios"));
  std::vector<std::uint8_t> out = {0xEE};  // what the vector held stays in front
  package.SerializeBinary(out);
  EXPECT_EQ(out.size(), 71u);
  // The number after each 93 43 is a count of members or elements: 02 for the root's "events" and
  // "platform", 01 for the single event. The type 51856 is 810 * 64 + 16, and 810 is 6 * 128 + 42,
  // which gives 90 AA 06.
  EXPECT_EQ(Hex(out),
            "EE 9B 93 43 02 8B 06 65 76 65 6E 74 73 93 43 01 13 93 43 02 8B 04 74 79 70 65 3B 90 AA 06 8B 04 64 61 "
            "74 61 93 43 01 8B 0B 6C 61 75 6E 63 68 5F 74 79 70 65 3B A2 9A 0C 8B 08 70 6C 61 74 66 6F 72 6D 8B 03 "
            "69 6F 73");
  EXPECT_EQ(ReadBack(package), R"({"events":[{"type":51856,"data":{"launch_type":100002}}],"platform":"ios"})");
}

TEST(BinaryWriterTest, EventsArrayEdgesAndStructuredParameters) {
  EventList empty;
  // A new package already owns an empty "events" array, so the root counts one member and the
  // array counts zero.
  EXPECT_EQ(Binary(empty), "9B 93 43 01 8B 06 65 76 65 6E 74 73 93 43 00");
  EXPECT_EQ(ReadBack(empty), R"({"events":[]})");

  // Without "events" the root is a flat map of leaves; structured leaves are "N/A".
  EventList flat;
  Set(flat, "ver", Value::FromString("1.0"));
  // Removing "events" leaves "ver" in front, and the two members set afterwards follow it, hence
  // the count 03 in the expected bytes.
  flat.RemoveMember("events");
  JsonValue list(rapidjson::kArrayType);
  // The list gets an element so that the test shows a filled array being replaced by "N/A" as
  // well, not just an empty container like the object below.
  list.PushBack(JsonValue(1), vtotv3::JsonAllocator());
  flat.SetMember("list", list);
  JsonValue object(rapidjson::kObjectType);
  flat.SetMember("object", object);
  EXPECT_EQ(Binary(flat),
            "9B 93 43 03 8B 03 76 65 72 8B 03 31 2E 30 8B 04 6C 69 73 74 8B 03 4E 2F 41 8B 06 6F 62 6A 65 "
            "63 74 8B 03 4E 2F 41");
  EXPECT_EQ(ReadBack(flat), R"({"ver":"1.0","list":"N/A","object":"N/A"})");

  // Parameters holding an array or an object, a null and a text with a NUL inside.
  EventList package;
  auto event = std::make_shared<vtotv3::Event>();
  event->SetType(51856);
  JsonValue array(rapidjson::kArrayType);
  event->SetParameter("array", array);
  JsonValue map(rapidjson::kObjectType);
  event->SetParameter("map", map);
  // Passing the allocator makes RapidJSON copy the five characters. Without it the value would
  // point into the temporary string, which is gone at the end of this statement.
  JsonValue text(std::string("ab\0cd", 5).c_str(), 5, vtotv3::JsonAllocator());
  event->SetParameter("text", text);
  package.AddEvent(event);
  const std::string json = ReadBack(package);
  // Only the three neighbouring parameters are searched for, so other members of the event do not
  // matter here.
  EXPECT_NE(json.find(R"("array":"N/A","map":"N/A","text":"ab")"), std::string::npos) << json;
}

TEST(BinaryWriterTest, BothMinimaAndTheEnvelopeNumbersRoundTrip) {
  EventList package;
  Set(package, "min32", Value(std::numeric_limits<std::int32_t>::min()));
  Set(package, "min64", Value(std::numeric_limits<std::int64_t>::min()));
  Set(package, "max64", Value(std::numeric_limits<std::int64_t>::max()));
  // 1700000000 is held unsigned but lies below 2^31, so it takes the signed form, while 4294967295
  // on the next line does not fit and stays unsigned. Both must read back as the same plain
  // number.
  Set(package, "ts", Value(std::uint32_t{1700000000}));
  Set(package, "big", Value(std::uint32_t{4294967295u}));
  Set(package, "half", Value(-0.5));
  EXPECT_EQ(ReadBack(package), R"({"events":[],"min32":-2147483648,"min64":-9223372036854775808,)"
                               R"("max64":9223372036854775807,"ts":1700000000,"big":4294967295,"half":-0.5})");
}

}  // namespace
