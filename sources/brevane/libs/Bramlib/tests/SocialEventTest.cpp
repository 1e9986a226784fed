// The community event record: its status, version and classification readers over the JSON types
// a server may send, the place "event_type" takes when it is set, and the state comparison.
#include "Bramlib/SocialEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

SocialEvent Make(const std::string& json) {
  vtotv3::JsonDocument document;
  document.Parse(json.c_str());
  EXPECT_FALSE(document.HasParseError()) << json;
  return SocialEvent(static_cast<const vtotv3::JsonValue&>(document));
}

TEST(SocialEventTest, StatusIsReadByExactText) {
  const struct {
    const char* json;
    SocialEventStatus status;
  } cases[] = {
      {R"({"status":"started"})", kStatusStarted},
      {R"({"status":"unstarted"})", kStatusUnstarted},
      {R"({"status":"ended"})", kStatusEnded},
      {R"({"status":"Started"})", kStatusOther},
      {R"({"status":"started "})", kStatusOther},
      {R"({"status":2})", kStatusOther},
      {R"({})", kStatusOther},
      {R"(["started"])", kStatusOther},
  };
  for (const auto& c : cases) EXPECT_EQ(Make(c.json).GetStatus(), c.status) << c.json;
}

TEST(SocialEventTest, VersionReadsIntegersAndNumericTextsAndLeavesTheCallerOtherwise) {
  const struct {
    const char* json;
    std::int32_t result;
    std::int32_t version;  // what the caller's -5 becomes
  } cases[] = {
      {R"({"_version":12})", 0, 12},
      {R"({"_version":"12"})", 0, 12},
      {R"({"_version":" 7x"})", 0, 7},
      {R"({"_version":"ab"})", 0, 0},
      {R"({"_version":"-3"})", 0, -3},
      {R"({"_version":"99999999999"})", 0, INT_MAX},
      {R"({"_version":"-99999999999"})", 0, INT_MIN},
      {R"({"_version":true})", SocialEvent::kMemberMissing, -5},
      {R"({"_version":4294967296})", SocialEvent::kMemberMissing, -5},
      {R"({"_version":1.5})", SocialEvent::kMemberMissing, -5},
      {R"({})", SocialEvent::kMemberMissing, -5},
  };
  for (const auto& c : cases) {
    std::int32_t version = -5;
    EXPECT_EQ(Make(c.json).GetVersion(version), c.result) << c.json;
    EXPECT_EQ(version, c.version) << c.json;
  }
  // Where a version is needed without a result, an unreadable one counts as 0.
  EXPECT_EQ(Make(R"({"_version":true})").Version(), 0);
}

TEST(SocialEventTest, EventTypeIsAThirtyTwoBitIntegerOrNone) {
  const struct {
    const char* json;
    std::int32_t type;
  } cases[] = {
      {R"({"event_type":1})", kTypeParticipation}, {R"({"event_type":0})", kTypeAdvertisement},
      {R"({"event_type":"1"})", kTypeNone},        {R"({"event_type":1.0})", kTypeNone},
      {R"({"event_type":4294967297})", kTypeNone}, {R"({})", kTypeNone},
  };
  for (const auto& c : cases) EXPECT_EQ(Make(c.json).GetEventType(), c.type) << c.json;
}

TEST(SocialEventTest, GetStringCopiesOnlyStrings) {
  const SocialEvent event = Make(R"({"id":"e1","name":3})");
  std::string out = "kept";
  EXPECT_EQ(event.GetString("name", out), SocialEvent::kMemberMissing);
  EXPECT_EQ(event.GetString("missing", out), SocialEvent::kMemberMissing);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(event.GetString("id", out), 0);
  EXPECT_EQ(out, "e1");
}

TEST(SocialEventTest, SettingTheTypeMovesTheLastMemberIntoItsPlaceAndAppendsIt) {
  SocialEvent event = Make(R"({"id":"e1","event_type":0,"name":"n","status":"started"})");
  rapidjson::CrtAllocator allocator;
  event.SetEventType(kTypeParticipating, allocator);
  EXPECT_EQ(event.ToJson(), R"({"id":"e1","status":"started","name":"n","event_type":2})");
  EXPECT_EQ(event.GetEventType(), kTypeParticipating);
  // A fresh record gains the member at its end.
  SocialEvent fresh = Make(R"({"id":"e2"})");
  fresh.SetEventType(kTypeAdvertisement, allocator);
  EXPECT_EQ(fresh.ToJson(), R"({"id":"e2","event_type":0})");
  // A record copied from a value owns its strings: the source may go at once.
  std::unique_ptr<SocialEvent> copy;
  {
    vtotv3::JsonDocument source;
    source.Parse(R"({"id":"gone soon","status":"ended"})");
    copy = std::make_unique<SocialEvent>(static_cast<const vtotv3::JsonValue&>(source));
  }
  EXPECT_EQ(copy->ToJson(), R"({"id":"gone soon","status":"ended"})");
}

TEST(SocialEventTest, StateDiffersOnlyOnStatusVersionAndType) {
  const SocialEvent base = Make(R"({"id":"e","status":"started","_version":3,"event_type":1,"name":"a"})");
  const struct {
    const char* json;
    bool differs;
  } cases[] = {
      {R"({"id":"x","status":"started","_version":"3","event_type":1,"name":"b","description":"d"})", false},
      {R"({"id":"e","status":"ended","_version":3,"event_type":1})", true},
      {R"({"id":"e","status":"started","_version":4,"event_type":1})", true},
      {R"({"id":"e","status":"started","_version":3,"event_type":2})", true},
      {R"({"id":"e","status":"started","_version":3})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SocialEvent::StateDiffers(base, Make(c.json)), c.differs) << c.json;
    EXPECT_EQ(SocialEvent::StateDiffers(Make(c.json), base), c.differs) << c.json;
  }
}

}  // namespace

namespace {

TEST(SocialEventTest, OutsideTextIsTakenOnlyWhenItCanBeWrittenBackWhole) {
  const struct {
    std::string text;
    bool taken;
  } cases[] = {
      {R"({"id":"a","n":1.5,"x":[1,{"y":null}]})", true},
      {std::string(R"({"id":"a"})") + '\0' + "trailing bytes after the padding", true},
      // A real beyond the double range reads as infinite, which JSON cannot write.
      {R"({"id":"a","big":2333323333e300})", false},
      {R"([{"big":-2333323333e300}])", false},
      {std::string(129, '[') + std::string(129, ']'), false},
      {std::string(128, '[') + std::string(128, ']'), true},
      {R"({"id":)", false},
  };
  for (const auto& c : cases) {
    vtotv3::JsonDocument document;
    EXPECT_EQ(SocialEvent::ParseOutside(c.text, document), c.taken) << c.text.substr(0, 60);
  }
}

}  // namespace
