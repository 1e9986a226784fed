// The CRM configuration monitors over the real CRM manager: the switches they read from the
// configuration notice (and the kinds they skip), their registrations, and the advertising events'
// report.
#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "OnlineFramework/detections/InGameBrowserNotification.h"
#include "OnlineFramework/detections/LimitationPopupNotification.h"
#include "OnlineFramework/detections/VtadsTrackingNotifications.h"
#include "OnlineFramework/utils/Utils.h"
#include "crm/CrmManager.h"
#include "testkit/LogCapture.h"
#include "testkit/ScopedDocuments.h"
#include "vtwebtools/Json.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

// The configuration notice's document around a "game" section.
Json::Value Notice(const std::string& game, const std::string& type = "18") {
  return Parse(R"({"crm_action_type": )" + type + R"(, "config_object": {"game": )" + game + "}}");
}

class CrmMonitorsTest : public ::testing::Test {
 protected:
  CrmMonitorsTest() : crm_(CrmManager::CreateInstance()) {}
  // A configuration applied as the online client's config store applies it: the manager notifies.
  void Apply(const std::string& text) {
    crm_->Reset();
    ASSERT_EQ(crm_->Initialize(Parse(text), false), 0) << text;
  }

  testkit::ScopedDocuments documents_;
  std::shared_ptr<CrmManager> crm_;
};

TEST_F(CrmMonitorsTest, TheLimitationPopupSwitchFollowsTheNoticesOfTheRightKind) {
  const struct {
    Json::Value document;
    bool expected;  // the flag after the notice, starting from true
  } cases[] = {
      {Notice(R"({"13yolimitationpopup": {"enabled": false}})"), false},
      {Notice(R"({"13yolimitationpopup": {"enabled": 0}})"), false},
      {Notice(R"({"13yolimitationpopup": {"enabled": null}})"), false},
      // 18 written as a floating-point or an unsigned number is another kind: ignored.
      {Notice(R"({"13yolimitationpopup": {"enabled": false}})", "18.0"), true},
      {[] {
         Json::Value notice = Notice(R"({"13yolimitationpopup": {"enabled": false}})");
         notice["crm_action_type"] = Json::UInt(18);
         return notice;
       }(),
       true},
      {Notice(R"({"13yolimitationpopup": {"enabled": false}})", "17"), true},
      // Sections of the wrong kind, or a switch that is a text, an array or an object, are skipped.
      {Notice(R"({"13yolimitationpopup": {"enabled": "false"}})"), true},
      {Notice(R"({"13yolimitationpopup": {"enabled": [false]}})"), true},
      {Notice(R"({"13yolimitationpopup": {"enabled": {}}})"), true},
      {Notice(R"({"13yolimitationpopup": [false]})"), true},
      {Notice(R"({"13yolimitationpopup": 3})"), true},
      {Notice(R"("game")"), true},
      {Notice(R"({"other": {"enabled": false}})"), true},
      {Parse(R"({"crm_action_type": 18})"), true},
      {Parse(R"([18])"), true},
  };
  for (const auto& c : cases) {
    onlineframework::LimitationPopupEnabled().store(true);
    LimitationPopupNotification::CrmCallback(nullptr, true, c.document);
    EXPECT_EQ(onlineframework::LimitationPopupEnabled().load(), c.expected) << c.document.toStyledString();
  }

  // Through the manager: a configuration without the section keeps the flag clear, one with it
  // sets it, a later one clears it; a destroyed listener hears nothing more.
  {
    LimitationPopupNotification listener(crm_);
    EXPECT_FALSE(onlineframework::LimitationPopupEnabled().load());
    Apply(R"({"pointcut_actions": [], "game": {}})");
    EXPECT_FALSE(onlineframework::LimitationPopupEnabled().load());
    Apply(R"({"pointcut_actions": [], "game": {"13yolimitationpopup": {"enabled": true}}})");
    EXPECT_TRUE(onlineframework::LimitationPopupEnabled().load());
    Apply(R"({"pointcut_actions": [], "game": {"13yolimitationpopup": {"enabled": false}}})");
    EXPECT_FALSE(onlineframework::LimitationPopupEnabled().load());
  }
  Apply(R"({"pointcut_actions": [], "game": {"13yolimitationpopup": {"enabled": true}}})");
  EXPECT_FALSE(onlineframework::LimitationPopupEnabled().load());
}

