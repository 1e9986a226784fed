// The game script functions on loaded levels: the culling forms, animations of a decoration with a
// writer-made model, the laps of a looped level with the main character and a recording HUD, and a
// script that waits and shakes the camera frame by frame.
#include <gtest/gtest.h>

#include <lua.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Cameras/BaseCamera.h"
#include "Cameras/CameraManager.h"
#include "Cameras/FollowCamera.h"
#include "Entities/CameraFollowEntity.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/PostFXLayers.h"
#include "GameModes/GameModeNormalSP.h"
#include "Profile/MissionManager.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApiTestBase.h"
#include "Script/LuaVM.h"
#include "scene/AnimPlayer.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"
#include "testkit/AnimationWriter.h"
#include "testkit/FakeVideo.h"
#include "testkit/Fonts.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;
using script_test::Number;
using script_test::RunLua;
using script_test::Text;

// An animation of the writer's model node "body": keys at 0 and `ticks` (8 ms each).
std::string Clip(std::uint16_t ticks) {
  testkit::AnimFile file;
  testkit::AnimTrack track;
  track.name = "body";
  track.rotation.times = {0, ticks};
  track.rotation.values = {0, 0, 0, 1, 0, 0, 0, 1};
  file.tracks.push_back(track);
  return testkit::WriteAnimation(file);
}

class GameScriptTest : public testkit::MountedDirTest {
 protected:
  GameScriptTest() {
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Instance().UnloadAll();
    File("box.kob",
         testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3})));
    File("walk.anim", Clip(125));  // 1000 ms
    File("hop.anim", Clip(50));    // 400 ms
  }
  ~GameScriptTest() override {
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Instance().UnloadAll();
  }
  void Load() {
    level_.Add(Record("deco", "tree").Text("Model", "box.kob"));
    level_.Add(Record("Marker", "spot"));
    ASSERT_TRUE(level_.Load(harness_));
  }
  LuaVM& Vm() { return *harness_.Level().GetLuaVM(); }
  Deco& Tree() { return *harness_.Find<Deco>("tree"); }
  kiv::scene::AnimPlayer& Primary() { return *Tree().GetModel()->primaryPlayer; }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(GameScriptTest, DistanceCullingTakesItsFormsAndScreenCullingItsLowerBound) {
  Load();
  LevelScene& scene = *harness_.Level().GetLevelScene();
  struct Case {
    const char* call;
    bool applies;
    float distance;
    float ratio;
  };
  const Case cases[] = {
      {"SetDistanceCulling(10)", true, 30.0f, 0.5f},
      {"SetDistanceCulling(200, 150)", true, 200.0f, 0.5f},
      {"SetDistanceCulling(200, 2)", true, 200.0f, 2.0f},
      {"SetDistanceCulling(200, 0.25)", true, 200.0f, 0.5f},
      {"SetDistanceCulling(200, nil)", false, 0.0f, 0.0f},
      {"SetDistanceCulling(200, 'x')", false, 0.0f, 0.0f},
      {"SetDistanceCulling('200', 2)", false, 0.0f, 0.0f},
      // A distance that is not a finite number is none; a ratio that is not, the default.
      {"SetDistanceCulling(0/0, 2)", false, 0.0f, 0.0f},
      {"SetDistanceCulling(200, 0/0)", true, 200.0f, 0.5f},
  };
  for (const Case& c : cases) {
    scene.flags = 0;
    scene.smallDistance = scene.smallRadius = 0.0f;
    ASSERT_TRUE(RunLua(Vm(), c.call));
    EXPECT_EQ((scene.flags & kiv::scene::RenderQueue::kSmallObjectCulling) != 0, c.applies) << c.call;
    EXPECT_EQ(scene.smallDistance, c.distance) << c.call;
    EXPECT_EQ(scene.smallRadius, c.ratio) << c.call;
  }
  ASSERT_TRUE(RunLua(Vm(), "SetScreenRadiusCulling(0.5)"));
  EXPECT_TRUE(scene.flags & kiv::scene::RenderQueue::kSizeCulling);
  EXPECT_EQ(scene.minSize, 1.0f);
}

