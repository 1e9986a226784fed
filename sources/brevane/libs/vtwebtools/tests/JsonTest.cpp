/*
 * Checks the JSON helpers built on jsoncpp: parsing text into a JsonValue, typed reads from it,
 * and writing it back in compact or styled form. Failures come back as result codes, and the tests
 * also check what happens to the output argument. In the tables 0 is success, -100002 a value of
 * the wrong type and -100003 a null one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vtwebtools/Json.h"
#include "vtwebtools/Result.h"

namespace {

namespace JsonReader = vtwebtools::JsonReader;
using vtwebtools::JsonValue;
using vtwebtools::JsonWriter;

// A failed parse is recorded with EXPECT, since the fatal ASSERT macros need a function returning
// void. The caller then goes on with whatever the value holds.
Json::Value Parsed(const std::string& text) {
  JsonValue value;
  EXPECT_EQ(JsonReader::Parse(value, text), vtwebtools::kSuccess) << text;
  return value;
}

TEST(JsonHelpers, ParsesWithCommentsAndRefusesBadText) {
  JsonValue value;
  EXPECT_EQ(JsonReader::Parse(value, "// note\n{\"a\": 1 /* one */}"), vtwebtools::kSuccess);
  EXPECT_EQ(value["a"].asInt(), 1);
  // The last text nests 5000 arrays and closes none. It has to come back as an error code like the
  // short ones, not as an exception or a crash.
  const std::vector<std::string> badTexts = {"{", "{\"a\":}", "[1,,2]", "tru", "\"open", std::string(5000, '[')};
  for (const std::string& bad : badTexts) {
    JsonValue kept;
    // The value is filled beforehand so that a parse which clears its target before failing would
    // show.
    kept["x"] = 7;
    EXPECT_EQ(JsonReader::Parse(kept, bad), vtwebtools::kErrorInvalidArgument) << bad.substr(0, 10);
    EXPECT_EQ(kept["x"].asInt(), 7);  // untouched
  }
  value.FromText("[1, 2]");
  EXPECT_TRUE(value.isArray());
  // Unlike Parse, FromText does not keep the old value on bad text: the array read before is gone
  // and null takes its place.
  value.FromText("not json");
  EXPECT_TRUE(value.isNull());
  JsonValue copy;
  // The source is a temporary that is gone by the next statement, so the copy has to own its
  // nested members.
  copy.CopyFrom(Parsed("{\"deep\": {\"k\": \"v\"}}"));
  EXPECT_EQ(copy["deep"]["k"].asString(), "v");
}

// The JSON library pairs a high surrogate with whatever escape follows it and reads a lone minus
// as 0; neither invents a value here.
TEST(JsonHelpers, OnlyRealSurrogatePairsAndNumbersAreRead) {
  struct Case {
    const char* text;
    const char* decoded;  // the one string of the array, or null when the text is refused
  };
  // The pair d83d, dc41 gives 0x10000 + (0x3d << 10) + 0x41 = U+1F441, four bytes in UTF-8. Text
  // is refused when a high surrogate is not followed directly by a low one, or when a low one
  // comes first. Member names follow the same rule as strings.
  const Case cases[] = {
      {R"(["\ud83d\udc41"])", "\xf0\x9f\x91\x81"},
      {R"(["a\u00e9\u20ac-"])", "a\xc3\xa9\xe2\x82\xac-"},
      {R"(["\ud83d\u0041"])", nullptr},
      {R"(["\ud800\u0041"])", nullptr},
      {R"(["\udbff\u1234"])", nullptr},
      {R"(["\ud83d\ud83d\udc41"])", nullptr},
      {R"(["\udc41"])", nullptr},
      {R"(["\udc41\ud83d"])", nullptr},
      {R"(["x\ud83d"])", nullptr},
      {R"({"\ud83d\u0041": 1})", nullptr},
      {"[-]", nullptr},
      {"-", nullptr},
      {R"({"a":-})", nullptr},
      {"[-x]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue value;
    const int result = JsonReader::Parse(value, c.text);
    if (!c.decoded) {
      EXPECT_EQ(result, vtwebtools::kErrorInvalidArgument);
      EXPECT_TRUE(value.isNull());
      continue;
    }
    ASSERT_EQ(result, vtwebtools::kSuccess);
    EXPECT_EQ(value[0].asString(), c.decoded);
  }
  // Minus signs of numbers, and escapes and signs inside strings and comments, stay as they were.
  const Json::Value numbers = Parsed("[-1, -0.5, 2e-3, -7E+2] // \"\\udc41 -\n/* \\ud83d \" - */");
  // The comments behind the array hold a surrogate escape, an unmatched quote and lone minus
  // signs. None of these may make the parser refuse the text.
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers[0].asInt(), -1);
  EXPECT_EQ(numbers[1].asDouble(), -0.5);
  EXPECT_EQ(numbers[2].asDouble(), 0.002);
  EXPECT_EQ(numbers[3].asDouble(), -700);
  // In the JSON text the backslash is itself escaped, so udc41 is plain text here and not half a
  // surrogate pair.
  EXPECT_EQ(Parsed(R"({"-": "\\udc41 \" -"})")["-"].asString(), "\\udc41 \" -");
}

