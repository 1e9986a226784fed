#pragma once
// LevelHarness: a game level loaded as the loading screen does it, for the level's and the entities'
// tests and benchmarks. It wires the game's libraries as the game does (ComposeGameServices, without
// the HUD and the inbox unless a test asks for them), makes a fresh scene project, and runs the
// loading steps in their order on bytes written by testkit::TemplateLibraryWriter and
// testkit::WriteSceneFile: the level made (after the per-level classes are reset), the library and
// the scene loaded through the level's factory face, GameLevel::Init, every entity's initialisation
// and post-initialisation, GameLevel::PostInit. Frames are stepped with the level's frame state set
// (16 666 us by default); the physics world steps on the calling thread unless a test asks for its
// thread; the game's random generator is seeded with a fixed value; Lua and Bullet are the real ones.
//
// The budget clock of time-sliced work is the harness's own: it moves only when a test (or a test
// entity doing its unit of work) advances it.
//
//   testkit::LevelHarness harness;
//   testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
//   testkit::SceneFolder scene("level");
//   testkit::LevelHarness::AddLevelDef(scene);
//   ASSERT_TRUE(harness.Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));
//   harness.Frames(10);
#include <cstdint>
#include <memory>
#include <string>

#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelGameMode.h"
#include "mirel/Project.h"
#include "testkit/RoleFakes.h"
#include "testkit/SceneWriter.h"

namespace testkit {

// A run's game mode that only lets the level's managers run.
class PlainGameMode : public LevelGameMode {
 public:
  void Begin() override {}
  void Update(std::uint32_t) override {}
  void Start() override {}
  void Stop() override {}
};

class LevelHarness {
 public:
  static constexpr std::uint32_t kFrameUs = 16666;
  static constexpr std::int64_t kRandomSeedMs = 1234567;

  // The roles the harness runs with: the game's, but for the HUD and the inbox.
  static constexpr ComposeOptions kLevelRoles{.withHud = false, .withInbox = false};

  explicit LevelHarness(const ComposeOptions& roles = kLevelRoles);
  // Destroys the level (with the pre-render manager it left), unloads the project and restores the
  // frame state.
  ~LevelHarness();
  LevelHarness(const LevelHarness&) = delete;
  LevelHarness& operator=(const LevelHarness&) = delete;

  // The value types Library() declares, by position: a text, a float, a byte (bools), a 32-bit
  // integer, an entity path, a script (raw text), a group of floats and an embedded entity.
  enum ValueType : std::uint32_t { kText, kFloat, kByte, kInt, kPath, kScript, kFloats, kEntity };
  // A library writer holding the value types above and the template "leveldef" without parameters
  // (a later template of the same name replaces it).
  static TemplateLibraryWriter Library();
  // Adds the level definition record (template "leveldef") to a scene folder.
  static void AddLevelDef(SceneFolder& folder);

  // Every loading step in order; false when a file does not load.
  bool Load(const std::string& library, const std::string& scene, bool gameplay = true);
  // The steps one by one.
  void CreateLevel(bool gameplay);
  bool LoadScene(const std::string& library, const std::string& scene);
  void InitEntities();
  void PostInitEntities();
  void PostInitLevel();

  // One frame: the frame state's time, then GameLevel::Update.
  void Frame(std::uint32_t frameTimeUs = kFrameUs);
  void Frames(int count, std::uint32_t frameTimeUs = kFrameUs);
  // Destroys the level (the project stays).
  void DestroyLevel();

  GameLevel& Level() { return *level_; }
  bool HasLevel() const { return level_ != nullptr; }
  mirel::Project& Project() { return project_; }
  // The services the harness composed.
  RoleServices& Services() { return *services_; }
  // What the levels the harness makes are handed: the composed services, but for the roles a test
  // swapped for its fakes.
  LevelServices ForLevel() const;
  // A role swapped for a fake (which outlives the levels) in the levels made from now on.
  void UseBoosters(BoosterControl& boosters) { boosters_ = &boosters; }
  void UseHud(HudControl& hud) { hud_ = &hud; }
  void UseContent(LevelContent& content) { content_ = &content; }
  void UseAssembly(LevelAssembly& assembly) { assembly_ = &assembly; }
  void UseRecords(RunRecords& records) { records_ = &records; }
  void UseScreens(RunScreens& screens) { screens_ = &screens; }
  void UseTime(GameTime& time) { time_ = &time; }
  void UseMode(RunMode& mode) { mode_ = &mode; }
  // The game's run rules with a test's own game mode for each run, made by `make` (by default a
  // PlainGameMode; a maker answering null: the run has none).
  void UseGameMode(GameModeMaking::Maker make = [](GameLevel&) { return std::make_unique<PlainGameMode>(); });
  void UseBuddies(BuddyControl& buddies) { buddies_ = &buddies; }
  void UseRunner(Runner& runner) { runner_ = &runner; }
  LevelFrameState& FrameState() { return LevelFrameState::Instance(); }
  // The root entity of that name, cast to T (null when it is missing or of another class).
  template <class T>
  T* Find(const char* name) {
    return kiv::Cast<T>(project_.FindRootEntity(kiv::String(name)));
  }

  // The budget clock (microseconds); tests advance it to charge work.
  std::int64_t NowUs() const { return clockUs_; }
  void Advance(std::int64_t us) { clockUs_ += us; }
  // The clock the harness installs, for tests that charge from inside entities.
  static LevelHarness* Current();

 private:
  std::unique_ptr<RoleServices> services_;
  BoosterControl* boosters_ = nullptr;
  HudControl* hud_ = nullptr;
  LevelContent* content_ = nullptr;
  LevelAssembly* assembly_ = nullptr;
  RunRecords* records_ = nullptr;
  RunScreens* screens_ = nullptr;
  GameTime* time_ = nullptr;
  RunMode* mode_ = nullptr;
  std::unique_ptr<RunMode> ownedMode_;
  BuddyControl* buddies_ = nullptr;
  Runner* runner_ = nullptr;
  mirel::Project project_;
  std::unique_ptr<GameLevel> level_;
  std::int64_t clockUs_ = 1000000;
};

}  // namespace testkit
