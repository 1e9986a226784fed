// The demo level run end to end, headless, on the data the demo-data tool wrote: the data folders
// mounted in the game's order, the sound layer started on the demo sound packs over a capture
// output, the level loaded from "libraries.blibmirel" and "demo.bmirel" as the loading steps load
// it, and its frames run with the real Bullet world, the character's motion and abilities, the
// chunks streaming in and the rings and enemies they bring. Presses come from a timeline, where the
// player's touches enter (MgrCharacterMain::ForwardPress).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Entities/BackgroundDef.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Base/Parameters.h"
#include "Entities/Deco.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "Characters/AbilityDie.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/RingsHitDef.h"
#include "Characters/RunnerService.h"
#include "DemoLevel.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "GUI/HUD/HudService.h"
#include "KivSystem/Application.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "Game/Game.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/RunScreensService.h"
#include "Goals/MgrGoals.h"
#include "Screens/ScreenManager.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "mirel/Path.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"
#include "testkit/LevelHarness.h"
#include "testkit/RoleFakes.h"
#include "testkit/LogCapture.h"
#include "scene/Camera.h"
#include "testkit/GuiFixture.h"
#include "testkit/PellEngine.h"

namespace demodata_test {
namespace {

using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const fs::path kDemo = BREVANE_DEMO_DATA_DIR;

// The run's HUD, a least form: what the game mode asks of it is recorded.
class RecordingHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  void ShowTimer(bool shown) override { timerShown.push_back(shown); }
  void SetTimer(std::int32_t, bool) override {}
  void PauseTimerBlink(bool) override {}
  void BeginEndFade() override { ++fades; }
  bool IsFadeOpaque() const override { return true; }

  std::vector<bool> timerShown;
  int fades = 0;
};

// The statistics the run keeps (the profile's numbering).
constexpr std::int32_t kStatRingsHeld = 0;
constexpr std::int32_t kStatRingsCollected = 3;
constexpr std::int32_t kStatHits = 16;
constexpr std::int32_t kStatRunResult = 18;

// A press of the screen at a time of the level's clock, released a frame later.
struct Press {
  std::uint32_t atMs;
  bool done = false;
};

class DemoLevelRun : public testing::Test {
 protected:
  // The characters' runner, counting every enemy contact on its way to the character and, once a
  // test asks, recording the gimmicks' requests on theirs.
  class RecordingRunner : public RunnerService {
   public:
    explicit RecordingRunner(int& contacts) : contacts_(contacts) {}
    void RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) override {
      ++contacts_;
      RunnerService::RequestContact(std::move(payload), kind);
    }
    void RequestAbility(std::int32_t id) override {
      Record(id);
      RunnerService::RequestAbility(id);
    }
    void RequestPathRide(std::int32_t id, const PathRide& ride) override {
      Record(id);
      RunnerService::RequestPathRide(id, ride);
    }
    void RequestLaunch(std::int32_t id, const Launch& launch) override {
      Record(id);
      RunnerService::RequestLaunch(id, launch);
    }

    bool recording = false;
    std::vector<std::int32_t> requests;

   private:
    void Record(std::int32_t id) {
      if (recording) requests.push_back(id);
    }
    int& contacts_;
  };

  DemoLevelRun() {
    // The data folders as the game mounts them, at the demo data's root.
    kiv::StreamManager::Destroy();
    for (const Game::DataMount& mount : Game::DataMounts()) {
      const fs::path folder = kDemo / mount.folder;
      mounted_ += kiv::StreamManager::Instance().Mount(kiv::String(folder.c_str()), kiv::String(mount.pattern)) ? 1 : 0;
    }
    // The sound layer on the demo sound packs, its engine playing into the capture output.
    sounds_ = std::make_unique<SoundMgr>();
    sounds_->Init(3, SoundFileHooks::Table());
    soundReady_ = sounds_->InitDescriptorManager((kDemo / "setup.pellpack").c_str(), 2) &&
                  sounds_->LoadSoundPack((kDemo / "base_sounds.pellpack").c_str()) == kiv::String("base_sounds");
    // The run's game mode is the game's own; its HUD records, and the revive pop-up and the result
    // screen are the game states' own, opened through the pop-up gate and the screen manager.
    harness_.UseHud(huds_);
    harness_.UseScreens(runScreens_);
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
    harness_.UseRunner(runner_);
  }
  ~DemoLevelRun() override {
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    sounds_.reset();
    pell::PellSetFileOps(savedOps_);
    ScreenGroup::SetOwner(nullptr);
    kiv::StreamManager::Destroy();
  }