TEST(JsonHelpers, TypedGetters) {
  const Json::Value doc = Parsed(
      R"({"i": -5, "big": 4294967295, "r": 1.5, "b": true, "s": "text", "n": null, "o": {}, "a": [], "huge": 5000000000})");
  // A missing member gives the same code as an explicit null, because a const lookup in jsoncpp
  // yields a null value for an unknown name.
  const struct {
    const char* member;
    int intResult, boolResult, stringResult;
  } cases[] = {
      {"i", 0, -100002, -100002},       {"big", 0, -100002, -100002},     {"r", -100002, -100002, -100002},
      {"b", -100002, 0, -100002},       {"s", -100002, -100002, 0},       {"n", -100003, -100003, -100003},
      {"o", -100002, -100002, -100002}, {"a", -100002, -100002, -100002}, {"missing", -100003, -100003, -100003},
  };
  for (const auto& c : cases) {
    // The starting values are ones no member holds, so a getter that writes before it fails is
    // noticed.
    std::int32_t i = 99;
    bool b = false;
    std::string s = "unchanged";
    EXPECT_EQ(JsonValue::GetInt(doc[c.member], i), c.intResult) << c.member;
    EXPECT_EQ(JsonValue::GetBool(doc[c.member], b), c.boolResult) << c.member;
    EXPECT_EQ(JsonValue::GetString(doc[c.member], s), c.stringResult) << c.member;
    if (c.intResult != 0) {
      EXPECT_EQ(i, 99) << c.member;
    }
    if (c.stringResult != 0) {
      EXPECT_EQ(s, "unchanged") << c.member;
    }
  }
  std::int32_t i = 0;
  EXPECT_EQ(JsonValue::GetInt(doc["big"], i), 0);
  EXPECT_EQ(i, -1);  // the low 32 bits
  EXPECT_EQ(JsonValue::GetInt(doc["huge"], i), 0);
  // 5000000000 - 4294967296 = 705032704: larger integers wrap to their low 32 bits and still count
  // as success.
  EXPECT_EQ(i, 705032704);
  EXPECT_EQ(JsonValue::GetInt(doc["i"], i), 0);
  EXPECT_EQ(i, -5);

  // Here a missing member differs from a null one: an object without the member gives -100002, a
  // null member -100003. A container that is null or an array also gives -100003.
  const struct {
    const char* value;
    const char* member;
    int result;
    std::string text;
  } members[] = {{R"({"k": "v"})", "k", 0, "v"},       {R"({"k": 1})", "k", -100002, ""},
                 {R"({"k": null})", "k", -100003, ""}, {R"({"k": "v"})", "other", -100002, ""},
                 {"null", "k", -100003, ""},           {R"(["k"])", "k", -100003, ""}};
  for (const auto& m : members) {
    std::string text;
    EXPECT_EQ(JsonValue::GetStringMember(Parsed(m.value), m.member, text), m.result) << m.value;
    EXPECT_EQ(text, m.text);
  }
  // Null counts as an object, which is why a fresh writer further down reports IsObject although
  // it prints null.
  EXPECT_TRUE(JsonValue::IsObject(Json::Value()));
  EXPECT_TRUE(JsonValue::IsObject(Json::Value(Json::objectValue)));
  EXPECT_FALSE(JsonValue::IsObject(Json::Value(Json::arrayValue)));
  EXPECT_FALSE(JsonValue::IsNotNull(Json::Value()));
  EXPECT_TRUE(JsonValue::IsNotNull(Json::Value(0)));
}

