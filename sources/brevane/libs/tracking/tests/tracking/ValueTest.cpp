// Tracking values: the empty sentinel and the "N/A" texts, copies that own their texts, and the JSON
// type and text each tag gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tracking/Value.h"

namespace {

using vtotv3::Value;

std::string TextOf(const Value& value) { return value.GetText() == nullptr ? "(null)" : value.GetText(); }

TEST(TrackingValueTest, TextMakersGiveTheSentinelNotAvailableOrACopy) {
  EXPECT_TRUE(Value::FromCString(nullptr).IsEmptySentinel());
  EXPECT_TRUE(Value::Empty().IsEmptySentinel());
  struct Case {
    Value value;
    const char* text;
  };
  const std::string withNul("ab\0cd", 5);
  const Case cases[] = {
      {Value::FromCString(""), "N/A"},   {Value::FromCString("abc"), "abc"}, {Value::FromString(""), "N/A"},
      {Value::FromString("xyz"), "xyz"}, {Value::FromString(withNul), "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.GetTag(), Value::kText);
    EXPECT_FALSE(c.value.IsEmptySentinel()) << c.text;
    EXPECT_EQ(TextOf(c.value), c.text);
  }
  const char original[] = "kept";
  const Value copied = Value::FromCString(original);
  EXPECT_NE(copied.GetText(), original) << "the value keeps a copy of its own";
}

TEST(TrackingValueTest, CopiesOfTheSentinelAreSentinelsAndCopiesOwnTheirTexts) {
  const Value sentinel = Value::Empty();
  const Value sentinelCopy(sentinel);
  EXPECT_TRUE(sentinelCopy.IsEmptySentinel());
  std::vector<Value> padded(3, sentinel);  // a fixed-length parameter list padded with sentinels
  for (const Value& v : padded) EXPECT_TRUE(v.IsEmptySentinel());

  auto* original = new Value(Value::FromCString("level_3"));
  const Value copy(*original);
  Value assigned(1.0f);
  assigned = *original;
  EXPECT_NE(copy.GetText(), original->GetText());
  EXPECT_NE(assigned.GetText(), original->GetText());
  delete original;  // the copies' texts live on (AddressSanitizer reports a shared one)
  EXPECT_EQ(TextOf(copy), "level_3");
  EXPECT_EQ(TextOf(assigned), "level_3");

  Value moved(std::move(assigned));
  EXPECT_EQ(TextOf(moved), "level_3");
  Value number(std::int32_t{5});
  const Value numberCopy(number);
  EXPECT_EQ(numberCopy.GetTag(), Value::kInt32);
  EXPECT_EQ(numberCopy.GetText(), nullptr);
}

TEST(TrackingValueTest, ToJsonGivesTheTagsJsonTypeAndText) {
  struct Case {
    Value value;
    rapidjson::Type type;
    const char* text;
  };
  const Case cases[] = {
      {Value(std::uint32_t{4294967295u}), rapidjson::kNumberType, "4294967295"},
      {Value(std::int32_t{-1}), rapidjson::kNumberType, "-1"},
      {Value(1.5f), rapidjson::kNumberType, "1.5"},
      {Value(0.1f), rapidjson::kNumberType, "0.10000000149011612"},
      {Value(0.1), rapidjson::kNumberType, "0.1"},
      {Value(std::int64_t{-5000000000}), rapidjson::kNumberType, "-5000000000"},
      {Value(std::numeric_limits<std::uint64_t>::max()), rapidjson::kNumberType, "18446744073709551615"},
      {Value(true), rapidjson::kTrueType, "true"},
      {Value(false), rapidjson::kFalseType, "false"},
      {Value::FromCString("a\"b"), rapidjson::kStringType, "\"a\\\"b\""},
      {Value::Empty(), rapidjson::kNullType, "null"},
  };
  for (const Case& c : cases) {
    Value value(c.value);
    const vtotv3::JsonValue& json = value.ToJson();
    EXPECT_EQ(json.GetType(), c.type) << c.text;
    EXPECT_EQ(vtotv3::CompactJson(json), c.text);
  }
  Value unsignedMax(std::uint32_t{4294967295u});
  EXPECT_FALSE(unsignedMax.ToJson().IsInt()) << "stays positive";
  EXPECT_TRUE(unsignedMax.ToJson().IsUint());
}

TEST(TrackingValueTest, EveryToJsonBuildsAFreshFormThatOwnsItsText) {
  Value value = Value::FromCString("first");
  vtotv3::JsonValue taken;
  taken = value.ToJson();  // taken over, as the event setters do: the value's form is null now
  EXPECT_TRUE(value.ToJson().IsString()) << "rebuilt from the text";
  EXPECT_STREQ(value.ToJson().GetString(), "first");
  EXPECT_NE(value.ToJson().GetString(), value.GetText()) << "the form holds its own copy";
  EXPECT_STREQ(taken.GetString(), "first");
}

TEST(TrackingValueTest, AsDoubleReadsEveryNumberKind) {
  vtotv3::JsonValue json;
  json.SetInt(-3);
  EXPECT_EQ(Value::AsDouble(json), -3.0);
  json.SetUint64(std::uint64_t{1} << 40);
  EXPECT_EQ(Value::AsDouble(json), 1099511627776.0);
  json.SetDouble(2.5);
  EXPECT_EQ(Value::AsDouble(json), 2.5);
  json.SetString("7");
  EXPECT_EQ(Value::AsDouble(json), 0.0);
}

}  // namespace