TEST_F(GameScriptTest, FogChannelsAreHeldAt255AndTheDefaultsFillTheRest) {
  Load();
  GameLevel& level = harness_.Level();
  // The packed colour the level was given, read back from its fog colour's target.
  auto packed = [&] {
    const auto& target = level.FogColor().target;
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(target[3]) << 24 | byte(target[0]) << 16 | byte(target[1]) << 8 | byte(target[2]);
  };
  ASSERT_TRUE(RunLua(Vm(), "SetFogColor(300, -1, 128)"));
  EXPECT_EQ(packed(), 0xFFFFFF80u);
  EXPECT_FALSE(level.FogColor().running);  // no duration: at once
  ASSERT_TRUE(RunLua(Vm(), "SetFogColor(1, 2, 3, 4, 500)"));
  EXPECT_EQ(packed(), 0x04010203u);
  EXPECT_TRUE(level.FogColor().running);
  EXPECT_EQ(level.FogColor().duration, 500);

  ASSERT_TRUE(RunLua(Vm(), "SetFogDepth()"));
  EXPECT_EQ(level.FogDepth().current, (std::array<float, 2>{10.0f, 50.0f}));
  ASSERT_TRUE(RunLua(Vm(), "SetFogDepth(5, 'far', 200)"));
  EXPECT_EQ(level.FogDepth().target, (std::array<float, 2>{5.0f, 50.0f}));
  EXPECT_TRUE(level.FogDepth().running);

  // Only the boolean true switches the fog on; no duration jumps.
  ASSERT_TRUE(RunLua(Vm(), "EnableFog(true)"));
  EXPECT_EQ(level.FogIntensity().current, 1.0f);
  ASSERT_TRUE(RunLua(Vm(), "EnableFog(1, 1000)"));
  EXPECT_EQ(level.FogIntensity().target, 0.0f);
  EXPECT_TRUE(level.FogIntensity().running);
  ASSERT_TRUE(RunLua(Vm(), "EnableFog(false)"));
  EXPECT_EQ(level.FogIntensity().current, 0.0f);
  EXPECT_FALSE(level.FogIntensity().running);
}

TEST_F(GameScriptTest, NearAndFarDistancesTakeTheirDefaultsAndTheImmediateFarReachesTheCamera) {
  Load();
  GameLevel& level = harness_.Level();
  ASSERT_TRUE(RunLua(Vm(), "SetCameraNear(2) SetCameraFar()"));
  EXPECT_EQ(level.GetNearDistance(), 2.0f);
  EXPECT_EQ(level.GetFarDistance(), 100.0f);
  ASSERT_TRUE(RunLua(Vm(), "SetCameraNear('x')"));
  EXPECT_EQ(level.GetNearDistance(), 0.5f);
  const float before = level.GetMainCamera().farPlane;
  ASSERT_TRUE(RunLua(Vm(), "SetCameraFar(70)"));
  EXPECT_EQ(level.GetMainCamera().farPlane, before);  // taken at the next render
  ASSERT_TRUE(RunLua(Vm(), "SetCameraFarImmediate(70)"));
  EXPECT_EQ(level.GetMainCamera().farPlane, 70.0f);

  // A fade out of no time is black at once; a fade in of no time takes one millisecond.
  ASSERT_TRUE(RunLua(Vm(), "FadeOut(0)"));
  EXPECT_EQ(level.fadeFactor, 0.0f);
  EXPECT_FALSE(level.fadeTween.running);
  ASSERT_TRUE(RunLua(Vm(), "FadeIn(-5)"));
  EXPECT_EQ(level.fadeTween.duration, 1);
  EXPECT_EQ(level.fadeFactor, 0.0f);
  harness_.Frame(1000);
  EXPECT_EQ(level.fadeFactor, 1.0f);
}

// Numbers that are not finite (0/0, 1/0) read as the function's default, so the far distance, the
// fog and the screen-size culling stay finite.
TEST_F(GameScriptTest, NumbersThatAreNotFiniteReadAsTheDefault) {
  Load();
  GameLevel& level = harness_.Level();
  ASSERT_TRUE(RunLua(Vm(), "SetCameraFarImmediate(70) SetCameraFarImmediate(0/0)"));
  EXPECT_EQ(level.GetFarDistance(), 100.0f);
  EXPECT_EQ(level.GetMainCamera().farPlane, 100.0f);
  ASSERT_TRUE(RunLua(Vm(), "SetCameraNear(-1/0)"));
  EXPECT_EQ(level.GetNearDistance(), 0.5f);
  ASSERT_TRUE(RunLua(Vm(), "SetFogDepth(0/0, 1/0)"));
  EXPECT_EQ(level.FogDepth().current, (std::array<float, 2>{10.0f, 50.0f}));
  ASSERT_TRUE(RunLua(Vm(), "SetFogDepth(5, 6, 1/0)"));
  EXPECT_FALSE(level.FogDepth().running) << "no duration: at once";
  EXPECT_EQ(level.FogDepth().current, (std::array<float, 2>{5.0f, 6.0f}));
  LevelScene& scene = *level.GetLevelScene();
  scene.minSize = 3.0f;
  ASSERT_TRUE(RunLua(Vm(), "SetScreenRadiusCulling(0/0)"));
  EXPECT_EQ(scene.minSize, 3.0f);
}