  // The level of the demo data with its mission: a finite level run once over the chunks (the
  // mission's own, or the ones given).
  void Load(const std::vector<std::string>& chunks = demodata::DemoMission().sequence) {
    ASSERT_EQ(mounted_, static_cast<int>(Game::DataMounts().size()));
    ASSERT_TRUE(soundReady_);
    const std::string library = kiv::stream::ReadMounted(kiv::String(demodata::kLevelLibrary));
    const std::string scene = kiv::stream::ReadMounted(kiv::String(demodata::kLevelScene));
    ASSERT_FALSE(library.empty());
    ASSERT_FALSE(scene.empty());
    const demodata::DemoMission mission;
    ChunkSequence sequence;
    for (const std::string& chunk : chunks) sequence.push_back(kiv::String(chunk.c_str()));
    LevelDefinition definition;
    definition.levelType = mission.levelType;
    definition.loopsCount = mission.loopsCount;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(sequence));
    missions_.SetCurrentLevelDefinition(definition);
    ASSERT_TRUE(harness_.Load(library, scene));
    ASSERT_NE(MgrGoals::Instance(), nullptr);
    MgrGoals::Instance()->mode = MgrGoals::kNoCountdown;
    harness_.Level().StartRun();
    ASSERT_NE(GameModeNormalSP::Instance(), nullptr);
    GameModeNormalSP::Instance()->Start();
    ASSERT_NE(MgrCharacterMain::Instance(), nullptr);
    ASSERT_NE(MgrCharacterMain::Instance()->character, nullptr);
    die_ = std::dynamic_pointer_cast<AbilityDie>(Runner().abilities->GetAbility(AbilityKind::Die));
    flight_ = std::dynamic_pointer_cast<AbilityReviveFlight>(Runner().abilities->GetAbility(AbilityKind::ReviveFlight));
    ASSERT_NE(die_, nullptr);
    ASSERT_NE(flight_, nullptr);
  }
  // The revive pop-up added last to the screen group's pop-up layer (null when none was).
  std::shared_ptr<GS_PopUpRevive> RevivePopUp() {
    const ScreenList* popUps = ScreenGroup::Instance()->List(2);
    if (!popUps) return nullptr;
    std::shared_ptr<GS_PopUpRevive> last;
    for (const auto& [screen, priority] : popUps->Entries()) {
      if (auto popUp = std::dynamic_pointer_cast<GS_PopUpRevive>(screen)) last = popUp;
    }
    return last;
  }

  void SetRings(std::int64_t rings) {
    currencies_.Earn(CurrencyManager::kSoftCurrency,
                     static_cast<std::int32_t>(rings - currencies_.GetAmount(CurrencyManager::kSoftCurrency)), 0);
  }
  Character& Runner() { return *MgrCharacterMain::Instance()->character; }
  float X() { return Runner().Entity::GetPosition()[0]; }
  float Z() { return Runner().Entity::GetPosition()[2]; }
  std::uint32_t Now() { return harness_.FrameState().clockMs; }

  // One frame of the level and of the sound layer: the presses due, the level's update, the sound
  // manager's update and the engine's steps, then the frame's worth of output pulled from the
  // capture backend. The active ability and the visual's label join their lists when they change.
  void Frame() {
    for (Press& press : presses_) {
      if (!press.done && Now() >= press.atMs) {
        press.done = true;
        MgrCharacterMain::Instance()->ForwardPress();
        MgrCharacterMain::Instance()->ForwardRelease();
      }
    }
    harness_.Frame();
    sounds_->Update();
    engine_.StepSources();
    engine_.StepEmitters(harness_.FrameState().frameTimeS);
    peak_ = 0;
    if (pell::AudioCaptureBackend* backend = engine_.Backend()) {
      backend->PullSeconds(harness_.FrameState().frameTimeS);
      const std::int16_t* samples = backend->LastPull();
      for (std::int32_t i = 0; samples && i < 2 * backend->LastPullFrames(); ++i)
        peak_ = std::max(peak_, std::abs(static_cast<int>(samples[i])));
    }
    const Ability* active = Runner().abilities->GetActiveAbility();
    const std::string name = active ? active->GetTypeName() : "none";
    if (abilities_.empty() || abilities_.back() != name) abilities_.push_back(name);
    const std::int32_t label = Runner().visual->GetRequestedLabel();
    if (labels_.empty() || labels_.back() != label) labels_.push_back(label);
  }
  // Frames until the condition holds; false when 20 s of the level's time pass without it.
  template <class Condition>
  bool RunUntil(Condition condition) {
    const std::uint32_t start = Now();
    while (!condition()) {
      if (Now() - start > 20000) {
        ADD_FAILURE() << "at " << Now() << " ms the runner is at x " << X() << ", z " << Z()
                      << "; errors logged: " << ErrorLines().size();
        return false;
      }
      Frame();
    }
    return true;
  }
  // The lines logged as errors (or worse).
  std::vector<std::string> ErrorLines() {
    std::vector<std::string> errors;
    for (const std::string& line : log_.Lines()) {
      for (const char* level : {": error: ", ": critical: ", ": alert: ", ": emergency: "})
        if (line.find(level) != std::string::npos) errors.push_back(line);
    }
    return errors;
  }

  pell::PellFileOps savedOps_ = pell::PellGetFileOps();
  testkit::LogCapture log_;
  int mounted_ = 0;
  testkit::FreshPellEngine engine_;
  std::unique_ptr<SoundMgr> sounds_;
  bool soundReady_ = false;
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_{true};  // a run counts
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  MissionManager missions_;
  ScreenManager screens_;
  PopUpGate gate_;
  testkit::HudMaking<RecordingHud> huds_;
  RecordingHud*& hud_ = huds_.made;
  HudService hudService_;
  RunScreensService runScreens_;
  RecordingRunner runner_{contacts_};
  testkit::LevelHarness harness_;
  std::shared_ptr<AbilityDie> die_;
  std::shared_ptr<AbilityReviveFlight> flight_;
  std::vector<Press> presses_;
  Names abilities_;
  std::vector<std::int32_t> labels_;
  int peak_ = 0;
  int contacts_ = 0;
};

