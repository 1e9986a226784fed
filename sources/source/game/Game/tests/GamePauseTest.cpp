// Pause and return: what a pause tells and drops, the not-enough-space message on return at the
// edge of 10 MiB, and the level editor's link after a return.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GameModes/PopUpGate.h"
#include "Game/Game.h"
#include "testkit/GameStage.h"
#include "GameStates/StartupScreens.h"
#include "Screens/ScreenManager.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "mirel/Entity.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/LittleEndian.h"
#include "testkit/Loopback.h"
#include "testkit/SceneWriter.h"

namespace {

class GamePauseTest : public testkit::GameStage {};

TEST_F(GamePauseTest, OnlyAReturnFromAPauseLooksAtTheFreeSpace) {
  struct Case {
    std::uint64_t free;
    bool pause;
    std::size_t messages;
  };
  for (const Case& c : {Case{10485760, true, 1}, Case{10485761, true, 0}, Case{0, false, 0}}) {
    folders_.freeSpace = c.free;
    Game game;
    if (c.pause) game.Pause();
    game.OnBecomeActive();
    // Not started: no screen group yet, so the gate holds the pop-up for the start.
    EXPECT_EQ(PopUpGate::Instance()->Held().size(), c.messages) << c.free;
    EXPECT_FALSE(game.paused);
  }
}

TEST_F(GamePauseTest, ThePausePausesTheFrameRateTrackerAndTheReturnResumesIt) {
  double now = 1000.0;
  FpsTracker::SetClock([&now] { return now; });
  {
    Game game;
    game.InitGameOptions();
    FpsTracker* tracker = FpsTracker::Instance();
    ASSERT_NE(tracker, nullptr);
    EXPECT_FALSE(tracker->paused);
    game.Pause();
    EXPECT_TRUE(tracker->paused);
    now = 9000.0;
    game.OnBecomeActive();
    EXPECT_FALSE(tracker->paused);
    EXPECT_EQ(tracker->lastTick, 9000.0);  // the pause is not frame time
  }
  FpsTracker::SetClock({});
  FpsTracker::Reset();
  GameOptionsDebug::Reset();
  ColorCorrection::Reset();
}

// A screen that counts its activations.
struct CountingScreen : GameState {
  CountingScreen() : GameState(77) {}
  void OnActivate(std::int32_t) override { ++activations; }
  void OnDeactivate() override { ++deactivations; }
  int activations = 0, deactivations = 0;
};

TEST_F(GamePauseTest, ThePauseDeactivatesTheTopScreenAndTheReturnActivatesItAgain) {
  Game game;
  game.Start();
  auto screen = std::make_shared<CountingScreen>();
  game.GetScreenManager()->Layer(0).Flush();
  game.GetScreenManager()->QueueScreen(screen, 0);
  game.GetScreenManager()->Update(0);
  ASSERT_EQ(screen->activations, 1);
  game.Pause();
  game.Pause();
  EXPECT_EQ(screen->deactivations, 1);
  game.Suspend();
  EXPECT_FALSE(GameBridge::IsIdleTimerDisabled());
  game.applicationMode = 4;
  game.Resume();
  game.OnBecomeActive();
  EXPECT_EQ(screen->activations, 2);
  EXPECT_TRUE(GameBridge::IsIdleTimerDisabled());
  EXPECT_FALSE(GameBridge::IsRotationAllowed());  // gameplay keeps the rotation locked
  game.Shutdown();
}

// Scene entities that the editor's frames can reach.
struct EditableEntities : EntityFactory {
  DataEntity* Create(const EntityTemplate& entityTemplate) override { return new Entity(entityTemplate); }
};

// On the desktop every switch to another window, the editor's among them, is a suspend: the link
// has to come back on the same port for the editor to reach the running scene again.
TEST_F(GamePauseTest, TheEditorLinkListensAgainOnItsPortAfterTheReturnFromASuspend) {
  kiv::PlatformConfig::Instance().editorLink = true;
  kiv::PlatformConfig::Instance().paramServerPort = 0;  // the system's choice
  Game game;
  game.parameters[kiv::String("editor")] = kiv::String();
  game.Start();
  mirel::Project& project = *game.GetProject();
  ASSERT_TRUE(project.IsParamServerListening());
  const int port = project.GetParamServerPort();

  // A scene with the lamp "runner" at Power 1.
  testkit::TemplateLibraryWriter library;
  library.AddValueType(kKindNumber, "float", testkit::kStorageFloat).AddTemplate("lamp", {{"Power", 0}});
  testkit::SceneBody runner;
  runner.name = "runner";
  runner.params = {testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, 1).bytes};
  const std::string libraryBytes = library.Bytes();
  const std::string sceneBytes = testkit::WriteSceneFile(
      "level", testkit::SceneFolder("root").AddEntity("lamp", testkit::WriteEntityBody(runner)));
  kiv::MemoryStream libraryStream(libraryBytes.data(), static_cast<std::uint32_t>(libraryBytes.size()));
  kiv::MemoryStream sceneStream(sceneBytes.data(), static_cast<std::uint32_t>(sceneBytes.size()));
  EditableEntities entities;
  ASSERT_TRUE(project.LoadLibrary(libraryStream, &entities, 1));
  ASSERT_TRUE(project.LoadScene(sceneStream, &entities));
  std::uint32_t cursor = 0;
  ASSERT_TRUE(project.InitEntities(cursor, 0));
  cursor = 0;
  ASSERT_TRUE(project.PostInitEntities(cursor, 0));

  game.Pause();
  game.Suspend();
  EXPECT_FALSE(project.IsParamServerListening());
  game.Resume();
  game.OnBecomeActive();
  for (int frame = 0; frame < 5; ++frame) game.Update();
  ASSERT_TRUE(project.IsParamServerListening());
  EXPECT_EQ(project.GetParamServerPort(), port);

  const int editor = testkit::ConnectLoopback(port);
  ASSERT_GE(editor, 0);
  game.Update();
  EXPECT_TRUE(project.HasEditorConnection());
  // A 167 frame: the parameter's path, then its new value.
  std::string block;
  testkit::PutText(block, "runner/Power");
  block += testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, 2.5).bytes;
  const std::string payload = testkit::LeU32(static_cast<std::uint32_t>(block.size())) + block;
  EXPECT_TRUE(testkit::WriteRaw(
      editor, testkit::LeU32(static_cast<std::uint32_t>(payload.size())) + testkit::LeU32(167) + payload));
  game.Update();
  float power = 0;
  EXPECT_TRUE(project.FindRootEntity("runner")->GetFloat("Power", &power));
  EXPECT_EQ(power, 2.5f);
  testkit::CloseFd(editor);
  game.Shutdown();
}

}  // namespace
