// The start: the remote options made once, the session count across lives of the game, the sound
// switch, the start-up screens by application parameter, and the shader set-up by GPU and switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "Game/GameIdentity.h"
#include "Game/Game.h"
#include "Online/SettingsStore.h"
#include "Game/ShaderSetup.h"
#include "testkit/GameStage.h"
#include "GameStates/GS_LanguageSelectionScreen.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/StartupScreens.h"
#include "Kob/LodGenerator.h"
#include "LegalManager/ConsentManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundMgr.h"
#include "KivSystem/System.h"
#include "core/PlatformConfig.h"
#include "mirel/Project.h"
#include "pell_internal.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"

namespace {

class GameStartTest : public testkit::GameStage {};

TEST_F(GameStartTest, GameOptionsAreMadeOnceAndTheSwitchesCopiedOnce) {
  LodGeneratorSettings& lods = CurrentLodGeneratorSettings();
  const bool savedLods = lods.genLODs;
  lods.genLODs = false;
  Game game;
  game.InitGameOptions();
  GameOptions* options = GameOptions::Instance();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options, game.GetGameOptions());
  EXPECT_TRUE(lods.genLODs);  // the switch's default reached the model loader's generator
  game.renderToggles.textureBudgetMB = 7;
  game.InitGameOptions();
  EXPECT_EQ(GameOptions::Instance(), options);
  EXPECT_EQ(game.renderToggles.textureBudgetMB, 7);
  // The device specs come from the machine.
  EXPECT_FALSE(options->GetDeviceSpecs().GetEntry("MODEL").text.empty());
  lods.genLODs = savedLods;
}

TEST_F(GameStartTest, TheProfileFileChoosesTheProfilesAndABrokenOneIsLogged) {
  ColorCorrection::Reset();
  // The condition names the screen's real size: specs read before the screen is known give 0.
  dir_.Write("gameprofiles/gameprofiles.json", R"({"header": {"library_version": 1, "file_version": 3},
    "profiles": {"GPU": {"selection": [{"Desk": [[["W>=1024"]]]}], "overrides": {"Desk": {"useFog": 0}}}}})");
  kiv::System::SetSubsystem(0, std::make_unique<testkit::FakeDisplay>(1024, 768));
  {
    Game game;
    game.InitGameOptions();
    GameOptions* options = game.GetGameOptions();
    EXPECT_TRUE(options->IsInitialized());
    EXPECT_EQ(options->GetSelectedProfile("GPU"), "Desk");
    EXPECT_EQ(options->ConfigurationVersion(), 3);
    EXPECT_FALSE(game.renderToggles.useFog);  // the switches read the chosen profile
    // The options filled the specs themselves, from the game's identity and the machine.
    EXPECT_EQ(options->GetDeviceSpecs().GetEntry("CLIENT_ID").text, BuildClientId());
    EXPECT_EQ(options->GetDeviceSpecs().GetEntry("USER_FOLDER").text, Documents().string());
    EXPECT_EQ(options->GetDeviceSpecs().GetEntry("W").integer, 1024);
    EXPECT_EQ(options->GetDeviceSpecs().GetEntry("H").integer, 768);
  }
  kiv::System::SetSubsystem(0, nullptr);
  dir_.Write("gameprofiles/gameprofiles.json", "{\"profiles\": [");
  testkit::LogCapture log;
  {
    Game game;
    game.InitGameOptions();
    EXPECT_FALSE(game.GetGameOptions()->IsInitialized());
    EXPECT_EQ(game.GetGameOptions()->ConfigurationVersion(), -1);
    EXPECT_TRUE(game.renderToggles.useFog);  // the switches' own default
  }
  EXPECT_TRUE(log.Contains("Failed to initialize GameOptions"));
  ColorCorrection::Reset();
}

TEST_F(GameStartTest, EachStartCountsTheSessionInTheSettings) {
  for (int expected : {1, 2}) {
    Game game;
    game.Start();
    EXPECT_EQ(game.Settings()->Settings().Find(Game::kGameSession).AsInt32(), expected);
    EXPECT_NE(ConsentManager::Instance(), nullptr);
    game.Shutdown();
  }
}

TEST_F(GameStartTest, NoSoundSilencesTheMasterGroupWhateverTheSettingsSay) {
  for (const bool nosound : {false, true}) {
    Game game;
    game.Settings()->Settings().Set(kiv::String("MasterVolume"), RecordDB::Record::Float(0.8f));
    game.Settings()->SaveSettings();
    if (nosound) game.parameters[kiv::String("nosound")] = kiv::String();
    game.Start();
    // The start made the sound layer, and with it the audio engine.
    ASSERT_NE(SoundMgr::Instance(), nullptr);
    EXPECT_FLOAT_EQ(pell::GetPellEngineInternal()->GetGroupManager().GetVolume(0), nosound ? 0.0f : 0.8f) << nosound;
    game.Shutdown();
    EXPECT_EQ(SoundMgr::Instance(), nullptr);
  }
}

