// The screens' CRM sections: the main menu (and, the first time in the process, the launch) and the
// pause menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_PauseMenu.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Online/TimerManager.h"

namespace {

TEST(PointcutScreensTest, TheMenusEnterTheirSectionsAndTheLaunchGoesOnce) {
  std::vector<std::string> fired;
  PointcutsMgr::Environment environment;
  environment.trackingReady = [] { return true; };
  environment.crmStarted = [] { return true; };
  environment.trigger = [&](const std::string& name, bool, const Json::Value& arguments, std::int64_t) {
    fired.push_back(name + (arguments.isMember("section") ? " " + arguments["section"].asString() : ""));
    return 0;
  };
  PointcutsMgr pointcuts(environment);
  CrmConfigMgr config;
  TimerManager timer;
  timer.clockReference = 1;  // synchronised: the reset is not due

  auto levelSelect = std::make_shared<GS_LevelSelect>();
  levelSelect->OnEnter(0);
  levelSelect->OnEnter(0);
  auto pauseMenu = std::make_shared<GS_PauseMenu>(nullptr);
  pauseMenu->OnEnter(0);
  pauseMenu->OnExit();
  EXPECT_EQ(fired, (std::vector<std::string>{"enter_section main_menu", "launch", "enter_section main_menu",
                                             "enter_section pause_menu"}));
}

}  // namespace
