// The game services' creation of the save-game library and its release.
#include <gtest/gtest.h>

#include "GameServices/GameServices.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "testkit/LogCapture.h"

namespace {

TEST(GameServicesTest, CreationMakesTheSaveGameLibraryOnceAndDestroyReleasesIt) {
  testkit::LogCapture log;
  GameServices* services = GameServices::Create();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(log.Count("[GameServices] create `SaveGameManager`"), 1u);
  std::weak_ptr<SaveGameManager> made = services->GetSaveGameManager();
  ASSERT_FALSE(made.expired());
  // While it lives no second library is made, by the services or by anyone else.
  EXPECT_EQ(SaveGameManager::Create({}, {}), nullptr);
  EXPECT_EQ(GameServices::Create(), services);
  EXPECT_EQ(log.Count("[GameServices] create `SaveGameManager`"), 1u);
  EXPECT_EQ(services->GetSaveGameManager(), made.lock());

  GameServices::Destroy();
  EXPECT_EQ(GameServices::Instance(), nullptr);
  EXPECT_TRUE(made.expired());
  std::shared_ptr<SaveGameManager> again = SaveGameManager::Create({}, {});
  EXPECT_NE(again, nullptr);
  again.reset();
  // A new creation of the services makes a new library.
  services = GameServices::Create();
  EXPECT_NE(services->GetSaveGameManager(), nullptr);
  GameServices::Destroy();
}

}  // namespace
