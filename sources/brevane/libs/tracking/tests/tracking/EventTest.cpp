// Tracking events: the text shape and member order of a new event, member and parameter setters,
// the typed getters, the text form in both directions (including foreign and broken bytes), the
// validation codes and the local time stamp under pinned time zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TrackingTestSupport.h"
#include "core/PlatformConfig.h"
#include "sdkutils/Uuid.h"
#include "testkit/TempDir.h"
#include "tracking/Event.h"
#include "tracking/Log.h"
#include "tracking/Value.h"

namespace {

using trackingtest::Bytes;
using trackingtest::MemberNames;
using trackingtest::Text;
using vtotv3::Event;
using vtotv3::Value;

constexpr std::int64_t kNow = 1700000000;
constexpr char kUuid[] = "0f8fad5b-d9cb-469f-a165-70867728950e";

class TrackingEventTest : public ::testing::Test {
 protected:
  std::string Serialized(const Event& event) {
    std::vector<std::uint8_t> buffer;
    event.Serialize(buffer);
    return Text(buffer);
  }
  // An event whose root is the given text.
  std::unique_ptr<Event> Parsed(const std::string& text) {
    auto event = std::make_unique<Event>();
    std::vector<std::uint8_t> buffer = Bytes(text);
    event->Deserialize(buffer);
    EXPECT_TRUE(event->parsedOk) << text;
    return event;
  }

