// The loading screen's steps on scene files of a mounted folder: a level to run is loaded, held by
// the game and handed to the gameplay screen, which updates and draws it; the menu's scene gets no
// gameplay screen; a missing scene leaves the loading screen where it is.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <string>

#include "Anim/StateSetLibrary.h"
#include "GameLevel/GameLevel.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/LoadingHooks.h"
#include "GameStates/StartupScreens.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "Trails/TrailPool.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/StateSetWriter.h"
#include "testkit/TempDir.h"

namespace {

class LoadingTest : public testkit::TempDirTest {
 protected:
  LoadingTest() {
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    dir_.Write("libraries.blibmirel", testkit::LevelHarness::Library().Bytes());
    dir_.Write("run.bmirel", testkit::WriteSceneFile("level", scene));
    dir_.Write("menu.bmirel", testkit::WriteSceneFile("level", scene));
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), kiv::String("*"));
    LevelHooks::Instance().makeGameMode = [](GameLevel& level) -> std::unique_ptr<LevelGameMode> {
      auto mode = std::make_unique<testkit::PlainGameMode>();
      level.AddListener(mode.get());
      return mode;
    };
    LoadingHooks::Instance().resetClasses = [this] {
      ++resets_;
      held_.reset();
    };
    LoadingHooks::Instance().holdLevel = [this](std::unique_ptr<GameLevel> level) { held_ = std::move(level); };
  }
  ~LoadingTest() override {
    screens_.reset();
    held_.reset();
    LoadingHooks::Instance() = LoadingHooks();
    delete CollisionMeshLoader::Instance();
    delete CollisionDefCache::Instance();
    delete TrailPool::Instance();
    delete StateSetLibrary::Instance();
    kiv::StreamManager::Destroy();
  }
  // Queues a loading screen for the scene and steps the screens until it has run.
  std::shared_ptr<GS_Loading> Load(const char* scene) {
    auto loading = std::make_shared<GS_Loading>(kTemplateLibrary, kiv::String(scene), 9, 61);
    screens_->Layer(0).Queue(loading);
    for (int i = 0; i < 3; ++i) screens_->Update(16);
    return loading;
  }
  std::int32_t TopId() {
    const auto& stack = screens_->Layer(0).Stack();
    return stack.empty() ? -1 : stack.back()->id;
  }

  // The harness gives the level hooks and the scene project; the loading screen makes the level.
  testkit::LevelHarness harness_;
  MissionManager missions_;
  std::unique_ptr<ScreenManager> screens_ = std::make_unique<ScreenManager>();
  std::unique_ptr<GameLevel> held_;
  int resets_ = 0;
};

TEST_F(LoadingTest, ALevelToRunIsLoadedHeldStartedAndPlayedThroughTheGameplayScreen) {
  // No mission chosen: the first story mission is the one played.
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<LevelData><StoryMode>
      <Level index="4" name="b" location="mvl" type="Finite" loops_count="9"/>
      <Level index="2" name="a" location="mvl" type="Looped" loops_count="3"/></StoryMode></LevelData>)"));
  missions_.LoadLevelData(document);

  Load("run.bmirel");
  EXPECT_EQ(resets_, 1);
  ASSERT_NE(held_, nullptr);
  EXPECT_EQ(GameLevel::Current(), held_.get());
  EXPECT_TRUE(held_->IsGameplay());
  EXPECT_EQ(held_->GetSceneFileName(), kiv::String("run.bmirel"));
  ASSERT_NE(held_->GetRunHolder(), nullptr);
  EXPECT_NE(held_->GetRunHolder()->GetGameMode(), nullptr);
  EXPECT_NE(CollisionDefCache::Instance(), nullptr);
  EXPECT_NE(CollisionMeshLoader::Instance(), nullptr);
  EXPECT_NE(TrailPool::Instance(), nullptr);
  ASSERT_NE(missions_.GetCurrentLevelDefinition(), nullptr);
  EXPECT_EQ(missions_.GetCurrentLevelDefinition()->loopsCount, 3);
  // The loading screen closed and the gameplay screen took its place.
  EXPECT_EQ(TopId(), GS_GamePlay::kStateId);
  ASSERT_NE(GS_GamePlay::Instance(), nullptr);

  // The gameplay screen updates the level with the frame state's time.
  EXPECT_FALSE(held_->GetRunHolder()->IsRunning());
  harness_.FrameState().frameTimeUs = 16666;
  screens_->Update(16);
  EXPECT_TRUE(GS_GamePlay::running);
  EXPECT_TRUE(held_->GetRunHolder()->IsRunning());
}

// The characters' animation state sets are read from "states" by the first loading and kept for
// the levels after it.
TEST_F(LoadingTest, TheFirstLoadingReadsTheStateSetsAndTheNextOnesKeepThem) {
  testkit::StateSetSpec set;
  set.name = "runner";
  testkit::StateSetStateSpec idle;
  idle.name = "idle";
  idle.params = {{"StateLabel", 1}};
  set.states.push_back(idle);
  dir_.Write("states", testkit::WriteStateSets({set}));
  kiv::StreamManager::Instance().RefreshAll();
  ASSERT_EQ(StateSetLibrary::Instance(), nullptr);

  Load("run.bmirel");
  StateSetLibrary* library = StateSetLibrary::Instance();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->FindSetIndex(kiv::String("runner")), 0);
  Load("menu.bmirel");
  EXPECT_EQ(StateSetLibrary::Instance(), library);
}

TEST_F(LoadingTest, TheMenusSceneIsAMenuLevelWithoutGameplayScreen) {
  Load("menu.bmirel");
  ASSERT_NE(held_, nullptr);
  EXPECT_FALSE(held_->IsGameplay());
  EXPECT_EQ(held_->GetRunHolder(), nullptr);
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr);
  EXPECT_NE(TopId(), GS_Loading::kStateId);
}

TEST_F(LoadingTest, AMissingSceneIsLoggedOnceAndTheLoadingScreenStays) {
  testkit::LogCapture log;
  Load("absent.bmirel");
  for (int i = 0; i < 3; ++i) screens_->Update(16);
  EXPECT_EQ(held_, nullptr);
  EXPECT_EQ(TopId(), GS_Loading::kStateId);
  EXPECT_EQ(log.Count("[GS_Loading] cannot open the scene 'absent.bmirel' of 'libraries.blibmirel'"), 1u);
  EXPECT_EQ(GS_GamePlay::Instance(), nullptr);
}

}  // namespace
