// The remote game options' tracking events as the online framework sends them: converted from the
// options' JSON bodies, every parameter of the device-specs and slider events is one that the
// built-in descriptor lists for the event.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/OnlineFramework.h"
#include "Profile/AppTrackingManager.h"
#include "testkit/GameStage.h"
#include "tracking/Event.h"
#include "tracking/TrackingJson.h"

namespace {

class GameOptionsEventConversionTest : public testkit::GameStage {};

TEST_F(GameOptionsEventConversionTest, TheConvertedEventsNameOnlyListedParameters) {
  AppTrackingManager manager;
  GameOptions options;
  const struct {
    std::int32_t type;
    std::string body;
  } events[] = {{GameOptions::kDeviceSpecsEvent, options.DeviceSpecsEventBody()},
                {GameOptions::kSliderUpdateEvent, options.SliderEventBody("GPU")}};
  for (const auto& sent : events) {
    vtotv3::JsonDocument document;
    OnlineFramework::ParseTrackingJson(sent.body, document);
    const std::shared_ptr<vtotv3::Event> event = OnlineFramework::MakeTrackingEvent(sent.type, document);
    ASSERT_TRUE(event) << sent.body;
    const std::vector<kiv::String>* names = manager.DescriptorNames(sent.type);
    ASSERT_NE(names, nullptr) << sent.type;
    std::set<std::string> listed;
    for (const kiv::String& name : *names) listed.insert(std::string(name.View()));
    const vtotv3::JsonValue& data = event->GetRoot()["data"];
    EXPECT_EQ(data.MemberCount(), document.MemberCount()) << sent.body;
    for (auto member = data.MemberBegin(); member != data.MemberEnd(); ++member) {
      const std::string name(member->name.GetString(), member->name.GetStringLength());
      EXPECT_EQ(listed.count(name), 1u) << sent.type << " " << name;
    }
  }
}

}  // namespace
