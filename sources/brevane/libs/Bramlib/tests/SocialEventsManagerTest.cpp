// The social events manager: one at a time, initialised only while its three services live.
#include <gtest/gtest.h>

#include <memory>

#include "Bramlib/SocialEventsManager.h"
#include "testkit/ScopedDocuments.h"
#include "tracking/TrackingManager.h"

class Nyra;
class PlatformLayer;

namespace {

TEST(SocialEventsManagerTest, OneAtATimeAndInitialisedOnlyWithItsServices) {
  std::shared_ptr<SocialEventsManager> manager = SocialEventsManager::Create();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(SocialEventsManager::Create(), nullptr);
  testkit::ScopedDocuments documents;
  std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::CreateSingleInstance({});
  auto client = std::shared_ptr<Nyra>(reinterpret_cast<Nyra*>(0x10), [](Nyra*) {});
  auto platform = std::shared_ptr<PlatformLayer>(reinterpret_cast<PlatformLayer*>(0x20), [](PlatformLayer*) {});
  EXPECT_EQ(manager->Initialize(platform, client, {}), SocialEventsManager::kServiceGone);
  EXPECT_EQ(manager->Initialize({}, client, tracking), SocialEventsManager::kServiceGone);
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(manager->Initialize(platform, client, tracking), 0);
  EXPECT_TRUE(manager->IsInitialized());
  manager.reset();
  EXPECT_NE(SocialEventsManager::Create(), nullptr);
}

}  // namespace
