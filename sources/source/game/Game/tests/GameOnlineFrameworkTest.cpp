// The online framework in the running game: the managers' start initialises it (its detections
// thread makes its first pass, the game options get their tracking callback), the suspend and the
// resume pause and resume it, the CRM configuration reaches its monitors, and the shutdown joins
// its threads.
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>

#include "Game/Game.h"
#include "GameServices/GameServices.h"
#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/detections/InGameBrowserNotification.h"
#include "core/PlatformConfig.h"
#include "crm/CrmManager.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/GameStage.h"
#include "testkit/GameStageData.h"
#include "testkit/LogCapture.h"
#include "testkit/WickWriter.h"
#include "vtwebtools/Json.h"

namespace {

class GameOnlineFrameworkTest : public testkit::GameStage {
 protected:
  GameOnlineFrameworkTest() { testkit::WriteLeastGameData(dir_); }
  testkit::LogCapture log_;
  Game game_;
};

TEST_F(GameOnlineFrameworkTest, TheManagersStartItTheSuspendAndResumeDriveItAndTheShutdownStopsIt) {
  game_.Start();
  EXPECT_FALSE(log_.Contains("[OnlineFrameworkImpl] Initialize"));
  game_.InitManagers();
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Initialize"));
  EXPECT_TRUE(log_.Contains("[OF] Nyra sent to Game Options !"));
  EXPECT_TRUE(log_.Contains("[VtotEventSender] TrackingEventCallback set as notify delegate for Game Options !"));
  ASSERT_TRUE(log_.WaitForCount("[Detections] Waiting for resume", 1));
  std::shared_ptr<OnlineFramework> framework = OnlineFramework::GetInstance();
  ASSERT_TRUE(framework);
  EXPECT_EQ(framework->OnResume(), OnlineFrameworkResult::AlreadyResumed);

  // The CRM configuration's help-desk switch reaches the framework's monitor.
  std::shared_ptr<CrmManager> crm = CrmManager::GetInstance();
  ASSERT_TRUE(crm);
  Json::Value configuration;
  ASSERT_EQ(vtwebtools::JsonReader::Parse(configuration,
                                          R"({"pointcut_actions": [], "game": {"helpshift": {"enabled": true}}})"),
            0);
  crm->Reset();
  ASSERT_EQ(crm->Initialize(configuration, false), 0);
  EXPECT_TRUE(onlineframework::HelpDeskEnabled().load());

  game_.Suspend();
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] OnPause"));
  EXPECT_EQ(framework->OnPause(), OnlineFrameworkResult::AlreadyPaused);
  game_.Resume();
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] OnResume"));
  // The resume's one more pass.
  EXPECT_TRUE(log_.WaitForCount("[Detections] Waiting for resume", 2));

  crm.reset();
  framework.reset();
  game_.Shutdown();
  EXPECT_FALSE(OnlineFramework::GetInstance());
  EXPECT_TRUE(log_.Contains("[OnlineFrameworkImpl] Destructor"));
}

}  // namespace