  trackingtest::PinnedZone zone_{"UTC"};
  trackingtest::HandClock clock_{kNow};
};

TEST_F(TrackingEventTest, ANewEventHasDataTimesAndUuidThenTheTypeLast) {
  Event event;
  const std::string uuid = event.GetUUID();
  EXPECT_TRUE(sdkutils::IsUuidText(uuid)) << uuid;
  EXPECT_EQ(Serialized(event), "{\"data\":{},\"ts\":1700000000,\"ts_local\":1700000000,\"uuid\":\"" + uuid + "\"}");
  EXPECT_EQ(event.GetType(), vtotv3::kNoEventType);
  EXPECT_FALSE(event.HasType());
  EXPECT_EQ(event.Validate(), vtotv3::kEventNoType);
  EXPECT_FALSE(event.isInternal);
  EXPECT_EQ(event.queueKind, vtotv3::kQueueNormal);

  event.SetType(51856);
  EXPECT_TRUE(Serialized(event).ends_with(",\"type\":51856}")) << Serialized(event);
  EXPECT_EQ(event.GetType(), 51856u);
  EXPECT_EQ(event.Validate(), vtotv3::kEventValid);

  event.SetType(-1);
  EXPECT_EQ(event.GetType(), 4294967295u);
  EXPECT_TRUE(Serialized(event).ends_with(",\"type\":4294967295}"));

  Event other;
  EXPECT_NE(other.GetUUID(), uuid);
}

TEST_F(TrackingEventTest, ReplacingAMemberMovesTheLastIntoItsPlace) {
  Event event;
  event.SetType(51856);
  ASSERT_EQ(MemberNames(event.GetRoot()), (std::vector<std::string>{"data", "ts", "ts_local", "uuid", "type"}));
  Value later(std::uint32_t{1700000100});
  event.SetMember("ts", later.ToJson());
  EXPECT_EQ(MemberNames(event.GetRoot()), (std::vector<std::string>{"data", "type", "ts_local", "uuid", "ts"}));
  EXPECT_EQ(event.GetRoot()["ts"].GetUint(), 1700000100u);
  EXPECT_TRUE(later.ToJson().IsUint());
  vtotv3::JsonValue number(7);
  event.SetMember("token", number);
  EXPECT_TRUE(number.IsNull()) << "a number is taken over";
  vtotv3::JsonValue text("abc", 3, vtotv3::JsonAllocator());
  event.SetParameter("name", text);
  EXPECT_STREQ(text.GetString(), "abc") << "a string is copied";
  EXPECT_NE(event.GetRoot()["data"]["name"].GetString(), text.GetString());
  EXPECT_TRUE(event.HasMember("token"));
  EXPECT_FALSE(event.HasMember("name"));

  // Stamping again keeps one of each member.
  clock_.Set(kNow + 60);
  event.SetTimestamps();
  EXPECT_EQ(MemberNames(event.GetRoot()).size(), 6u);
  EXPECT_EQ(event.GetRoot()["ts"].GetUint(), kNow + 60);

  // A text that holds a name twice loses one of them and gains none.
  auto twice = Parsed("{\"data\":{\"x\":1,\"x\":2},\"type\":3}");
  Value three(std::int32_t{3});
  twice->SetParameter("x", three.ToJson());
  EXPECT_EQ(Serialized(*twice), "{\"data\":{\"x\":2},\"type\":3}");
}

TEST_F(TrackingEventTest, ParametersAreSetReadAndRemovedByName) {
  Event event;
  event.SetStringParameter("ver", "");
  EXPECT_EQ(event.GetVersion(), "N/A");
  event.SetStringParameter("fat", std::string("tok\0en", 6));
  EXPECT_EQ(event.GetTokenParameter(), "tok");
  struct IntCase {
    Value value;
    std::uint32_t expected;
  };
  const IntCase intCases[] = {
      {Value(std::int32_t{-5}), 0u},
      {Value(std::int64_t{5000000000}), 0u},
      {Value(2.5), 0u},
      {Value(std::int64_t{3000000000}), 3000000000u},
      {Value(std::uint32_t{3000000000u}), 3000000000u},
      {Value(std::int32_t{42}), 42u},
      {Value::FromCString("42"), 0u},
  };
  for (const IntCase& c : intCases) {
    Value value(c.value);
    event.SetParameter("ses_id", value.ToJson());
    EXPECT_EQ(event.GetSessionId(), c.expected) << vtotv3::CompactJson(value.ToJson());
  }
  Value seven(std::int32_t{7});
  event.SetParameter("count", seven.ToJson());
  EXPECT_EQ(event.GetDoubleParameter("count"), 7.0);
  EXPECT_EQ(event.GetCount(), 7u);
  EXPECT_EQ(event.GetDoubleParameter("ver"), 0.0);
  EXPECT_EQ(event.GetDoubleParameter("absent"), 0.0);
  EXPECT_EQ(event.GetBatchMarker(), 0u);

  EXPECT_TRUE(event.HasParameter("count"));
  event.RemoveParameter("count");
  EXPECT_FALSE(event.HasParameter("count"));
  event.RemoveParameter("count");  // absent: nothing happens
  EXPECT_TRUE(event.HasParameter("ver"));

  auto noData = Parsed("{\"type\":1,\"data\":[1]}");
  EXPECT_FALSE(noData->HasParameter("data"));
  EXPECT_FALSE(noData->HasParameter("0"));
  noData->SetStringParameter("ver", "1.0");
  EXPECT_EQ(Serialized(*noData), "{\"type\":1,\"data\":[1]}");
}

TEST_F(TrackingEventTest, DeserializeTakesAnyJsonRootAndReadsUpToTheFirstNul) {
  Event source;
  source.SetType(51856);
  source.SetStringParameter("name", "line\nbreak \xF0\x9F\x8F\x83");
  auto copy = Parsed(Serialized(source));
  EXPECT_EQ(Serialized(*copy), Serialized(source));
  EXPECT_EQ(copy->GetUUID(), source.GetUUID());

  auto array = Parsed("[1,2]");
  EXPECT_EQ(array->GetType(), vtotv3::kNoEventType);
  EXPECT_EQ(array->GetUUID(), "");
  EXPECT_EQ(array->Validate(), vtotv3::kEventNoType);
  Value one(std::int32_t{1});
  array->SetMember("type", one.ToJson());  // a root that is not an object changes nothing
  array->SetParameter("p", one.ToJson());
  array->RemoveParameter("p");
  EXPECT_EQ(Serialized(*array), "[1,2]");

  Event withNul;
  std::vector<std::uint8_t> buffer = Bytes(std::string("{\"type\":5}\0{garbage", 19));
  withNul.Deserialize(buffer);
  EXPECT_TRUE(withNul.parsedOk);
  EXPECT_EQ(withNul.GetType(), 5u);
  EXPECT_EQ(buffer.size(), 20u) << "a NUL was appended after the last byte";

  std::vector<std::uint8_t> ended = Bytes(std::string(" {\"type\":6} \0", 13));
  withNul.Deserialize(ended);
  EXPECT_EQ(ended.size(), 13u) << "already ends in NUL";
  EXPECT_EQ(withNul.GetType(), 6u);
}

TEST_F(TrackingEventTest, ARefusedTextKeepsTheEventAndIsLogged) {
  testkit::TempDir documents;
  const std::string savedDocuments = kiv::PlatformConfig::Instance().documents;
  kiv::PlatformConfig::Instance().documents = documents.Str();
  VTOTv3::SetLogSwitch(true);
  Event event;
  event.SetType(9);
  const std::string before = Serialized(event);
  const std::string deep(100000, '[');
  const std::vector<std::string> refused = {
      "{\"type\":1",
      "not json",
      "{\"a\":1} trailing",
      "",
      std::string("\0{\"type\":1}", 11),
      deep,
      "{\"type\":1,\"fat\":\"eyJhbGciOiJIUzI1NiJ9secretpart\"",
      "[1e400]",
  };
  testing::internal::CaptureStdout();
  for (const std::string& text : refused) {
    std::vector<std::uint8_t> buffer = Bytes(text);
    event.Deserialize(buffer);
    EXPECT_FALSE(event.parsedOk) << text.substr(0, 40);
    EXPECT_EQ(Serialized(event), before);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  VTOTv3::SetLogSwitch(false);
  kiv::PlatformConfig::Instance().documents = savedDocuments;
  EXPECT_NE(out.find("# [Deserializer]: (!) Cannot parse pre-serialized ZLib data!\n"), std::string::npos);
  EXPECT_NE(out.find("# [Event]: Deserialized content: not json\n"), std::string::npos);
  EXPECT_EQ(out.find("secretpart"), std::string::npos) << "the token shows masked only";
  EXPECT_NE(out.find("eyJh... (30 characters)"), std::string::npos) << out;
  EXPECT_NE(out.find("[[[[... (100000 bytes)"), std::string::npos) << "a long text is cut";
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  EXPECT_EQ(lines, 2 * refused.size()) << "one line per log call, whatever bytes the text held";
}

TEST_F(TrackingEventTest, ValidationCodesFollowTheFirstFailingTest) {
  struct Case {
    std::string root;
    int code;
  };
  const std::string uuid = std::string("\"uuid\":\"") + kUuid + "\"";
  const Case cases[] = {
      {"{\"type\":1,\"ts\":5," + uuid + ",\"data\":{}}", vtotv3::kEventValid},
      {"{\"type\":1,\"ts\":5,\"uuid\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\"}", vtotv3::kEventValid},
      {"{\"ts\":5," + uuid + "}", vtotv3::kEventNoType},
      {"{\"type\":-1,\"ts\":5," + uuid + "}", vtotv3::kEventNoType},
      {"{\"type\":1.5,\"ts\":5," + uuid + "}", vtotv3::kEventNoType},
      {"\"text\"", vtotv3::kEventNoType},
      {"{\"type\":1,\"ts\":5}", vtotv3::kEventNoUuid},
      {"{\"type\":1,\"ts\":5,\"uuid\":7}", vtotv3::kEventNoUuid},
      {"{\"type\":1," + uuid + "}", vtotv3::kEventNoTimestamp},
      {"{\"type\":1,\"ts\":5000000000," + uuid + "}", vtotv3::kEventNoTimestamp},
      {"{\"type\":1,\"ts\":5,\"uuid\":\"0f8fad5b-d9cb-469f-a165-70867728950g\"}", vtotv3::kEventBadUuid},
      {"{\"type\":1,\"ts\":5,\"uuid\":\"0f8fad5bd-9cb-469f-a165-70867728950e\"}", vtotv3::kEventBadUuid},
      {"{\"type\":1,\"ts\":5,\"uuid\":\"0f8fad5b-d9cb-469f-a165-70867728950\"}", vtotv3::kEventBadUuid},
      {"{\"type\":1,\"ts\":5,\"uuid\":\"0f8fad5b-d9cb-469f-a165-70867728950e\\u0000\"}", vtotv3::kEventBadUuid},
      {"{\"type\":1,\"ts\":5," + uuid + ",\"data\":{\"p\":\"a\x7f\"}}", vtotv3::kEventControlCharacter},
      {"{\"type\":1,\"ts\":5," + uuid + ",\"data\":{\"p\x7f\":1}}", vtotv3::kEventControlCharacter},
      {"{\"type\":1,\"ts\":5," + uuid + ",\"data\":{\"p\":\"a\\nb\\u0001\"}}", vtotv3::kEventValid},
  };
  for (const Case& c : cases) {
    auto event = Parsed(c.root);
    EXPECT_EQ(event->Validate(), c.code) << c.root;
    EXPECT_EQ(vtotv3::EventRoot_Validate(event->GetRoot()), c.code);
  }
  Event lineFeed;
  lineFeed.SetType(1);
  lineFeed.SetStringParameter("p", "a\nb");
  EXPECT_EQ(lineFeed.Validate(), vtotv3::kEventValid) << "a line feed is written escaped";
  lineFeed.SetStringParameter("p", "a\x7f");
  EXPECT_EQ(lineFeed.Validate(), vtotv3::kEventControlCharacter);
}

TEST_F(TrackingEventTest, LocalTimeStampFollowsTheZoneRules) {
  struct Case {
    const char* zone;
    std::int64_t now;
    std::int64_t offset;
  };
  const Case cases[] = {
      {"Etc/GMT-2", kNow, 7200},            // two hours east, no daylight saving
      {"America/Sao_Paulo", kNow, -10800},  // west of UTC: ts_local is below ts
      {"Europe/Berlin", 1705000000, 3600},  // January: standard time
      {"Europe/Berlin", 1720000000, 7200},  // July: daylight saving time
  };
  for (const Case& c : cases) {
    trackingtest::PinnedZone zone(c.zone);
    clock_.Set(c.now);
    Event event;
    const std::int64_t ts = event.GetRoot()["ts"].GetUint();
    const std::int64_t local = event.GetRoot()["ts_local"].GetUint();
    EXPECT_EQ(ts, c.now) << c.zone;
    EXPECT_EQ(local - ts, c.offset) << c.zone << " at " << c.now;
  }
}

}  // namespace