TEST_F(CrmMonitorsTest, TheHelpDeskSwitchIsLoggedOnEveryNoticeThatCarriesIt) {
  testkit::LogCapture log;
  InGameBrowserNotification monitor(crm_);
  EXPECT_FALSE(onlineframework::HelpDeskEnabled().load());
  monitor.Initialize();
  EXPECT_TRUE(log.Contains("[Detection] CrmStaticCallback set as notify delegate for CRM!"));

  Apply(R"({"pointcut_actions": [], "game": {"helpshift": {"enabled": true}}})");
  EXPECT_TRUE(onlineframework::HelpDeskEnabled().load());
  Apply(R"({"pointcut_actions": [], "game": {"helpshift": {"enabled": true}}})");
  EXPECT_EQ(log.Count("Help desk enebled status was changed to 1"), 2u);
  // No test of the action type here; a missing member or one of the wrong kind changes nothing.
  for (const char* game : {R"({})", R"({"helpshift": {"enabled": "no"}})", R"({"helpshift": 1})"}) {
    InGameBrowserNotification::CrmStaticCallback(&monitor, true, Notice(game, "3"));
    EXPECT_TRUE(onlineframework::HelpDeskEnabled().load()) << game;
  }
  InGameBrowserNotification::CrmStaticCallback(&monitor, true, Notice(R"({"helpshift": {"enabled": false}})", "3"));
  EXPECT_FALSE(onlineframework::HelpDeskEnabled().load());
  EXPECT_EQ(log.Count("Help desk enebled status was changed to 0"), 1u);

  // Closed, it hears no more notices.
  monitor.Close();
  Apply(R"({"pointcut_actions": [], "game": {"helpshift": {"enabled": true}}})");
  EXPECT_FALSE(onlineframework::HelpDeskEnabled().load());
}

TEST_F(CrmMonitorsTest, TheAdsReportListsTheEnabledWatchedEvents) {
  testkit::LogCapture log;
  VtadsTrackingNotifications monitor(crm_, {});
  monitor.Initialize();
  // Before the CRM manager is initialised a run logs nothing of the report.
  monitor.Run();
  EXPECT_FALSE(log.Contains("VTAds"));
  EXPECT_FALSE(log.Contains("List with activated tracking ads server events"));

  // The ads-flow switch off: the caching lines and an empty list (the notice reports too).
  Apply(R"({"pointcut_actions": []})");
  EXPECT_TRUE(log.Contains("[Detection] Disabled VTAds banner caching"));
  EXPECT_TRUE(log.Contains("[Detection] Disabled VTAds fullscreen caching"));
  EXPECT_TRUE(log.Contains("[Detection] List with activated tracking ads server events:[]"));

  Apply(R"({"pointcut_actions": [], "tracking": {"track_ads_flow": {"enabled": true}}})");
  EXPECT_TRUE(log.Contains("List with activated tracking ads server events:[219670,219671]"));
  crm_->adBannerCaching.store(true);
  EXPECT_EQ(monitor.ReportActiveEvents(), "[219670,219671]");
  EXPECT_TRUE(log.Contains("[Detection] Enabled VTAds banner caching"));
  Apply(R"({"pointcut_actions": [], "tracking": {"track_ads_flow": {"enabled": true}, "disabled_events": [219670]}})");
  EXPECT_TRUE(log.Contains("List with activated tracking ads server events:[219671]"));

  // A second Initialize appends the two events again: four entries, each reported.
  monitor.Initialize();
  EXPECT_EQ(monitor.WatchedEvents().size(), 4u);
  Apply(R"({"pointcut_actions": [], "tracking": {"track_ads_flow": {"enabled": true}, "disabled_events": []}})");
  EXPECT_TRUE(log.Contains("List with activated tracking ads server events:[219670,219671,219670,219671]"));

  // Closed, its runs report nothing, but the notices still do.
  monitor.Close();
  log.Clear();
  monitor.Run();
  EXPECT_FALSE(log.Contains("List with activated"));
  Apply(R"({"pointcut_actions": []})");
  EXPECT_TRUE(log.Contains("List with activated tracking ads server events:[]"));
}

TEST(CrmPathReader, StepsOnlyThroughObjectsAndReadsOnlySwitchKinds) {
  const Json::Value document = Parse(R"({"a": {"b": {"on": true, "n": 2, "z": 0.0, "t": "x", "o": {}}}, "s": "a"})");
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "b", "on"}), std::optional<bool>(true));
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "b", "n"}), std::optional<bool>(true));
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "b", "z"}), std::optional<bool>(false));
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "b", "t"}), std::nullopt);
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "b", "o"}), std::nullopt);
  EXPECT_EQ(onlineframework::SwitchAt(document, {"s", "b"}), std::nullopt);
  EXPECT_EQ(onlineframework::SwitchAt(document, {"a", "missing"}), std::nullopt);
  EXPECT_EQ(onlineframework::FindPath(Json::Value(), {"a"}), nullptr);
  EXPECT_EQ(onlineframework::FindPath(Parse("[1]"), {"a"}), nullptr);
}

}  // namespace