TEST_F(DemoLevelRun, RunsTheLevelThroughItsRingsEnemiesDeathReviveAndFallOut) {
  // The mission's course without its finish line: the run goes on to the gap.
  std::vector<std::string> course = demodata::DemoMission().sequence;
  course.erase(std::remove(course.begin(), course.end(), "chunkFinish"), course.end());
  ASSERT_EQ(course.size() + 1, demodata::DemoMission().sequence.size());
  Load(course);
  SetRings(1000);  // enough for the revive
  presses_ = {Press{1000}};

  // Running on the first chunk at its speed, the run label requested.
  while (Now() < 900) Frame();
  EXPECT_EQ(abilities_, (Names{"AbilityRun"}));
  EXPECT_EQ(labels_, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Runner().velocity[0], demodata::kChunkSpeed);
  EXPECT_EQ(Runner().onGround, 1);
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);
  EXPECT_EQ(peak_, 0) << "nothing sounds before the first ring";

  // The press at 1 s: a jump about 2 high, and the landing back in the run.
  float highest = Z();
  ASSERT_TRUE(RunUntil([&] {
    highest = std::max(highest, Z());
    return abilities_.size() >= 3 && abilities_.back() == "AbilityRun";
  }));
  EXPECT_EQ(abilities_, (Names{"AbilityRun", "AbilityJump", "AbilityRun"}));
  EXPECT_EQ(labels_, (std::vector<std::int32_t>{2, 3, 6, 2}));
  EXPECT_NEAR(highest, 2.0f, 0.05f);
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);
  EXPECT_EQ(stats_.GetStat(kStatRingsCollected), 0.0f) << "the rings lie past the jump's landing";

  // The ring chunk's rings: each raises the collected statistic, and the ring's sound reaches the
  // output from the first one on.
  ASSERT_TRUE(RunUntil([&] { return stats_.GetStat(kStatRingsCollected) >= 1.0f; }));
  int loudest = 0;
  for (int frame = 0; frame < 5; ++frame) {
    Frame();
    loudest = std::max(loudest, peak_);
  }
  EXPECT_GT(loudest, 1000) << "the ring's sound is silent";
  ASSERT_TRUE(RunUntil([&] { return X() > 2 * demodata::kChunkLength + 20.0f; }));
  EXPECT_EQ(stats_.GetStat(kStatRingsCollected), static_cast<float>(demodata::kChunkRings));
  EXPECT_EQ(stats_.GetStat(kStatRingsHeld), static_cast<float>(demodata::kChunkRings));

  // The first enemy is met with the five rings: the hit takes them all, the character stumbles
  // and runs on.
  ASSERT_TRUE(RunUntil([&] { return contacts_ >= 1; }));
  EXPECT_NEAR(X(), 3 * demodata::kChunkLength + demodata::kEnemyAt, 3.0f);
  EXPECT_EQ(stats_.GetStat(kStatRingsHeld), 0.0f);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f);
  EXPECT_EQ(abilities_.back(), "AbilityStumble");
  auto* burst = harness_.Find<RingsHitDef>("HitRings");
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->playing, 1);
  ASSERT_EQ(burst->rings.size(), static_cast<std::size_t>(demodata::kChunkRings)) << "the five rings burst out";
  for (const RingsHitDef::Ring& ring : burst->rings) EXPECT_NEAR(ring.position[0], X(), 1.0f);
  abilities_.clear();
  ASSERT_TRUE(RunUntil([&] { return !abilities_.empty() && abilities_.back() == "AbilityRun"; }));
  EXPECT_EQ(abilities_, (Names{"AbilityStumble", "AbilityRun"}));

  // The second enemy is met with none: the death, and after "dieDuration" the revive offer of a
  // death at its priority, on the pop-up layer, through the gate.
  ASSERT_TRUE(RunUntil([&] { return contacts_ >= 2; }));
  EXPECT_EQ(abilities_.back(), "AbilityDie");
  EXPECT_EQ(die_->parameters.knockBack, 1);
  EXPECT_EQ(die_->parameters.throwUp, 1);
  EXPECT_EQ(die_->parameters.fellOut, 0);
  const std::uint32_t diedAt = Now();
  ASSERT_TRUE(RunUntil([&] { return RevivePopUp() != nullptr; }));
  // Within a frame of "dieDuration" (the death starts inside the frame of the contact).
  EXPECT_NEAR(static_cast<float>(Now() - diedAt), 1500.0f, 17.0f);
  std::shared_ptr<GS_PopUpRevive> offer = RevivePopUp();
  EXPECT_EQ(offer->Offer().kind, 0);
  EXPECT_EQ(offer->Offer().priority, 27);
  const ScreenList* popUps = ScreenGroup::Instance()->List(2);
  ASSERT_NE(popUps, nullptr);
  ASSERT_EQ(popUps->Entries().size(), 1u);
  EXPECT_EQ(popUps->Entries()[0].second, 27);

  // Accepted: the revive flight rises from A to B, flies level to C, comes down to D at the flight
  // altitude over the track ahead, and the character falls from there onto the track and runs on,
  // revived.
  int revived = 0;
  kiv::ScopedConnection connection = MgrCharacterMain::Instance()->revived->Connect([&] { ++revived; });
  offer->OnAccept();
  EXPECT_TRUE(offer->Closed()) << "the price was paid";
  std::vector<std::int32_t> phases;
  abilities_.clear();
  ASSERT_TRUE(RunUntil([&] {
    if (flight_->IsRunning() && (phases.empty() || phases.back() != flight_->phase)) phases.push_back(flight_->phase);
    return abilities_.size() >= 2 && abilities_.back() == "AbilityRun";
  }));
  EXPECT_EQ(abilities_, (Names{"AbilityReviveFlight", "AbilityFall", "AbilityRun"}));
  EXPECT_EQ(phases, (std::vector<std::int32_t>{AbilityReviveFlight::kRising, AbilityReviveFlight::kLevelFlight,
                                               AbilityReviveFlight::kDescent}));
  EXPECT_EQ(revived, 1);
  EXPECT_GT(flight_->pointB[2], flight_->pointA[2]) << "a rise";
  EXPECT_FLOAT_EQ(flight_->pointC[2], flight_->pointB[2]) << "a level flight";
  EXPECT_GT(flight_->pointC[0], flight_->pointB[0]) << "forward";
  EXPECT_GT(flight_->pointD[0], flight_->pointC[0]) << "on forward";
  EXPECT_FLOAT_EQ(flight_->pointD[2], 4.0f) << "the flight altitude over the ground";
  EXPECT_NEAR(Z(), 0.0f, 0.1f) << "back on the ground";

  // The chunk after the enemies: the five rings bouncing in their container are met on the way.
  ASSERT_TRUE(RunUntil([&] { return X() > 6 * demodata::kChunkLength; }));
  EXPECT_EQ(stats_.GetStat(kStatRingsCollected), static_cast<float>(2 * demodata::kChunkRings));

  // The gimmicks: the dash ring's ride, the jump panel passed untouched, and the rail ridden.
  const std::size_t before = abilities_.size();
  ASSERT_TRUE(RunUntil([&] { return X() > 9 * demodata::kChunkLength; }));
  const Names gimmicks(abilities_.begin() + static_cast<std::ptrdiff_t>(before), abilities_.end());
  EXPECT_NE(std::find(gimmicks.begin(), gimmicks.end(), "AbilityDashRing"), gimmicks.end());
  EXPECT_NE(std::find(gimmicks.begin(), gimmicks.end(), "AbilityJumpPanelRun"), gimmicks.end());
  EXPECT_NE(std::find(gimmicks.begin(), gimmicks.end(), "AbilityRail"), gimmicks.end());
  EXPECT_EQ(abilities_.back(), "AbilityRun");

  // The gap: the fall out of the level and a death with the fall flag, then the offer again.
  ASSERT_TRUE(RunUntil([&] { return die_->IsRunning(); }));
  EXPECT_EQ(die_->parameters.fellOut, 1);
  EXPECT_EQ(die_->parameters.knockBack, 0);
  EXPECT_LT(Z(), demodata::kLowerBoundary);
  EXPECT_GT(X(), 10 * demodata::kChunkLength);
  ASSERT_TRUE(RunUntil([&] { return RevivePopUp() != nullptr && RevivePopUp() != offer; }));
  EXPECT_TRUE(offer->Closed()) << "the accepted offer";
  offer = RevivePopUp();
  EXPECT_EQ(offer->Offer().kind, 0);
  EXPECT_EQ(offer->Offer().priority, 27);

  // Declined: the run ends as a death, its result counted, and the result screen is queued.
  offer->OnDecline();
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  ASSERT_TRUE(RunUntil([&] { return mode->state == GameModeNormalSP::kEnded; }));
  EXPECT_EQ(mode->endReason, GameModeNormalSP::kDeath);
  EXPECT_EQ(stats_.GetStat(kStatRunResult), 1.0f);
  ASSERT_TRUE(RunUntil([&] {
    for (const ScreenPtr& screen : screens_.Layer(0).Queued())
      if (screen->id == GS_ResultScreen::kStateId) return true;
    return false;
  }));

  // The log tells the run: each hit, each death, each revive offer and the end with its reason.
  const struct {
    const char* text;
    std::size_t count;
  } told[] = {{"[AbilitiesMgr] hit at x ", 1},
              {": 5 rings lost", 1},
              {"[AbilitiesMgr] hit with no rings at x ", 1},
              {"[AbilityDie] the runner dies (defeated) at x ", 1},
              {"[AbilityDie] the runner dies (fell out of the level) at x ", 1},
              {"[MgrCharacterMain] revive offered for ", 2},
              {"[GameModeNormalSP] the run ends: the runner died (", 1},
              {"[GameModeNormalSP] the run ends: ", 1}};
  for (const auto& line : told) EXPECT_EQ(log_.Count(line.text), line.count) << line.text;

  const std::vector<std::string> errors = ErrorLines();
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

