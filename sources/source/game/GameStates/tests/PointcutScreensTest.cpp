// The screens' CRM sections: the main menu (and, the first time in the process, the launch) and the
// pause menu; the server clock they carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_PauseMenu.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "testkit/ScreenHarness.h"

namespace {

TEST(PointcutScreensTest, TheMenusEnterTheirSectionsAndTheLaunchGoesOnce) {
  testkit::ScreenHarness h;
  h.SetServerTime(1'800'000'000);
  GS_LevelSelect::ResetLaunchPointcut();

  // Each show of the level select enters its section (a menu over it and back shows it again).
  auto levelSelect = std::make_shared<GS_LevelSelect>();
  levelSelect->OnEnter(0);
  levelSelect->EnterMainMenuSection();
  levelSelect->EnterMainMenuSection();
  auto pauseMenu = std::make_shared<GS_PauseMenu>(nullptr);
  pauseMenu->OnEnter(0);
  pauseMenu->Show();
  pauseMenu->Hide();
  pauseMenu->OnExit();
  std::vector<std::string> fired;
  for (const testkit::ScreenHarness::Pointcut& p : h.TakePointcuts()) {
    fired.push_back(p.name + (p.arguments.isMember("section") ? " " + p.arguments["section"].asString() : ""));
    EXPECT_EQ(p.serverSeconds, 1'800'000'000) << p.name;  // the server's clock, synchronised
  }
  EXPECT_EQ(fired, (std::vector<std::string>{"enter_section main_menu", "launch", "enter_section main_menu",
                                             "enter_section pause_menu"}));
}

// The harness's server clock moves with its frames and stays synchronised through the timer's
// staleness check (the device's uptime moves with the clock).
TEST(PointcutScreensTest, TheServerClockFollowsTheFrames) {
  testkit::ScreenHarness h;
  EXPECT_FALSE(h.Timer().IsSynchronised());
  EXPECT_EQ(ServerTime::Now(), testkit::ScreenHarness::kClockStartMs / 1000);  // the device's time
  h.SetServerTime(1'800'000'000);
  h.Frames(10, 500);
  h.Timer().Update();
  EXPECT_TRUE(h.Timer().IsSynchronised());
  EXPECT_EQ(ServerTime::Now(), 1'800'000'005);
}

}  // namespace
