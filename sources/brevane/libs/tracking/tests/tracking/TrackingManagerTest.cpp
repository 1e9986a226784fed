// The tracking facade's single instance, its recorded events and the country the reports carry.
#include <gtest/gtest.h>

#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "tracking/Porting.h"
#include "tracking/TrackingManager.h"

namespace {

TEST(TrackingManagerTest, OneFacadeAtATimeAndItsEventsInOrder) {
  std::shared_ptr<vtotv3::TrackingManager> facade = vtotv3::TrackingManager::CreateSingleInstance({});
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(vtotv3::TrackingManager::CreateSingleInstance({}), nullptr);
  EXPECT_EQ(vtotv3::TrackingManager::GetInstance(), facade);
  Json::Value parameters(Json::objectValue);
  parameters["interaction_result"] = 121025;
  facade->SendEvent(106282, parameters);
  facade->SendEvent(7, Json::Value());
  const std::vector<vtotv3::TrackingManager::Event> events = facade->SentEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 106282);
  EXPECT_EQ(events[0].parameters["interaction_result"].asInt(), 121025);
  EXPECT_EQ(events[1].id, 7);
  facade.reset();
  EXPECT_EQ(vtotv3::TrackingManager::GetInstance(), nullptr);
  EXPECT_NE(vtotv3::TrackingManager::CreateSingleInstance({}), nullptr);
}

TEST(TrackingManagerTest, TheCountryIsTheLocalesInLowerCaseOrNotAvailable) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string saved = config.localeCountry;
  const std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  ASSERT_TRUE(layer);
  struct Case {
    const char* locale;
    const char* country;
  };
  for (const Case& c : {Case{"FR", "fr"}, Case{"br", "br"}, Case{"", "N/A"}}) {
    config.localeCountry = c.locale;
    EXPECT_EQ(vtotv3::Porting::GetCountry(), c.country) << c.locale;
  }
  config.localeCountry = saved;
}

}  // namespace