TEST_F(DemoLevelRun, TheGameplayCameraFramesTheRunnerFromTheSide) {
  Load();
  // As the gameplay screen does when it prepares the run, on a 16:10 view of 640 x 400.
  auto* gameplay = harness_.Find<CameraGameplayEntity>(demodata::kGameplayCamera);
  ASSERT_NE(gameplay, nullptr);
  auto* cameras = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  ASSERT_NE(cameras, nullptr);
  ASSERT_TRUE(cameras->SetScriptCamera(gameplay, CameraMgr::kGameplayLevel, 0));
  cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  kiv::scene::Camera& view = harness_.Level().GetMainCamera();
  view.SetViewport(0, 0, 639, 399);
  view.SetAspect(1.6f);

  while (Now() < 3000) {
    Frame();
    // The view looks along +y at the runner from its side; the runner's middle (1 above its feet)
    // is on screen, in its left half, as it runs to the right.
    const float* forward = view.GetForward();
    ASSERT_NEAR(forward[1], 1.0f, 1e-4f);
    ASSERT_LT(view.position[1], Runner().Entity::GetPosition()[1] - 10.0f);
    const float* feet = Runner().Entity::GetPosition();
    const float middle[3] = {feet[0], feet[1], feet[2] + 1.0f};
    float pixel[3];
    ASSERT_TRUE(view.Project(pixel, middle)) << "at " << Now() << " ms";
    EXPECT_GT(pixel[0], 0.0f);
    EXPECT_LT(pixel[0], 320.0f);
    EXPECT_GT(pixel[1], 0.0f);
    EXPECT_LT(pixel[1], 400.0f);
  }
  EXPECT_GT(X(), 20.0f) << "the runner ran on";
  EXPECT_TRUE(ErrorLines().empty());
}

