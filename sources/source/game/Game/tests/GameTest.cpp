// The Game's construction (start-up log, process-wide holders, data mounts from plain folders or
// from inside "data01.kiv"), its display hook, its listener passes and its life-cycle entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "Game/Game.h"
#include "Online/SettingsStore.h"
#include "testkit/GameStage.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/StateSlots.h"
#include "Screens/ScreenManager.h"
#include "KivSystem/System.h"
#include "ios/GameBridge.h"
#include "ios/SilenceSecondaryAudioHintHandler.h"
#include "scene/ModelData.h"
#include "stream/Stream.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/ZipBuilder.h"
#include "video/texture/TextureLoader.h"

namespace {

// Looks a file up by its bare name through the stream manager, so the result shows which mount
// supplied it. A file that cannot be found or opened gives "<missing>", which no test writes as
// content, so a lost mount shows up as a readable mismatch.
std::string ReadByName(const char* name) {
  std::unique_ptr<kiv::IStream> s = kiv::StreamManager::Instance().CreateStream(kiv::String(name));
  if (!s || !s->Open()) return "<missing>";
  std::string bytes(s->GetSize(), '\0');
  s->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

// Every data folder with one file in it ("<folder>.txt"), plus a root file for the "." mounts.
void WriteFolders(const testkit::TempDir& dir, const std::string& tag) {
  // Each file repeats its folder's name, so a lookup by bare name can only be answered by that
  // folder's mount. The "." mounts have no folder of their own and are covered by config.json.
  for (const Game::DataMount& m : Game::DataMounts())
    if (std::string(m.folder) != ".") dir.Write(std::string(m.folder) + "/" + m.folder + ".txt", tag);
  dir.Write("config.json", tag + "json");
}

// Packs the same layout as WriteFolders, so both sources answer to the same names and only the tag
// tells them apart. The folder files are deflated, so reading them back through a mount also has
// to decompress them.
std::string ZipOfFolders(const std::string& tag) {
  testkit::ZipBuilder zip;
  for (const Game::DataMount& m : Game::DataMounts()) {
    if (std::string(m.folder) == ".") continue;
    zip.Directory(m.folder);
    zip.File(std::string(m.folder) + "/" + m.folder + ".txt", tag, testkit::ZipBuilder::kDeflated);
  }
  zip.File("config.json", tag + "json");
  return zip.Build();
}

class GameTest : public testkit::GameStage {};

TEST_F(GameTest, ConstructionLogsTheVersionLinesAndMountsThePlainFolders) {
  WriteFolders(dir_, "plain");
  // The capture starts before the game exists because the lines checked below are logged during
  // construction, and it outlives the inner scope so they can be counted after the game is gone.
  testkit::LogCapture log;
  {
    Game game;
    EXPECT_EQ(Game::Instance(), &game);
    EXPECT_NE(SettingsStore::Instance(), nullptr);
    EXPECT_NE(StateSlots::Instance(), nullptr);
    EXPECT_NE(PopUpGate::Instance(), nullptr);
    EXPECT_TRUE(game.PackedArchives().empty());
    EXPECT_TRUE(game.firstStart);
    // One 60 Hz frame in whole microseconds: 1,000,000 / 60 = 16,666.67, truncated to 16,666.
    EXPECT_EQ(game.frameTimer.targetFrameTime, 16666);
    EXPECT_EQ(game.frameTimer.targetRate, 60u);
    EXPECT_EQ(game.frameTimer.measuredRate, 0.0f);
    EXPECT_EQ(kiv::StreamManager::Instance().MountCount(), 21u);
    EXPECT_EQ(ReadByName("textures_raw.txt"), "plain");
    EXPECT_EQ(ReadByName("config.json"), "plainjson");
  }
  // The inner scope has destroyed the game, and with it every process-wide holder it set up must
  // be unreachable again.
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(SettingsStore::Instance(), nullptr);
  EXPECT_EQ(StateSlots::Instance(), nullptr);
  EXPECT_EQ(PopUpGate::Instance(), nullptr);
  // Exactly one hit is required, so a repeated line fails just like an absent one. The pid, vgi
  // and operator lines are matched only up to their value.
  for (const char* line : {"[Game] version: '1.0.10'", "[Game] version micronano: 'set GAME_TYPE_STR=Premium'",
                           "[Game] code: 'ZRQN'", "[Game] pid: ", "[Game] vgi: ", "[Game] operator: '",
                           "[Game] store type: 'appstore'", "[Game] is Premium", "[Game] is on Gold"})
    EXPECT_EQ(log.Count(line), 1u) << line;
  EXPECT_EQ(log.Count("[Game] mount '"), 21u);
  // This line is logged once per mount when an archive is registered, so none may appear with
  // plain folders.
  EXPECT_EQ(log.Count("PHD LOG"), 0u);
}

TEST_F(GameTest, TheTabletCodeFollowsTheBridge) {
  testkit::LogCapture log;
  // Must be set before the game is built, since the code line is logged by the constructor. The
  // flag belongs to the process, so it is put back afterwards for the tests that follow.
  GameBridge::SetTablet(true);
  { Game game; }
  GameBridge::SetTablet(false);
  EXPECT_TRUE(log.Contains("[Game] code: 'ZRQI'"));
}

TEST_F(GameTest, WithTheArchiveTheFoldersMountInsideIt) {
  WriteFolders(dir_, "plain");  // the archive wins over the plain folders beside it
  dir_.Write("data01.kiv", ZipOfFolders("packed"));
  testkit::LogCapture log;
  Game game;
  ASSERT_EQ(game.PackedArchives().size(), 1u);
  EXPECT_EQ(log.Count("PHD LOG: m_zipFileSystemArray = 1"), 21u);
  EXPECT_EQ(kiv::StreamManager::Instance().MountCount(), 21u);
  EXPECT_EQ(ReadByName("models.txt"), "packed");
  EXPECT_EQ(ReadByName("states.txt"), "packed");
  EXPECT_EQ(ReadByName("config.json"), "packedjson");
  // A folder that is not in the archive mounts nothing.
  EXPECT_EQ(game.MountDataFolder("absent", "*"), nullptr);
}

TEST_F(GameTest, AnArchiveThatDoesNotOpenIsNotRegistered) {
  WriteFolders(dir_, "plain");
  // The file exists but cannot be read as an archive, so the game has to fall back to the plain
  // folders instead of mounting nothing.
  dir_.Write("data01.kiv", "this is no zip archive");
  testkit::LogCapture log;
  Game game;
  EXPECT_TRUE(game.PackedArchives().empty());
  EXPECT_EQ(log.Count("PHD LOG"), 0u);
  EXPECT_EQ(ReadByName("models.txt"), "plain");
}

TEST_F(GameTest, TheDisplayHookAsksForTheSurfaceAndSetsTheDisplayLimits) {
  Game game;
  // SetSubsystem reaches the game's hook through the registered application, so the game is
  // registered before the first subsystem is set.
  kiv::System::SetApplication(&game);
  // Start values that differ from those the hook sets (37 bones, 64 by 64 previews), so an
  // untouched limit can be told from a written one.
  kiv::scene::BoneLimit() = 5;
  kiv::video::TextureLoader::Instance().previewWidth = 8;
  kiv::video::TextureLoader::Instance().previewHeight = 8;

  kiv::System::SetSubsystem(3, std::make_unique<testkit::FakeDisplay>());  // not the display
  EXPECT_TRUE(game.gameOptionsReady);
  EXPECT_EQ(kiv::scene::BoneLimit(), 5u);
  EXPECT_EQ(kiv::video::TextureLoader::Instance().previewWidth, 8);

  // The hook reads the toggles when it runs, so they have to be in place before the display is set
  // in slot 0.
  game.renderToggles.scaledResolutionWidth = 960;
  game.renderToggles.scaledResolutionHeight = 540;
  game.renderToggles.useColorHalfForDisplay = true;
  game.renderToggles.useDepthHalfForEffectTexture = true;
  game.renderToggles.deviceScaleCoeff = 2.0f;
  kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>());
  const kiv::FrameBufferFormat& r = game.LastSurfaceRequest();
  EXPECT_EQ(r.width, 960u);
  EXPECT_EQ(r.height, 540u);
  EXPECT_EQ(r.colour, 1u);
  EXPECT_EQ(r.depth, 1u);
  EXPECT_EQ(r.stencil, 2u);
  EXPECT_EQ(r.antialiasing, 0u);
  EXPECT_EQ(r.touchScale, 2.0f);
  EXPECT_EQ(kiv::scene::BoneLimit(), 37u);
  EXPECT_EQ(kiv::video::TextureLoader::Instance().previewWidth, 64);
  EXPECT_EQ(kiv::video::TextureLoader::Instance().previewHeight, 64);

  // A full stencil keeps the full depth; without hardware skinning no bones are skinned on the GPU.
  game.renderToggles.useStencilFullForTextre = true;
  game.renderToggles.useColorHalfForDisplay = false;
  game.renderToggles.hardwareSkinning = false;
  // Calls the hook directly to build a new request from the changed toggles. The half-depth toggle
  // is still on, yet depth rises from 1 to 2 because the full stencil takes precedence.
  game.OnSubsystemSet(0);
  EXPECT_EQ(game.LastSurfaceRequest().depth, 2u);
  EXPECT_EQ(game.LastSurfaceRequest().colour, 4u);
  EXPECT_EQ(kiv::scene::BoneLimit(), 0u);

  kiv::System::ClearSubsystems();
  // The bone limit is process-wide and the last hook call left it at 0, so it is restored for
  // later tests.
  kiv::scene::BoneLimit() = 37;
}

TEST_F(GameTest, ShutdownRunsSafelyTwice) {
  Game game;
  game.Start();
  EXPECT_TRUE(game.IsStarted());
  game.Shutdown();
  game.Shutdown();
  // Shutdown does not unregister the game; only its destruction clears the instance.
  EXPECT_EQ(Game::Instance(), &game);
}

// Writes its calls into a vector shared between recorders, so the order across listeners is kept
// in one sequence. The calls pointer starts null and must be set before the first notification.
struct Recorder : GameUpdateListener, GamePauseListener {
  explicit Recorder(std::string n) : name(std::move(n)) {}
  void OnUpdate(std::int64_t us) override {
    calls->push_back(name + ".update(" + std::to_string(us) + ")");
    // Removes the listener while the update pass is still walking the list, the case the list has
    // to survive without skipping the next listener.
    if (removeSelf) Game::Instance()->UpdateListeners().Remove(this);
  }
  void OnLateUpdate(std::int64_t) override { calls->push_back(name + ".late"); }
  void OnPreRender() override { calls->push_back(name + ".prerender"); }
  void OnPause() override { calls->push_back(name + ".pause"); }
  std::string name;
  std::vector<std::string>* calls = nullptr;
  bool removeSelf = false;
};

TEST_F(GameTest, TheFrameRunsThreeListenerPassesAndPauseTellsThePauseListenersOnce) {
  std::int64_t now = 1'000'000;
  // The clock is captured by reference, so advancing now moves the game's time without waiting.
  Game game([&now] { return now; });
  std::vector<std::string> calls;
  Recorder a("a"), b("b");
  a.calls = b.calls = &calls;
  a.removeSelf = true;
  game.UpdateListeners().Add(&a);
  game.UpdateListeners().Add(&b);
  game.PauseListeners().Add(&b);
  game.lastFrameTime = now;  // the start stamps the frame clock
  now += 20'000;
  game.Update();
  // The elapsed time is 1,020,000 - 1,000,000 = 20,000. Listeners run in the order they were
  // added; a drops out during the first pass, b is still updated in it, and the two later passes
  // reach b alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.update(20000)", "b.update(20000)", "b.late", "b.prerender"}));
  // The listener that removed itself left no empty slot behind.
  EXPECT_EQ(game.UpdateListeners().Elements(), (std::vector<GameUpdateListener*>{&b}));
  // 1,000,000 / 20,000 microseconds gives 50 frames per second.
  EXPECT_EQ(game.frameTimer.measuredRate, 50.0f);

  calls.clear();
  {
    // The inner scope releases the queue's mutex before Pause empties that same queue.
    std::lock_guard<std::mutex> lock(game.GetTouchEventQueue().mutex);
    game.GetTouchEventQueue().events.push_back(PointerEvent{});
  }
  game.Pause();
  game.Pause();
  EXPECT_EQ(calls, (std::vector<std::string>{"b.pause"}));
  EXPECT_TRUE(game.paused);
  EXPECT_TRUE(game.GetTouchEventQueue().events.empty());
  now += 5'000'000;
  game.OnBecomeActive();
  EXPECT_FALSE(game.paused);
  EXPECT_EQ(game.lastFrameTime, now);  // the pause is not measured as a frame
  now += 16'000;
  calls.clear();
  game.Update();
  // Only the 16,000 since becoming active count; without the new stamp this frame would report
  // 5,016,000.
  EXPECT_EQ(calls.front(), "b.update(16000)");
}

TEST_F(GameTest, SuspendAndResumeSwitchTheIdleTimerAndOtherAudioMutesTheMusic) {
  Game game;
  game.Resume();
  EXPECT_TRUE(GameBridge::IsIdleTimerDisabled());
  game.Suspend();
  EXPECT_FALSE(GameBridge::IsIdleTimerDisabled());
  EXPECT_TRUE(game.unmountRequest);

  EXPECT_FALSE(IsOtherAudioPlaying());
  // The hint goes in through the handler's singleton and shows up in the game's flag; the second
  // call proves that the mute is lifted again.
  SilenceSecondaryAudioHintHandler::Instance().handle_secondaryAudioHintNotification(true);
  EXPECT_TRUE(game.musicMutedForOtherAudio);
  SilenceSecondaryAudioHintHandler::Instance().handle_secondaryAudioHintNotification(false);
  EXPECT_FALSE(game.musicMutedForOtherAudio);
}

}  // namespace

namespace {

TEST_F(GameTest, APopUpOpenedBeforeTheStartIsShownByTheStart) {
  Game game;
  auto popUp = std::make_shared<GS_PopUp>(33);
  // Before the start the gate holds the pop-up back. Start empties the gate and hands on the same
  // object, which the pointer comparison below confirms.
  PopUpGate::Instance()->AddPopUp(popUp, 4, GS_PopUp::kPopUpLayer);
  EXPECT_EQ(PopUpGate::Instance()->Held().size(), 1u);
  game.Start();
  EXPECT_TRUE(PopUpGate::Instance()->Held().empty());
  EXPECT_EQ(ScreenGroup::Instance()->FindScreen(33, GS_PopUp::kPopUpLayer), popUp);
}

}  // namespace
