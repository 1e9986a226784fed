// Every event the code sends names only parameters that the built-in descriptor lists for its id,
// swept in one pass: the tracking SDK's own events, the CRM's events, and the game's events as the
// game tracking manager builds their rows (no missing and no unnecessary parameter).
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameStates/PopUps/TrackScreenChange.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/GameTrackers.h"
#include "crm/CrmTracking.h"
#include "testkit/GameStage.h"
#include "testkit/LogCapture.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/TrackingJson.h"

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
  SetCrmEventSink(nullptr);
  ASSERT_EQ(events.size(), 7u);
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
  EXPECT_EQ(manager.AddedEventCount() - before, 5u);
  EXPECT_EQ(log.Count("[AppTrackingManager][E]"), 0u);
  EXPECT_EQ(log.Count("[AppTrackingManager][W]"), 0u);
  TrackingMgr::SetTrackerMakers(saved);
}

}  // namespace