// The level's background: its one layer holds the distant hills (apart from the sky box's dome),
// active once the run starts and kept with the camera along the course at the ground's height.
TEST_F(DemoLevelRun, TheBackgroundKeepsItsLayerOfDistantHillsWithTheCamera) {
  Load();
  auto* gameplay = harness_.Find<CameraGameplayEntity>(demodata::kGameplayCamera);
  ASSERT_NE(gameplay, nullptr);
  auto* cameras = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  ASSERT_NE(cameras, nullptr);
  ASSERT_TRUE(cameras->SetScriptCamera(gameplay, CameraMgr::kGameplayLevel, 0));
  cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  BackgroundManager* backgrounds = BackgroundManager::Instance();
  ASSERT_NE(backgrounds, nullptr);
  BackgroundEntity* background = backgrounds->GetActiveBackground();
  ASSERT_NE(background, nullptr) << "the run did not make the level's background current";
  ASSERT_EQ(background->decorationLayers.size(), 1u);
  const BackgroundDef* layer = background->decorationLayers[0].entity;
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->members.size(), 1u);
  auto* hills = kiv::Cast<Deco>(layer->members[0].entity);
  ASSERT_NE(hills, nullptr);
  EXPECT_NE(hills->activated, 0);
  float cameraXs[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t until = Now() + 1000;
    while (Now() < until) Frame();
    const float* at = hills->GetPosition();
    cameraXs[pass] = harness_.Level().GetMainCamera().position[0];
    EXPECT_NEAR(at[0], cameraXs[pass], 0.5f);
    EXPECT_NEAR(at[2], 0.0f, 1e-3f);
  }
  EXPECT_GT(cameraXs[1], cameraXs[0] + 5.0f) << "the camera ran on";
  EXPECT_TRUE(ErrorLines().empty());
}