TEST_F(GameScriptTest, ChangingToTheCurrentNameInAnotherCaseNeitherRestartsNorChanges) {
  Load();
  ASSERT_TRUE(RunLua(Vm(), "length = PlayAnim('tree', 'walk.anim', true)"));
  EXPECT_EQ(Number(Vm(), "length"), 1000);
  EXPECT_EQ(Primary().looping, 1);
  Primary().SetFrame(700);
  ASSERT_TRUE(RunLua(Vm(), "length, changed = ChangeAnim('tree', 'WALK.Anim')"));
  EXPECT_EQ(Number(Vm(), "length"), 1000);
  EXPECT_EQ(Text(Vm(), "changed"), "false");
  EXPECT_EQ(Primary().frame, 700);
  // Another animation goes on from the same frame, held inside its own range.
  Primary().playing = 0;
  ASSERT_TRUE(RunLua(Vm(), "length, changed = ChangeAnimNI('tree', 'hop.anim')"));
  EXPECT_EQ(Text(Vm(), "changed"), "true");
  EXPECT_EQ(Number(Vm(), "length"), 400);
  EXPECT_EQ(Primary().frame, 400);
  EXPECT_EQ(Primary().playing, 0);  // the playing flag is kept
  EXPECT_EQ(Tree().animationBlendMode, 0);
  ASSERT_TRUE(RunLua(Vm(),
                     "a = CheckAnimTime('tree', 400, 401) b = CheckAnimTime('tree', 0, 400)"
                     "left = ResumeAnim('tree') none = PauseAnim('spot')"));
  EXPECT_EQ(Text(Vm(), "a"), "true");
  EXPECT_EQ(Text(Vm(), "b"), "false");
  EXPECT_EQ(Number(Vm(), "left"), 0);
  EXPECT_EQ(Primary().playing, 1);
  EXPECT_EQ(Number(Vm(), "none"), 0);
}

TEST_F(GameScriptTest, TextureSpeedIsClampedAndZeroStopsIt) {
  Load();
  struct Case {
    int percent;
    std::uint8_t playing;
    std::int32_t speed;
  };
  for (const Case& c : {Case{500, 1, 131072}, Case{-50, 1, 0}, Case{50, 1, 32768}, Case{0, 0, 32768}}) {
    ASSERT_TRUE(RunLua(Vm(), "SetTexAnimSpeed('tree', " + std::to_string(c.percent) + ")"));
    const kiv::scene::AnimPlayer& player = *Tree().GetModel()->secondaryPlayer;
    EXPECT_EQ(player.playing, c.playing) << c.percent;
    EXPECT_EQ(player.speed, c.speed) << c.percent;
  }
}

TEST_F(GameScriptTest, AnimationDurationsComeFromFilesOrFromTheDecoration) {
  Load();
  ASSERT_TRUE(RunLua(Vm(),
                     "file = GetAnimDuration('HOP.ANIM') missing = GetAnimDuration('gone.anim')"
                     "fresh = GetAnimDuration('tree') nothing = GetAnimDuration('spot')"));
  EXPECT_EQ(Number(Vm(), "file"), 400);
  EXPECT_EQ(Number(Vm(), "missing"), 0);
  EXPECT_EQ(Number(Vm(), "fresh"), 0);  // the player is made by this call
  EXPECT_EQ(Text(Vm(), "nothing"), "<nil>");
  ASSERT_TRUE(RunLua(Vm(), "PlayAnimI('tree', 'walk.anim') SetAnimSpeed('tree', 200) d = GetAnimDuration('tree')"));
  EXPECT_EQ(Number(Vm(), "d"), 500);
  EXPECT_EQ(Primary().looping, 0);
}

