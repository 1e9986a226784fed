// The conversion of JSON objects into tracking events, its refusals and their lines, the
// game-options event sender's callback, and the installed-from-ad check's flag file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/detections/VtotEventSender.h"
#include "attribution/SearchAdsAttribution.h"
#include "testkit/LogCapture.h"
#include "testkit/ScopedDocuments.h"
#include "tracking/Event.h"

namespace {

using vtotv3::Value;

std::shared_ptr<vtotv3::Event> Convert(const std::string& text, std::int32_t type = 119453) {
  vtotv3::JsonDocument document;
  OnlineFramework::ParseTrackingJson(text, document);
  return OnlineFramework::MakeTrackingEvent(type, document);
}

TEST(TrackingEventConversion, EveryScalarMemberBecomesAParameterOfItsKind) {
  const std::shared_ptr<vtotv3::Event> event =
      Convert(R"({"a": "", "b": 1, "c": 1.5, "d": true, "e": null, "f": [1], "g": {"x": 1}, "h": "text",)"
              R"( "i": 3000000000, "j": -3000000000, "k": 9223372036854775807, "l": 9223372036854775808,)"
              R"( "m": 18446744073709551615, "n": -2147483648, "o": 2.0})");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->GetType(), 119453u);
  const vtotv3::JsonValue& data = event->GetRoot()["data"];
  EXPECT_EQ(event->GetStringParameter("a"), "N/A");
  EXPECT_EQ(event->GetStringParameter("h"), "text");
  EXPECT_TRUE(data["b"].IsInt());
  EXPECT_TRUE(data["c"].IsDouble());
  EXPECT_TRUE(data["d"].IsTrue());
  EXPECT_TRUE(data["o"].IsDouble());
  for (const char* skipped : {"e", "f", "g"}) EXPECT_FALSE(data.HasMember(skipped)) << skipped;
  EXPECT_EQ(data["i"].GetInt64(), 3000000000);
  EXPECT_EQ(data["l"].GetUint64(), 9223372036854775808u);