// A jump at the run's speed: the gameplay camera's speed zoom follows the runner's forward speed
// only, so the jump's climb and fall do not zoom the view out (nor does its height, below the
// camera's zoom-out height).
TEST_F(DemoLevelRun, AJumpDoesNotZoomTheGameplayCameraOut) {
  Load();
  auto* gameplay = harness_.Find<CameraGameplayEntity>(demodata::kGameplayCamera);
  ASSERT_NE(gameplay, nullptr);
  auto* cameras = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  ASSERT_NE(cameras, nullptr);
  ASSERT_TRUE(cameras->SetScriptCamera(gameplay, CameraMgr::kGameplayLevel, 0));
  cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  const SideBoxCamera& camera = *gameplay->GetSideBoxCamera();
  presses_ = {Press{1000}};
  float fastest = 0.0f, widest = 0.0f, largestZoom = 0.0f;
  while (Now() < 2500) {
    Frame();
    if (abilities_.back() != "AbilityJump") continue;
    const float* v = Runner().velocity;
    fastest = std::max(fastest, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    widest = std::max(widest, camera.speedZoom);
    largestZoom = std::max(largestZoom, camera.zoom);
  }
  ASSERT_GT(fastest, demodata::kChunkSpeed + 1.0f) << "the jump climbs and falls";
  EXPECT_FLOAT_EQ(widest, 1.0f);
  EXPECT_FLOAT_EQ(largestZoom, 1.0f);
  EXPECT_TRUE(ErrorLines().empty());
}

// The demo level's gimmicks, played through the HUD as the program plays them: the touches reach
// the GUI manager (as the host's events file hands them over) and the demo's controls scene, whose
// action sensor makes them the player's action in gameplay. The dash ring posts its ride, the jump
// panel waits for the touch and a touch on it posts the successful launch.
TEST_F(DemoLevelRun, TheDashRingRidesAndATouchOnTheJumpPanelLaunches) {
  testkit::GuiObjects gui;
  // This test's GUI has no display: a screen of 256 x 192 units.
  gui.gui.screenSize = {256, 192};
  gui.gui.visibleRect = {0, 0, 256, 192};
  gui.layers.GetRoot()->SetSize({256, 192});
  mirel::Path controls;
  controls.Parse("ingame_controls", 15);
  ASSERT_TRUE(gui.gui.loader.LoadFile(
      controls, std::shared_ptr<kiv::IStream>(
                    kiv::StreamManager::Instance().CreateStream(kiv::String("ingame_controls.bwick")))));
  GameModeGUIBase::SetLayers(&gui.layers);
  harness_.UseHud(hudService_);
  harness_.FrameState().applicationMode = kiv::Application::kAppModeGameplay;
  const std::vector<std::int32_t>& requests = runner_.requests;
  runner_.recording = true;
  Load({"chunkStart", "chunkDashRing", "chunkJumpPanel", "chunkStart"});
  ASSERT_NE(harness_.Level().GetGameModeGui(), nullptr);

  // The ring, 10 into the second chunk.
  ASSERT_TRUE(RunUntil([&] { return !requests.empty(); }));
  EXPECT_EQ(requests, (std::vector<std::int32_t>{8}));
  EXPECT_NEAR(X(), demodata::kChunkLength + 10.0f, 3.0f);
  // The panel, 10 into the third: it waits; the touch launches.
  ASSERT_TRUE(RunUntil([&] { return requests.size() >= 2; }));
  EXPECT_EQ(requests.back(), 4);
  gui.gui.Update(0);  // the HUD's root is on its layer and laid out
  // A touch at the middle of the action sensor.
  const auto* hud = kiv::Cast<GameModeGUIBase>(static_cast<GameModeGUI*>(harness_.Level().GetGameModeGui()));
  ASSERT_TRUE(hud && hud->GetActionSensor());
  const Vec2 middle = hud->GetActionSensor()->GetGlobalPosition() + hud->GetActionSensor()->GetSize() * 0.5f;
  gui.gui.HandlePointerEvent(testkit::Touch(1, PointerPhase::Down, middle));
  gui.gui.HandlePointerEvent(testkit::Touch(1, PointerPhase::Up, middle));
  EXPECT_EQ(requests, (std::vector<std::int32_t>{8, 4, 5}));
  GameModeGUIBase::SetLayers(nullptr);

  const std::vector<std::string> errors = ErrorLines();
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

TEST_F(DemoLevelRun, RidesTheRailOfTheRailChunkAndRunsOnAtTheChunksSpeed) {
  Load({"chunkStart", "chunkRail", "chunkStart", "chunkStart"});
  ASSERT_TRUE(RunUntil([&] { return !abilities_.empty() && abilities_.back() == "AbilityRail"; }));
  EXPECT_NEAR(X(), demodata::kChunkLength + demodata::kRailAt, 1.0f);
  EXPECT_EQ(labels_.back(), 11) << "the rail label";
  float highest = Z();
  ASSERT_TRUE(RunUntil([&] {
    highest = std::max(highest, Z());
    return abilities_.back() != "AbilityRail";
  }));
  EXPECT_NEAR(highest, demodata::kRailHeight + 0.2f, 0.2f);
  EXPECT_NEAR(X(), demodata::kChunkLength + demodata::kRailAt + demodata::kRailLength, 1.0f);
  ASSERT_TRUE(RunUntil([&] { return abilities_.back() == "AbilityRun" && Runner().onGround; }));
  // On past the road sign at the chunk's speed.
  ASSERT_TRUE(RunUntil([&] { return X() > 2 * demodata::kChunkLength + 5.0f; }));
  EXPECT_EQ(abilities_.back(), "AbilityRun");
  EXPECT_EQ(Runner().velocity[0], demodata::kChunkSpeed);
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);
  const std::vector<std::string> errors = ErrorLines();
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

TEST_F(DemoLevelRun, TheJumpSpringThrowsTheRunnerUpAndItLandsRunning) {
  Load({"chunkStart", "chunkSpring", "chunkStart", "chunkStart"});
  ASSERT_TRUE(RunUntil([&] { return !abilities_.empty() && abilities_.back() == "AbilitySpring"; }));
  EXPECT_NEAR(X(), demodata::kChunkLength + demodata::kSpringAt, 1.5f);
  EXPECT_EQ(labels_.back(), 8) << "the spring label";
  float highest = Z();
  ASSERT_TRUE(RunUntil([&] {
    highest = std::max(highest, Z());
    return abilities_.back() != "AbilitySpring";
  }));
  EXPECT_GT(highest, demodata::kSpringFlyLength) << "the flight and the hop above it";
  EXPECT_EQ(abilities_.back(), "AbilityRun") << "landed running";
  EXPECT_EQ(Runner().onGround, 1);
  ASSERT_TRUE(RunUntil([&] { return X() > 2 * demodata::kChunkLength + 5.0f; }));
  EXPECT_EQ(abilities_.back(), "AbilityRun");
  EXPECT_EQ(Runner().velocity[0], demodata::kChunkSpeed);
  EXPECT_NEAR(Z(), 0.0f, 1e-3f);
  const std::vector<std::string> errors = ErrorLines();
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace demodata_test