TEST(JsonHelpers, WriterBuildsObjectsMemberByMember) {
  {
    JsonWriter writer;
    EXPECT_TRUE(writer.IsObject());
    EXPECT_EQ(writer.ToString(), "null\n");
  }
  {
    JsonWriter writer;
    writer.SetString("replaced");
    EXPECT_FALSE(writer.IsObject());
    EXPECT_EQ(writer.AddIntMember("n", 7), 0);  // the text is replaced by an object
    EXPECT_EQ(writer.ToString(), "{\"n\":7}\n");
  }
  {
    JsonWriter writer;
    EXPECT_EQ(writer.AddMember("k", "first"), 0);
    EXPECT_EQ(writer.AddMember("k", std::string("second")), 0);  // the second value stays
    EXPECT_EQ(writer.AddMember("d", 0.5), 0);
    // A null text is refused and adds no member, as the output below shows.
    EXPECT_EQ(writer.AddMember("null", static_cast<const char*>(nullptr)), vtwebtools::kErrorInvalidArgument);
    JsonWriter nested;
    nested.SetBool(true);
    // GetCurrent gives access to the value being built, so a member can be set without AddMember.
    writer.GetCurrent()["flag"] = nested.GetCurrent();
    std::string out = "old text";
    writer.ToString(out);
    // Members come out sorted by name, not in the order they were added, and the old text of the
    // string is replaced.
    EXPECT_EQ(out, "{\"d\":0.5,\"flag\":true,\"k\":\"second\"}\n");
  }
  {
    JsonWriter writer;
    writer.SetBool(false);
    EXPECT_EQ(writer.AddMember("null", static_cast<const char*>(nullptr)), vtwebtools::kErrorInvalidArgument);
    EXPECT_EQ(writer.ToString(), "{}\n");  // the object conversion happened all the same
  }
}

TEST(JsonHelpers, StyledTextKeepsItsLayout) {
  // Styled text indents by three spaces, sorts members by name and puts a space on both sides of
  // the colon. An array holding a non-empty object is broken over several lines even when it is
  // short.
  const struct {
    const char* json;
    std::string styled;
  } cases[] = {
      {"null", "null\n"},
      {"{}", "{}\n"},
      {"[]", "[]\n"},
      {R"({"b": 1, "a": "x"})", "{\n   \"a\" : \"x\",\n   \"b\" : 1\n}\n"},
      {R"([1, 2, "three"])", "[ 1, 2, \"three\" ]\n"},
      {R"({"list": [{"k": true}], "o": {"inner": []}})",
       "{\n   \"list\" : [\n      {\n         \"k\" : true\n      }\n   ],\n   \"o\" : {\n      \"inner\" : []\n   "
       "}\n}\n"},
      // A member whose line passes 74 columns stays on its line.
      {R"({"key": "0123456789012345678901234567890123456789012345678901234567890123456789"})",
       "{\n   \"key\" : \"0123456789012345678901234567890123456789012345678901234567890123456789\"\n}\n"},
      // A short array stays on one line; one that would pass the margin takes a line per element.
      {R"({"a": ["aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee"]})",
       "{\n   \"a\" : [ \"aaaaaaaaaa\", \"bbbbbbbbbb\", \"cccccccccc\", \"dddddddddd\", \"eeeeeeeeee\" ]\n}\n"},
      {R"({"a": ["aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee", "ffff"]})",
       "{\n   \"a\" : [\n      \"aaaaaaaaaa\",\n      \"bbbbbbbbbb\",\n      \"cccccccccc\",\n      \"dddddddddd\",\n"
       "      \"eeeeeeeeee\",\n      \"ffff\"\n   ]\n}\n"},
      {R"({"r": 0.5, "u": 4294967295, "neg": -3, "s": "q\"\\\n"})",
       "{\n   \"neg\" : -3,\n   \"r\" : 0.5,\n   \"s\" : \"q\\\"\\\\\\n\",\n   \"u\" : 4294967295\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonWriter::StyledText(Parsed(c.json)), c.styled) << c.json;
  // The compact form has no spaces but still ends with a newline.
  EXPECT_EQ(JsonWriter::CompactText(Parsed(R"({"b": [1, 2], "a": null})")), "{\"a\":null,\"b\":[1,2]}\n");
}

}  // namespace