// The ids of the screens queued on layer 0.
std::vector<std::int32_t> QueuedIds(Game& game) {
  std::vector<std::int32_t> ids;
  for (const ScreenPtr& s : game.GetScreenManager()->Layer(0).Queued()) ids.push_back(s->id);
  return ids;
}

TEST_F(GameStartTest, TheStartUpScreensFollowTheApplicationParameters) {
  {
    Game game;
    game.Start();
    std::vector<std::int32_t> ids;
    for (const ScreenPtr& s : game.StartupScreens()) ids.push_back(s->id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{GS_LanguageSelectionScreen::kStateId, GS_Splash::kStateId,
                                              GS_Loading::kStateId}));
    const auto* loading = static_cast<const GS_Loading*>(game.StartupScreens().back().get());
    EXPECT_EQ(loading->scene, kMenuScene);
    // The start loads the menu's scene, on the splash layout, and ends on the lobby.
    EXPECT_EQ(loading->nextScreen, GS_Loading::kLobby);
    EXPECT_EQ(loading->reserved, 34);
    EXPECT_EQ(loading->scenePath, kSplashScene);
    EXPECT_EQ(QueuedIds(game), (std::vector<std::int32_t>{GS_SplashLoader::kStateId}));
    game.Shutdown();
  }
  {
    Game game;
    game.parameters[kiv::String("level")] = kiv::String("mvl_01.bmirel");
    game.Start();
    // The same start-up screens, the last one loading the level as a level instead of the menu.
    EXPECT_EQ(QueuedIds(game), (std::vector<std::int32_t>{GS_SplashLoader::kStateId}));
    ASSERT_EQ(game.StartupScreens().size(), 3u);
    const auto* loading = static_cast<const GS_Loading*>(game.StartupScreens().back().get());
    EXPECT_EQ(loading->scene, kiv::String("mvl_01.bmirel"));
    EXPECT_EQ(loading->nextScreen, GS_Loading::kLevel);
    EXPECT_EQ(loading->reserved, 61);
    game.Shutdown();
  }
  {
    Game game;
    game.parameters[kiv::String("editor")] = kiv::String();
    game.Start();
    EXPECT_TRUE(QueuedIds(game).empty());
    game.Shutdown();
  }
}

// A start for a level or for the level editor ends on a screen that cannot show it yet; the log
// says once what happened.
TEST_F(GameStartTest, ALevelOrEditorStartSaysOnceWhatBecameOfIt) {
  kiv::PlatformConfig::Instance().paramServerPort = 0;  // the system's choice
  struct Case {
    const char* key;
    const char* value;
    bool link;
    std::string line;  // with the link on, the port it listens on follows
  };
  for (const Case& c :
       {Case{"level", "mvl_01", false, "[GS_Loading] cannot open the scene 'mvl_01' of 'libraries.blibmirel'"},
        Case{"editor", "", false,
             "[Game] started for the level editor with the editor link off: the editor cannot "
             "connect without --editor-link"},
        Case{"editor", "", true, "[Game] the level editor's link listens on 127.0.0.1 port "}}) {
    SCOPED_TRACE(c.line);
    kiv::PlatformConfig::Instance().editorLink = c.link;
    testkit::LogCapture log;
    Game game;
    game.parameters[kiv::String(c.key)] = kiv::String(c.value);
    game.Start();
    // A level loads after the start-up screens; the editor's start says its line at once.
    const std::string key = c.key;
    for (int frame = 0; frame < (key == "level" ? 60 : 3); ++frame) game.Update();
    const int port = game.GetProject()->GetParamServerPort();
    EXPECT_EQ(game.GetProject()->IsParamServerListening(), c.link);
    EXPECT_EQ(log.Count(c.link ? c.line + std::to_string(port) : c.line), 1u);
    if (c.link) {
      EXPECT_NE(port, 0);
    }
    game.Shutdown();
  }
}

TEST_F(GameStartTest, TheSplashQueuesItsScreensOneAtATimeOnceTheManagersAreReady) {
  ScreenManager screens;
  bool ready = false;
  auto first = std::make_shared<GameState>(41), second = std::make_shared<GameState>(42);
  auto splash = std::make_shared<GS_SplashLoader>(std::vector<ScreenPtr>{first, second}, [&ready] {
    const bool was = ready;
    ready = true;  // the first ask starts the managers
    return was;
  });
  screens.QueueScreen(splash, 0);
  screens.Update(16);  // pushed, first update passes
  screens.Update(16);  // the managers start
  EXPECT_EQ(splash->Cursor(), 0u);
  screens.Update(16);
  EXPECT_EQ(splash->Cursor(), 1u);
  screens.Update(16);  // the first screen is on top: the splash waits
  EXPECT_EQ(splash->Cursor(), 1u);
  first->lifeFlags |= ScreenBase::kCloseRequested;
  screens.Update(16);
  screens.Update(16);
  EXPECT_EQ(splash->Cursor(), 2u);
  EventRecord back;
  back.type = 11;
  EXPECT_TRUE(splash->HandleEvent(back));
}