TEST_F(GameScriptTest, FollowCamerasLookAtTargetsWithTheirDefaultsAndTakeNewTargets) {
  level_.Add(Record("CameraFollow", "follow")
                 .Float("Distance", 8)
                 .Float("Height", 2)
                 .Float("Fov", 50)
                 .Path("FocusTarget", "spot")
                 .Floats("FocusOffset", {0, 0, 1})
                 .Bool("TestCollisions", false));
  level_.Add(Record("Marker", "other"));
  Load();
  auto* entity = harness_.Find<CameraFollowEntity>("follow");
  ASSERT_NE(entity, nullptr);
  auto* camera = kiv::Cast<FollowCamera>(entity->GetCamera());
  ASSERT_NE(camera, nullptr);
  CameraTarget* other = harness_.Find<GameEntity>("other");
  CameraTarget* spot = harness_.Find<GameEntity>("spot");
  struct Case {
    std::string call;
    CameraTarget* look;
    std::uint32_t hold;
    std::int32_t blend;
    bool back;
  };
  const Case cases[] = {
      {"LookAt('follow', 'other')", other, 3000, 0, true},
      {"LookAt('follow', 'spot', 100, 200, nil)", spot, 200, 100, true},
      {"LookAt('follow', 'other', 100, 200, false)", other, 200, 100, false},
      {"LookAt('follow', 'spot', 100, 200, 0)", spot, 200, 100, true},  // only the boolean false counts
      {"StartLookAt('follow', 'other', 10)", other, 4294967295u - 20u, 10, true},
      {"StopLookAt('follow', 5)", nullptr, 0, 5, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(RunLua(Vm(), c.call));
    EXPECT_EQ(camera->lookTarget, c.look) << c.call;
    EXPECT_EQ(camera->holdMs, c.hold) << c.call;
    EXPECT_EQ(camera->lookBlend.duration, c.blend) << c.call;
    EXPECT_EQ(camera->blendBack, c.back) << c.call;
  }
  ASSERT_TRUE(RunLua(Vm(), "SetCameraTarget('follow', 'other') LookAt('spot', 'other')"));
  EXPECT_EQ(camera->target, other);
  ASSERT_TRUE(RunLua(Vm(), "SetCameraTarget('follow')"));
  EXPECT_EQ(camera->target, nullptr);
}

// A camera that stays at the origin looking down -y.
class StillCamera : public BaseCamera {
 public:
  void GetPosition(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
  void GetRotation(float out[4]) const override {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
  float GetFov() const override { return 0.8f; }
  void Update(std::uint32_t) override {}
};

TEST_F(GameScriptTest, WithoutTheShakeTableNothingShakes) {
  Load();
  StillCamera camera;
  CameraManager& cameras = *harness_.Level().GetCameraManager();
  cameras.PushCamera(&camera, 0);
  ASSERT_TRUE(RunLua(Vm(), "ShakeCamera('x', 100)"));
  EXPECT_EQ(cameras.Shake(), nullptr);
}

// The shake table comes with the library: the kinds by name.
class ShakeScriptTest : public GameScriptTest {};

TEST_F(ShakeScriptTest, TheShakeKindsPickTheirAxesAndAWaitDelaysTheSecondShake) {
  testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
  library.AddValueType(2, "shakeType", testkit::kStorageInt32, {"soft", "side", "nod", "heavy"});
  library.AddTemplate("Marker");
  testkit::SceneFolder root("level");
  testkit::LevelHarness::AddLevelDef(root);
  ASSERT_TRUE(harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", root)));
  StillCamera camera;
  CameraManager& cameras = *harness_.Level().GetCameraManager();
  cameras.PushCamera(&camera, 0);
  constexpr float kRad = 3.1415927f / 180.0f;
  struct Case {
    const char* kind;
    float ampZ;
    float ampX;
  };
  for (const Case& c : {Case{"soft", 0.0f, 20.0f}, Case{"side", 0.0f, 40.0f}, Case{"NOD", 20.0f, 0.0f},
                        Case{"heavy", 40.0f, 0.0f}, Case{"wobble", 40.0f, 40.0f}}) {
    ASSERT_TRUE(RunLua(Vm(), std::string("ShakeCamera('") + c.kind + "', 300, 40)"));
    ASSERT_NE(cameras.Shake(), nullptr);
    EXPECT_NEAR(cameras.Shake()->ampZ, c.ampZ * kRad, 1e-6f) << c.kind;
    EXPECT_NEAR(cameras.Shake()->ampX, c.ampX * kRad, 1e-6f) << c.kind;
    EXPECT_EQ(cameras.Shake()->freqZ, 100.0f);
    EXPECT_EQ(cameras.Shake()->freqX, 120.0f);
  }

  // A script: a fade out over 100 ms and a shake about x of 100 ms, a wait of 50 ms, then a full
  // shake of 100 ms at 10 and a fade in that takes no time (at least 1 ms).
  ASSERT_TRUE(RunLua(Vm(),
                     "function Intro() FadeOut(100) ShakeCamera('side', 100, 50) Wait(50)"
                     " ShakeCamera('any', 100, 10) FadeIn(0) end"));
  ASSERT_EQ(Vm().StartScript(Vm().GetGlobalRef(kiv::String("Intro")), {}), LuaVM::StartResult::Started);
  // Frames of 20 ms: the wait of 50 runs out in the third frame, whose scripts run after its
  // cameras, so the second shake shows from the fourth frame on.
  float time = 0.0f, elapsed = 0.0f, ampZ = 0.0f, ampX = 50.0f * kRad;
  for (int frame = 1; frame <= 10; ++frame) {
    harness_.Frame(20000);
    time += 0.02f;
    elapsed += 20.0f;
    const float left = elapsed < 100.0f ? 1.0f - elapsed / 100.0f : 0.0f;
    const float envelope = left * left;
    const float angleX = std::sin(120.0f * time) * envelope * ampX;
    const float angleZ = std::sin(100.0f * time) * envelope * ampZ;
    float position[3], rotation[4];
    ASSERT_TRUE(cameras.GetCurrentView(position, rotation));
    SCOPED_TRACE(frame);
    EXPECT_NEAR(rotation[0], std::sin(angleX / 2) * std::cos(angleZ / 2), 1e-5f);
    EXPECT_NEAR(rotation[1], std::sin(angleX / 2) * std::sin(angleZ / 2), 1e-5f);
    EXPECT_NEAR(rotation[2], std::cos(angleX / 2) * std::sin(angleZ / 2), 1e-5f);
    EXPECT_NEAR(rotation[3], std::cos(angleX / 2) * std::cos(angleZ / 2), 1e-5f);
    // The fade moves along the smooth step until the fade in of the third frame's script, which
    // reaches 1 in the next frame.
    const float u = std::min(20.0f * static_cast<float>(frame) / 100.0f, 1.0f);
    const float fade = frame < 3 ? 1.0f - u * u * (3.0f - 2.0f * u) : frame == 3 ? 1.0f - 0.648f : 1.0f;
    EXPECT_NEAR(harness_.Level().fadeFactor, fade, 1e-5f);
    if (frame == 3) {
      time = elapsed = 0.0f;
      ampZ = ampX = 10.0f * kRad;
    }
  }
}

// The laps of a looped level, with the main character, the run's game mode and a recording HUD.
class RecordingHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  void SetHudVisible(bool visible, bool immediate) override { hud.push_back({visible, immediate}); }
  void SetStateLabel(const kiv::String& text) override { labels.push_back(text.IsNull() ? "" : text.CStr()); }
  void SetLapText(std::int32_t lap, std::int32_t laps) override { lapTexts.push_back({lap, laps}); }
  void RestartStateLabelAnimation() override { ++animations; }
  std::vector<std::pair<bool, bool>> hud;
  std::vector<std::string> labels;
  std::vector<std::pair<std::int32_t, std::int32_t>> lapTexts;
  int animations = 0;
};

class LapScriptTest : public characters_test::CharacterLevel {
 protected:
  LapScriptTest() {
    harness_.UseHud(huds_);
    harness_.UseTime(time_);
    harness_.UseScreens(screens_);
  }
  ~LapScriptTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }
  void StartLooped(std::int32_t laps) {
    LevelDefinition definition;
    definition.levelType = laps > 0 ? LevelDefinition::kLooped : LevelDefinition::kFinite;
    definition.loopsCount = laps;
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(Load());
    harness_.Level().StartRun();
    ASSERT_NE(GameModeNormalSP::Instance(), nullptr);
    ASSERT_NE(MgrGridNodeChunks::Instance(), nullptr);
    MgrGridNodeChunks::Instance()->CurrentTrack().loopFlag = 1;
  }
  LuaVM& Vm() { return *harness_.Level().GetLuaVM(); }

  MissionManager missions_;
  testkit::HudMaking<RecordingHud> huds_;
  RecordingHud*& hud_ = huds_.made;
  testkit::RecordingTime time_;
  testkit::RecordingScreens screens_;
  const std::vector<bool>& cinematic_ = time_.cinematic;
};

TEST_F(LapScriptTest, ThreeLapsShowTheirLabelsAndOnlyThePassedLastLapCompletes) {
  StartLooped(3);
  GameModeNormalSP& mode = *GameModeNormalSP::Instance();
  MgrGridNodeChunks::Track& track = MgrGridNodeChunks::Instance()->CurrentTrack();
  for (int lap = 1; lap <= 3; ++lap) {
    ASSERT_TRUE(RunLua(Vm(), "MainCharacter_Complete()"));
    EXPECT_EQ(mode.endReason, GameModeNormalSP::kObjectiveMet) << "before lap " << lap << " is passed";
    EXPECT_EQ(Manager().inputEnabled, 1);
    ASSERT_TRUE(RunLua(Vm(), "ShowNextStateLabel()"));
    EXPECT_EQ(track.loopPassNumber, lap);
  }
  // The labels are the localized keys (no text table is loaded: the lookup answers "???").
  ASSERT_NE(hud_, nullptr);
  EXPECT_EQ(hud_->lapTexts, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(hud_->labels.size(), 3u);
  EXPECT_EQ(hud_->animations, 3);
  // The third increment is the last lap; one more is past it: no label, and the finish completes.
  ASSERT_TRUE(RunLua(Vm(), "MainCharacter_Complete()"));
  EXPECT_EQ(mode.endReason, GameModeNormalSP::kObjectiveMet);
  ASSERT_TRUE(RunLua(Vm(), "ShowNextStateLabel() MainCharacter_Complete()"));
  EXPECT_EQ(hud_->lapTexts.size(), 3u);
  EXPECT_EQ(mode.endReason, GameModeNormalSP::kFinishLine);
  EXPECT_EQ(Manager().inputEnabled, 0);
  // The remaining laps decide the last lap.
  track.remainingLoops = 1;
  ASSERT_TRUE(RunLua(Vm(), "a = IsLastLap()"));
  track.remainingLoops = 0;
  ASSERT_TRUE(RunLua(Vm(), "b = IsLastLap()"));
  EXPECT_EQ(Text(Vm(), "a"), "false");
  EXPECT_EQ(Text(Vm(), "b"), "true");
}

TEST_F(LapScriptTest, WithoutLoopsTheFinishCompletesAtOnceAndNoLabelShows) {
  StartLooped(0);
  ASSERT_TRUE(RunLua(Vm(), "ShowNextStateLabel() MainCharacter_Complete()"));
  EXPECT_TRUE(hud_->lapTexts.empty());
  EXPECT_EQ(GameModeNormalSP::Instance()->endReason, GameModeNormalSP::kFinishLine);
  // Cinematics hide the HUD at once and tell the game.
  ASSERT_TRUE(RunLua(Vm(), "CinematicStart() CinematicEnd()"));
  EXPECT_EQ(hud_->hud, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
  EXPECT_EQ(cinematic_, (std::vector<bool>{true, false}));
}

// The tutorial's and the game speed's functions reach the level's screens and game time; without a
// level they do nothing and the speed never changes.
TEST_F(LapScriptTest, TheTutorialAndTheGameSpeedReachTheLevelsScreensAndTime) {
  StartLooped(0);
  ASSERT_TRUE(RunLua(Vm(),
                     "ShowTutoriaPopup('jump') ShowBoosterTutoriaPopup('magnet', 1.5, 3) HideTutoriaPopup() "
                     "ShowTutoriaTapHint() ShowGimmickTutorialPopup('spring')"));
  EXPECT_EQ(screens_.tutorial, (std::vector<std::string>{"pop-up jump", "booster pop-up magnet 3 1.500000", "hide",
                                                         "tap hint", "chapter spring"}));
  time_.speedChanging = true;
  ASSERT_TRUE(RunLua(Vm(),
                     "_StartSlowMotion(25, 400) _StopSlowMotion(200) TimeOverride(0.5, 300) "
                     "changing = IsTimeSpeedChanging()"));
  EXPECT_EQ(time_.slowMotionScales, std::vector<float>{0.25f});
  EXPECT_EQ(time_.slowMotionStops, std::vector<std::int32_t>{200});
  EXPECT_EQ(time_.overrides, (std::vector<std::pair<float, std::uint32_t>>{{0.5f, 300u}}));
  EXPECT_EQ(Text(Vm(), "changing"), "true");

  harness_.DestroyLevel();
  LuaVM vm;
  ScriptApi::RegisterCoreFunctions(vm);
  ScriptApi::RegisterGameFunctions(vm);
  ASSERT_TRUE(RunLua(vm, "HideTutoriaPopup() _StopSlowMotion(100) still = IsTimeSpeedChanging()"));
  EXPECT_EQ(screens_.tutorial.size(), 5u);
  EXPECT_EQ(time_.slowMotionStops.size(), 1u);
  EXPECT_EQ(Text(vm, "still"), "false");
}

// The level's post effect: one pass with a grain texture and a vignette texture.
class VignetteScriptTest : public GameScriptTest {
 protected:
  VignetteScriptTest() {
    video_.driver.textureFactory = [] { return std::make_shared<testkit::MemoryTexture>(); };
    technique_ = std::make_shared<kiv::video::RenderTechnique>();
    technique_->passes.push_back(std::make_unique<kiv::video::RenderPass>(technique_.get()));
    for (const char* sampler : {"grain", "vignette"}) {
      kiv::video::SamplerDesc desc;
      desc.registered = 1;
      technique_->passes.back()->materialTable.AddSampler(kiv::String(sampler), desc);
    }
    postEffect_.SetTechniqueObject(technique_);
    const std::uint32_t first = postEffect_.passes[0].firstTextureSlot;
    postEffect_.textureSlots[first].texture = Texture("grain.png");
    postEffect_.textureSlots[first + 1].texture = Texture("fx_vignette_dark.png");
  }
  std::shared_ptr<kiv::video::Texture> Texture(const char* name) {
    std::shared_ptr<kiv::video::Texture> texture = video_.driver.CreateTexture();
    texture->Create(kiv::String(name), kiv::String("8888"), 8, 8);
    return texture;
  }
  std::uint32_t VignetteSlot() const { return postEffect_.passes[0].firstTextureSlot + 1; }

  testkit::FakeVideo video_;
  std::shared_ptr<kiv::video::RenderTechnique> technique_;
  kiv::video::Material postEffect_;
};

TEST_F(VignetteScriptTest, TheDefaultVignetteDressesTheLevelsPostEffectOnLayerZeroAtOnce) {
  Load();
  GameLevel& level = harness_.Level();
  const PostFXLayers& layers = level.GetPostFXLayers();
  // Refused with an error line, layer 0 left off: no post effect yet; a texture that is not there.
  ASSERT_TRUE(RunLua(Vm(), "SetDefaultVignette('#color #FF204060 8', 0)"));
  EXPECT_TRUE(log_.Contains("SetDefaultVignette: the level's post effect has no vignette"));
  level.SetPostFX(&postEffect_);
  ASSERT_TRUE(RunLua(Vm(), "SetDefaultVignette('fx_vignette_missing.png', 0)"));
  EXPECT_TRUE(log_.Contains("SetDefaultVignette: no texture \"fx_vignette_missing.png\""));
  EXPECT_FALSE(layers.GetLayer(0).enabled);
  EXPECT_EQ(level.GetPostFXMaterial()->textureSlots[VignetteSlot()].texture->GetName(),
            kiv::String("fx_vignette_dark.png"));

  // The named texture takes the vignette's place on layer 0, switched on without a blend, and the
  // drawn post effect is remade from it; the second argument changes nothing.
  ASSERT_TRUE(RunLua(Vm(), "SetDefaultVignette('#color #FF204060 8', 2500)"));
  EXPECT_TRUE(layers.GetLayer(0).enabled);
  EXPECT_FALSE(layers.IsBlending());
  ASSERT_NE(level.GetPostFXMaterial(), nullptr);
  const kiv::video::Material& drawn = *level.GetPostFXMaterial();
  EXPECT_EQ(drawn.textureSlots[VignetteSlot()].texture,
            kiv::video::TextureLoader::Instance().GetTexture(kiv::String("#color #FF204060 8")));
  EXPECT_EQ(drawn.textureSlots[VignetteSlot() - 1].texture->GetName(), kiv::String("grain.png"));
}

}  // namespace
