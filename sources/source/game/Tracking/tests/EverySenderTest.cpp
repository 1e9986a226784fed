// Every event the code sends names only parameters that the built-in descriptor lists for its id,
// swept in one pass: the tracking SDK's own events, the CRM's events (its typed events and its log
// actions' pointcut events), the web pop-ups library's click and install events, the community
// events' action event, and the game's events as the game tracking manager builds their rows (no
// missing and no unnecessary parameter).
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "Bramlib/SocialEventsManager.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "GameStates/PopUps/TrackScreenChange.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "crm/CrmCampaign.h"
#include "crm/CrmTracking.h"
#include "popupslib/internal/PopUpRecords.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"
#include "thread/MainThreadQueue.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/TrackingJson.h"
#include "tracking/TrackingManager.h"

namespace {

class EverySenderTest : public testkit::GameStage {
 protected:
  // The names of the event's "data" that its descriptor entry does not list ("<unknown id>" when
  // there is no entry).
  std::vector<std::string> Unlisted(const AppTrackingManager& manager, const vtotv3::Event& event) const {
    const std::vector<kiv::String>* names = manager.DescriptorNames(static_cast<std::int32_t>(event.GetType()));
    if (!names) return {"<unknown id " + std::to_string(event.GetType()) + ">"};
    std::set<std::string> listed;
    for (const kiv::String& name : *names) listed.insert(std::string(name.View()));
    std::vector<std::string> unlisted;
    const vtotv3::JsonValue* data = vtotv3::FindMemberValue(event.GetRoot(), "data");
    if (!data || !data->IsObject()) return unlisted;
    for (auto member = data->MemberBegin(); member != data->MemberEnd(); ++member) {
      const std::string name(member->name.GetString(), member->name.GetStringLength());
      if (listed.count(name) == 0) unlisted.push_back(name);
    }
    return unlisted;
  }
};

TEST_F(EverySenderTest, EverySentEventValidatesAgainstTheBuiltInDescriptor) {
  const std::vector<TrackingMgr::TrackerMaker> saved = TrackingMgr::SetTrackerMakers({});
  InstallGameTrackers([] { return true; });
  CurrencyManager currencies;
  AppTrackingManager manager;

  // The SDK's own events with parameters.
  std::vector<std::shared_ptr<vtotv3::Event>> events = {
      std::make_shared<vtotv3::LaunchResumeEvent>(false, true, false, 50, 7),
      std::make_shared<vtotv3::UserDeviceEvent>(),
      std::make_shared<vtotv3::IdentifiersChangedEvent>("a", "b", "c", "d", 1),
      vtotv3::MakeErrorEvent(131754, "a reason", "N/A"),
  };
  // The CRM's typed events, caught on their way to the facade.
  SetCrmEventSink([&events](const std::shared_ptr<vtotv3::Event>& event) {
    events.push_back(event);
    return 1;
  });
  for (const char* record :
       {R"({"type":51852,"data":{"campaign_list":"a,b"}})",
        R"({"type":51855,"data":{"campaign_id":"c1","pointcut_arguments":"{}","pointcut_id":"launch",
            "reward_amount":3,"reward_name":"soft","bundle_string":"","description":"d"}})",
        R"({"type":221908,"data":{"campaign_id":"c1","quantity":1,"item":"bundle","zinnet_action":221909,
            "zinnet_error":"DEFINE USE_ZINNET NOT ENABLE!"}})"}) {
    Json::Value value;
    Json::Reader().parse(record, value);
    EXPECT_TRUE(SendCrmTrackingEvent(value)) << record;
  }
  // The log actions' pointcut events (193503, 193595, 193597), as a fired campaign of each log type
  // sends them, with every argument the pointcut log event reads.
  ASSERT_FALSE(CrmPointcutIds().empty());
  const std::string pointcut = CrmPointcutIds().begin()->first;
  for (const std::int32_t type : {kCrmActionLog, kCrmActionLogName, kCrmActionLogStats}) {
    CrmCampaign campaign(nullptr, true);
    campaign.actionType = type;
    campaign.actionArguments["pointcut_id"] = pointcut;
    campaign.actionArguments["stats_name"] = "runs";
    Json::Value arguments;
    Json::Reader().parse(R"({"section":"shop","first_time":true,"resumed":false,"store":"s","item":"i","level":3,
                             "quantity":2,"mission":"m","success":true,"trophy":"t","popup_id":"p"})",
                         arguments);
    campaign.SendLogEvent(arguments);
  }
  SetCrmEventSink(nullptr);
  // The web pop-ups library's click and install events, as it posts them.
  PopUpClickRecord click;
  click.clickTypeRedirection = "https://example.invalid/";
  click.pointcutArguments = "{}";
  click.pointcutId = "launch";
  click.popupId = "p1";
  click.popupType = 2;
  click.promotedGame = "G1";
  click.actionId = "a1";
  click.clickType = ClassifyPopUpLink("goto:somewhere");
  events.push_back(MakePopUpClickEvent(click));
  PopUpInstallRecord install;
  install.clickTypeRedirection = "store";
  install.promotedGame = "G1";
  install.pointcutArguments = "{}";
  install.pointcutId = "launch";
  install.popupId = "p1";
  install.hostGame = "H1";
  install.actionId = "a1";
  install.popupType = 2;
  events.push_back(MakePopUpInstallEvent(install));
  // The community events' action event of a changed event, as their worker sends it.
  {
    const std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
    ASSERT_TRUE(facade);
    const std::shared_ptr<SocialEventsManager> community = SocialEventsManager::Create();
    ASSERT_TRUE(community);
    // No worker: the sweep calls the tracking step itself.
    community->Impl().SetThreadStarter([](std::function<void()>) { return std::thread([] {}); });
    community->Impl().SetTrackingSink(
        [&events](const std::shared_ptr<vtotv3::Event>& event) { events.push_back(event); });
    // The tracking handle is all the tracking step needs.
    ASSERT_EQ(community->Impl().Initialize({}, {}, facade), 0);
    vtotv3::JsonDocument document;
    document.Parse(R"({"_version":2,"id":"a","name":"Event a","status":"started","event_type":2})");
    ASSERT_FALSE(document.HasParseError());
    const SocialEvent changed(static_cast<const vtotv3::JsonValue&>(document));
    community->Impl().TrackEvent("a", changed);
  }
  const std::vector<std::uint32_t> expected = {51856,  51905,  165409, 51885, 51852,  51855, 221908,
                                               193503, 193595, 193597, 51854, 171435, 51927};
  std::vector<std::uint32_t> types;
  for (const auto& event : events) types.push_back(event->GetType());
  ASSERT_EQ(types, expected);
  for (const auto& event : events) {
    SCOPED_TRACE(event->GetType());
    EXPECT_EQ(Unlisted(manager, *event), std::vector<std::string>());
  }

  // The game's events: every parameter given, none extra.
  testkit::LogCapture log;
  const std::uint64_t before = manager.AddedEventCount();
  manager.Hub().sigOnlineInitialized.Emit(1, 0);
  manager.Hub().sigOnlineConnectDone.Emit(true, 0);
  manager.Hub().sigGiftCurrency.Emit(kiv::String("crm"), 1, 5);
  manager.Hub().sigGiftReset.Emit(kiv::String("crm"));
  manager.Hub().sigPlayTimeUpdate.Emit();
  manager.TrackConsentStatus(1);
  TrackScreenChange(274647, 238556);
  manager.Hub().sigScreenEnter.Emit(3);
  manager.Hub().sigReviveBought.Emit(0, 10);
  manager.Hub().sigCardObtained.Emit(ItemBuddyCard(1));
  manager.Hub().sigTutorialStart.Emit(kiv::String("Basic Controls"));
  manager.Hub().sigLoading.Emit(true);
  manager.Hub().sigGameplayStart.Emit();
  manager.Hub().sigMissionResult.Emit(true, 10, 3);
  manager.Hub().sigConsentChanged.Emit();
  kiv::MainThreadQueue::Instance().Drain();
  // 106282, 51817 and 51904 twice each, 401629, 51909 twice, 51908, 205672, 51833, 51903, 51906 and
  // 399023 once each.
  EXPECT_EQ(manager.AddedEventCount() - before, 14u);
  EXPECT_EQ(log.Count("[AppTrackingManager][E]"), 0u);
  EXPECT_EQ(log.Count("[AppTrackingManager][W]"), 0u);
  TrackingMgr::SetTrackerMakers(saved);
}

}  // namespace
