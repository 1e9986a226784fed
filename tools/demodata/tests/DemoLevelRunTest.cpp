// The demo level run end to end, headless, on the data the demo-data tool wrote: the data folders
// mounted in the game's order, the sound layer started on the demo sound packs over a capture
// output, the level loaded from "libraries.blibmirel" and "demo.bmirel" as the loading steps load
// it, and its frames run with the real Bullet world, the character's motion and abilities, the
// chunks streaming in and the rings and enemies they bring. Presses come from a timeline, where the
// player's touches enter (MgrCharacterMain::ForwardPress).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Entities/Base/Parameters.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/CharactersHooks.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "DemoLevel.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Enemies/EnemiesHooks.h"
#include "Game/Game.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/GameModesHooks.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/RunScreensHooks.h"
#include "Goals/MgrGoals.h"
#include "Screens/ScreenManager.h"
#include "GameLevel/LevelHooks.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Sound/SoundFileHooks.h"
#include "Sound/SoundMgr.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/PellEngine.h"

namespace demodata_test {
namespace {

using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const fs::path kDemo = BREVANE_DEMO_DATA_DIR;

// The run's HUD, a least form: what the game mode asks of it is recorded.
class RecordingHud : public LevelGameModeGui {
 public:
  void Start() override {}
  void Update(std::uint32_t) override {}
  void Stop() override {}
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

// A file of the mounted data, whole; empty when it is not there.
std::string ReadMounted(const char* name) {
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(kiv::String(name));
  if (!stream || !stream->Open()) return {};
  std::string bytes(stream->GetSize(), '\0');
  bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  stream->Close();
  return bytes;
}

// A press of the screen at a time of the level's clock, released a frame later.
struct Press {
  std::uint32_t atMs;
  bool done = false;
};

class DemoLevelRun : public testing::Test {
 protected:
  DemoLevelRun()
      : savedHooks_(CharactersHooks::Instance()),
        savedEnemyHooks_(EnemiesHooks::Instance()),
        savedModeHooks_(GameModesHooks::Instance()) {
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
    LevelHooks::Instance().makeGameModeGui = [this](LevelGameMode&) {
      auto hud = std::make_unique<RecordingHud>();
      hud_ = hud.get();
      return std::unique_ptr<LevelGameModeGui>(std::move(hud));
    };
    InstallRunScreensHooks();
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
    // Every enemy contact is counted on its way to the character.
    EnemiesHooks& hooks = EnemiesHooks::Instance();
    auto forward = hooks.requestContact;
    hooks.requestContact = [this, forward](std::unique_ptr<Parameters> payload, std::uint8_t kind) {
      ++contacts_;
      forward(std::move(payload), kind);
    };
  }
  ~DemoLevelRun() override {
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    sounds_.reset();
    pell::PellSetFileOps(savedOps_);
    EnemiesHooks::Instance() = savedEnemyHooks_;
    CharactersHooks::Instance() = savedHooks_;
    ScreenGroup::SetOwner(nullptr);
    GameModesHooks::Instance() = savedModeHooks_;
    kiv::StreamManager::Destroy();
  }

  // The level of the demo data with its mission: a looped level of two loops over the chunks.
  void Load() {
    ASSERT_EQ(mounted_, static_cast<int>(Game::DataMounts().size()));
    ASSERT_TRUE(soundReady_);
    const std::string library = ReadMounted(demodata::kLevelLibrary);
    const std::string scene = ReadMounted(demodata::kLevelScene);
    ASSERT_FALSE(library.empty());
    ASSERT_FALSE(scene.empty());
    const demodata::DemoMission mission;
    ChunkSequence sequence;
    for (const std::string& chunk : mission.sequence) sequence.push_back(kiv::String(chunk.c_str()));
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
    die_ = Runner().abilities->GetAbility(AbilityKind::Die);
    if (!die_) {
      // Until the death has its own movement, a stand-in of its class takes the request.
      die_ = std::make_shared<AbilityDie>(nullptr, &Runner(), Runner().abilities.get());
      Runner().abilities->AddAbility(die_);
    }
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
  // Frames until the condition holds; false after 20 s of the level's time.
  template <class Condition>
  bool RunUntil(Condition condition) {
    while (!condition()) {
      if (Now() > 20000) {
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

  CharactersHooks savedHooks_;
  EnemiesHooks savedEnemyHooks_;
  GameModesHooks savedModeHooks_;
  pell::PellFileOps savedOps_ = pell::PellGetFileOps();
  testkit::LogCapture log_;
  int mounted_ = 0;
  testkit::FreshPellEngine engine_;
  std::unique_ptr<SoundMgr> sounds_;
  bool soundReady_ = false;
  CollisionDefCache definitions_;
  CollisionMeshLoader meshes_;
  MgrStatistics stats_;
  CurrencyManager currencies_;
  CharactersManager roster_;
  CrmConfigMgr config_;
  MissionManager missions_;
  ScreenManager screens_;
  PopUpGate gate_;
  RecordingHud* hud_ = nullptr;
  testkit::LevelHarness harness_;
  std::shared_ptr<Ability> die_;
  std::vector<Press> presses_;
  Names abilities_;
  std::vector<std::int32_t> labels_;
  int peak_ = 0;
  int contacts_ = 0;
};

TEST_F(DemoLevelRun, RunsJumpsCollectsTheRingsWithTheirSoundLosesThemToAnEnemyAndFallsOutAtTheGap) {
  Load();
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
  EXPECT_EQ(stats_.GetStat(kStatRingsCollected), 0.0f) << "the rings are on the third chunk";

  // The third chunk's rings: each raises the collected statistic, and the ring's sound reaches the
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

  // The first enemy is met with the five rings: the hit takes them all.
  ASSERT_TRUE(RunUntil([&] { return contacts_ >= 1; }));
  EXPECT_NEAR(X(), 3 * demodata::kChunkLength + demodata::kEnemyAt, 3.0f);
  EXPECT_EQ(stats_.GetStat(kStatRingsHeld), 0.0f);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f);

  // On to the gap, past the second enemy: the fall out of the level, with the fall flag.
  ASSERT_TRUE(RunUntil([&] { return Z() < demodata::kLowerBoundary; }));
  ASSERT_TRUE(RunUntil([&] {
    auto* die = kiv::Cast<AbilityDie>(die_.get());
    return die && die->IsRunning() && die->flags[2] == 1;
  }));
  auto* die = kiv::Cast<AbilityDie>(die_.get());
  EXPECT_EQ(die->flags[0], 0);
  EXPECT_EQ(die->flags[1], 0);
  EXPECT_GT(X(), 5 * demodata::kChunkLength);
  EXPECT_LT(X(), 6 * demodata::kChunkLength);
  const std::vector<std::string> errors = ErrorLines();
  for (const std::string& line : errors) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace demodata_test