TEST(ShaderSetup, ShadowSizesAndTheFilteringDefine) {
  struct Case {
    std::int32_t resolution, pcf, maxTexture;
    std::uint32_t width, height;
    const char* pcfDefine;  // null: none
  };
  for (const Case& c :
       {Case{100, 0, 4096, 128, 64, "SHADOWS_PCF_NO"}, Case{4096, 2, 4096, 2048, 1024, "SHADOWS_PCF_NORMAL"},
        Case{4096, 3, 1024, 1024, 512, "SHADOWS_PCF_HIGH"}, Case{512, 5, 4096, 512, 256, nullptr}}) {
    RenderToggles t;
    t.shadowsCastGroup = 1;
    t.shadowsResolution = c.resolution;
    t.shadowsPCFQuality = c.pcf;
    ShaderSetupInputs in;
    in.maxTextureSize = c.maxTexture;
    const ShaderSetup s = ChooseShaderSetup(t, in);
    EXPECT_TRUE(s.shadows);
    EXPECT_EQ(s.shadowWidth, c.width) << c.resolution;
    EXPECT_EQ(s.shadowHeight, c.height) << c.resolution;
    std::vector<std::string> names;
    for (const auto& d : s.defines) names.push_back(d.first);
    const auto shadows = std::find(names.begin(), names.end(), "USE_SHADOWS");
    ASSERT_NE(shadows, names.end());
    const bool followedByPcf = shadows + 1 != names.end() && shadows[1].rfind("SHADOWS_PCF_", 0) == 0;
    EXPECT_EQ(followedByPcf, c.pcfDefine != nullptr) << c.pcf;
    if (c.pcfDefine) {
      EXPECT_EQ(shadows[1], c.pcfDefine);
    }
  }
  // A shadow map made before, or no cast group: no shadows.
  RenderToggles t;
  t.shadowsCastGroup = 1;
  ShaderSetupInputs in;
  in.shadowTargetExists = true;
  EXPECT_FALSE(ChooseShaderSetup(t, in).shadows);
}

TEST(ShaderSetup, RendererRowsWithFakedRendererStrings) {
  const auto definesOf = [](const std::string& renderer, const std::string& model = "", bool depthFull = false) {
    ShaderSetupInputs in;
    in.renderer = renderer;
    in.deviceModel = model;
    in.depthFullEnabled = depthFull;
    std::vector<std::string> names;
    for (const auto& d : ChooseShaderSetup(RenderToggles{}, in).defines) names.push_back(d.first);
    return names;
  };
  const auto has = [](const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(has(definesOf("NVIDIA Tegra 3"), "USE_TEGRA3"));
  EXPECT_TRUE(has(definesOf("NVIDIA Tegra 3"), "USE_ULP_GEFORCE"));
  EXPECT_FALSE(has(definesOf("NVIDIA Tegra 3", "", true), "USE_ULP_GEFORCE"));
  EXPECT_TRUE(has(definesOf("PowerVR SGX 543"), "USE_POWERVR"));
  EXPECT_TRUE(has(definesOf("VideoCore IV HW"), "LIGHTING_DIRECTIONAL_WITHOUT_ARRAY"));
  EXPECT_TRUE(has(definesOf("x", "sm-t110"), "USE_P3100_MODEL"));
  const std::vector<std::string> mesa = definesOf("llvmpipe (LLVM 15.0.6, 256 bits)");
  for (const char* name : {"USE_TEGRA3", "USE_ULP_GEFORCE", "USE_POWERVR", "LIGHTING_DIRECTIONAL_WITHOUT_ARRAY"})
    EXPECT_FALSE(has(mesa, name)) << name;
  EXPECT_EQ(mesa.back(), "GAME");

  ShaderSetupInputs adreno;
  adreno.renderer = "Adreno (TM) 306";
  const ShaderSetup a = ChooseShaderSetup(RenderToggles{}, adreno);
  EXPECT_TRUE(a.disableMapBufferRange);
  EXPECT_FALSE(a.batchingOff);  // batching stays on
  ShaderSetupInputs immersion;
  immersion.renderer = "Immersion.16";
  EXPECT_TRUE(ChooseShaderSetup(RenderToggles{}, immersion).batchingOff);
}

}  // namespace