  // The tags, in the order of the table: int32 first, then double, int64, uint64.
  const struct {
    const char* json;
    Value::Tag tag;
  } cases[] = {{"1", Value::kInt32},
               {"-2147483648", Value::kInt32},
               {"2147483648", Value::kInt64},
               {"3000000000", Value::kInt64},
               {"-3000000000", Value::kInt64},
               {"9223372036854775807", Value::kInt64},
               {"9223372036854775808", Value::kUInt64},
               {"18446744073709551615", Value::kUInt64},
               {"1.5", Value::kDouble},
               {"2.0", Value::kDouble},
               {"1e300", Value::kDouble},
               {"true", Value::kBool},
               {"\"\"", Value::kText},
               {"\"x\"", Value::kText}};
  for (const auto& c : cases) {
    vtotv3::JsonDocument document;
    document.Parse(c.json);
    ASSERT_FALSE(document.HasParseError()) << c.json;
    const std::optional<Value> parameter = OnlineFramework::TrackingParameter(document);
    ASSERT_TRUE(parameter) << c.json;
    EXPECT_EQ(parameter->GetTag(), c.tag) << c.json;
  }
  for (const char* none : {"null", "[]", "{}"}) {
    vtotv3::JsonDocument document;
    document.Parse(none);
    EXPECT_FALSE(OnlineFramework::TrackingParameter(document)) << none;
  }
  // An object whose members are all skipped still makes an event, without parameters.
  const std::shared_ptr<vtotv3::Event> bare = Convert(R"({"e": null, "f": []})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->GetRoot()["data"].ObjectEmpty());
}

TEST(TrackingEventConversion, RefusedInputsGiveTheirLinesAndStatusTwo) {
  testkit::LogCapture log;
  OnlineFramework::SetTrackingReference({});
  const struct {
    std::string text;
    const char* line;
  } cases[] = {
      {"{}", "[AddTrackingEvent] Empty Json received, for event: 77"},
      {"[1,2]", "[AddTrackingEvent] Invalid Json received! Json Content: [1,2] , for event: 77"},
      {"not json", "[AddTrackingEvent] Invalid Json received! Json Content: null , for event: 77"},
      {"", "[AddTrackingEvent] Invalid Json received! Json Content: null , for event: 77"},
      {"{\"a\":1} trailing", "[AddTrackingEvent] Invalid Json received! Json Content: null , for event: 77"},
      // Deeper than a tracking document may nest: not read.
      {std::string(200, '[') + std::string(200, ']'),
       "[AddTrackingEvent] Invalid Json received! Json Content: null , for event: 77"},
      // A valid object with the tracking manager gone.
      {R"({"a": 1})", "[AddTrackingEvent] VTOT instance was deleted!"},
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(OnlineFramework::AddTrackingEventJson(77, c.text), 2) << c.text;
    EXPECT_TRUE(log.Contains(c.line)) << c.text;
  }
}

TEST(VtotEventSender, TheCallbackIsInstalledOnlyWhenEnabledAndRemovedWithTheSender) {
  GameOptions options;
  testkit::LogCapture log;
  {
    VtotEventSender disabled({}, false);
    disabled.Start();
    EXPECT_FALSE(log.Contains("[VtotEventSender]"));
  }
  {
    VtotEventSender sender({}, true);
    sender.Start();
    EXPECT_TRUE(log.Contains("[VtotEventSender] TrackingEventCallback set as notify delegate for Game Options !"));
    // The options hand a queued event to the callback, which converts and adds it (no manager
    // here: refused as such).
    log.Clear();
    VtotEventSender::TrackingEventCallback(119453, R"({"model": "pc"})");
    EXPECT_TRUE(log.Contains("[AddTrackingEvent] VTOT instance was deleted!"));
  }
}

class InstalledFromAdTest : public ::testing::Test {
 protected:
  ~InstalledFromAdTest() override { SearchAdsAttribution::SetCallback(nullptr); }
  // Whether the attribution answer now reaches the check (true) or still the callback set before.
  bool CheckAsked() {
    bool earlierCallback = false;
    SearchAdsAttribution::SetCallback([&](const std::string&, const std::string&) { earlierCallback = true; });
    InstalledFromAdDetection::Check();
    SearchAdsAttribution::OnAttributionAnswer(std::nullopt, std::string("no answer"));
    return !earlierCallback;
  }
  testkit::ScopedDocuments documents_;
};

TEST_F(InstalledFromAdTest, AFlagFileMeansNoRequestAndAnEmptyOrRefusedAnswerWritesNone) {
  testkit::LogCapture log;
  std::filesystem::create_directories(kiv::PlatformConfig::Instance().documents);
  const std::filesystem::path flag = InstalledFromAdDetection::GetFlagPath();
  EXPECT_EQ(flag.filename(), "attribution_check.bin");
  EXPECT_EQ(flag.parent_path(), std::filesystem::path(kiv::PlatformConfig::Instance().documents));

  // Without the flag the check asks; an error answer only logs.
  EXPECT_TRUE(CheckAsked());
  EXPECT_TRUE(log.Contains("[InstalledFromAdDetection] no answer"));
  // Both texts empty: nothing, no flag. An attribution the tracking manager does not take: no flag.
  InstalledFromAdDetection::OnAttribution("", "");
  EXPECT_FALSE(std::filesystem::exists(flag));
  OnlineFramework::SetTrackingReference({});
  InstalledFromAdDetection::OnAttribution(R"({"iad-attribution": "true"})", "");
  EXPECT_TRUE(log.Contains("[InstalledFromAdDetection] Failed to queue the event"));
  EXPECT_FALSE(std::filesystem::exists(flag));

  std::ofstream(flag.string()).close();
  log.Clear();
  EXPECT_FALSE(CheckAsked());
  EXPECT_TRUE(log.Contains("[InstalledFromAdDetection] Flag present on system. Event sent in the past"));
}

}  // namespace
