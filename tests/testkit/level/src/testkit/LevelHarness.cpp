/*
 * Composes the game services, builds a level on them and drives it through loading, frames and
 * teardown. ForLevel merges the composed services with a test's fakes when CreateLevel runs, and
 * Load then calls the remaining steps in a fixed order. Time reaches the level two ways: Frame
 * writes the shared LevelFrameState and then passes the microseconds to Update. That state is
 * shared, so the constructor resets it before use and the destructor resets it again.
 */
#include "testkit/LevelHarness.h"

#include <utility>

#include "Entities/Chunks/GameEntityFactory.h"
#include "GameComposition/ComposeGameServices.h"
#include "KivSystem/Application.h"
#include "PreRender/PreRenderManager.h"
#include "core/GameRandom.h"
#include "stream/MemoryStream.h"

namespace testkit {

namespace {
// The harness made last. If A is made and then B, destroying A leaves B current, while destroying
// B leaves null and does not bring A back.
LevelHarness* g_current = nullptr;
}  // namespace

LevelHarness::LevelHarness(const ComposeOptions& roles) : services_(ComposeGameServices(roles)) {
  g_current = this;
  LevelFrameState::Reset();
  LevelFrameState& frame = LevelFrameState::Instance();
  frame.physicsThreads = false;
  frame.applicationMode = kiv::Application::kAppModeGameplay;
  // The clock reads clockUs_ through this, so it depends on the harness staying alive and at the
  // same address.
  frame.SetBudgetClock([this] { return clockUs_; });
  kiv::GameRandom::SeedInstance(kRandomSeedMs);
}

LevelHarness::~LevelHarness() {
  DestroyLevel();
  // Runs after the level is gone; deleting a null instance does nothing.
  delete PreRenderManager::Instance();
  project_.UnloadAllFolders();
  GameEntityFactory::DestroyAllPools();
  LevelFrameState::Reset();
  if (g_current == this) g_current = nullptr;
}

LevelHarness* LevelHarness::Current() { return g_current; }

LevelServices LevelHarness::ForLevel() const {
  // Each role is chosen at this call, so a Use call made after CreateLevel does not reach the
  // existing level. With only UseBoosters called, the other nine roles are the composed ones.
  return LevelServices{boosters_ ? *boosters_ : services_->Boosters(),
                       hud_ ? *hud_ : services_->Hud(),
                       content_ ? *content_ : services_->Content(),
                       assembly_ ? *assembly_ : services_->Assembly(),
                       records_ ? *records_ : services_->Records(),
                       screens_ ? *screens_ : services_->Screens(),
                       time_ ? *time_ : services_->Time(),
                       mode_ ? *mode_ : services_->Mode(),
                       buddies_ ? *buddies_ : services_->Buddies(),
                       runner_ ? *runner_ : services_->Runner()};
}

void LevelHarness::UseGameMode(GameModeMaking::Maker make) {
  // Wraps the composed mode, not one set through UseMode. A second call destroys the earlier
  // wrapper, so a level made with it must be gone by then.
  ownedMode_ = std::make_unique<GameModeMaking>(services_->Mode(), std::move(make));
  mode_ = ownedMode_.get();
}

TemplateLibraryWriter LevelHarness::Library() {
  TemplateLibraryWriter library;
  // The order must match the ValueType enum, which counts positions from 0: "floats" is seventh
  // and kFloats is 6.
  library.AddValueType(1024, "text")
      .AddValueType(2, "float", kStorageFloat)
      .AddValueType(2, "byte", kStorageInt8)
      .AddValueType(2, "int", kStorageInt32)
      .AddValueType(8, "path")
      .AddValueType(16, "script")
      .AddValueType(128, "floats")
      .AddValueType(32, "entity");
  library.AddTemplate("leveldef");
  return library;
}

void LevelHarness::AddLevelDef(SceneFolder& folder) {
  SceneBody body;
  body.name = "LevelDef";
  folder.AddEntity("leveldef", WriteEntityBody(body));
}

bool LevelHarness::Load(const std::string& library, const std::string& scene, bool gameplay) {
  CreateLevel(gameplay);
  // On failure no entity is initialised, but the level stays, so HasLevel() is still true.
  if (!LoadScene(library, scene)) return false;
  InitEntities();
  PostInitEntities();
  PostInitLevel();
  return true;
}

void LevelHarness::CreateLevel(bool gameplay) {
  // The old level must go first; otherwise the new one would be constructed while it still exists.
  DestroyLevel();
  FrameState().applicationMode = gameplay ? kiv::Application::kAppModeGameplay : kiv::Application::kAppModeMenu;
  level_ = std::make_unique<GameLevel>(ForLevel(), nullptr, gameplay);
}

bool LevelHarness::LoadScene(const std::string& library, const std::string& scene) {
  kiv::MemoryStream libraryStream(library.data(), static_cast<std::uint32_t>(library.size()));
  kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
  return level_->LoadScene(project_, &libraryStream, sceneStream);
}

void LevelHarness::InitEntities() {
  // The cursor carries the progress from one call to the next, so it is set once, outside the
  // loop; the loop ends when a call returns true.
  std::uint32_t cursor = 0;
  while (!GameLevel::InitEntities(project_, cursor, 0)) {
  }
}

void LevelHarness::PostInitEntities() {
  std::uint32_t cursor = 0;
  while (!GameLevel::PostInitEntities(project_, cursor, 0)) {
  }
}

void LevelHarness::PostInitLevel() { level_->PostInit(); }

void LevelHarness::Frame(std::uint32_t frameTimeUs) {
  LevelFrameState& frame = FrameState();
  frame.frameTimeUs = frameTimeUs;
  // Cuts to whole milliseconds, and the seconds and the clock follow from that: 16666 us gives 16
  // ms, 0.016 s and a clock step of 16, while Update still gets 16666. Below 1000 us they all stay
  // at 0.
  frame.frameTimeMs = static_cast<std::uint32_t>(static_cast<float>(frameTimeUs) * 0.001f);
  frame.frameTimeS = static_cast<float>(frame.frameTimeMs) * 0.001f;
  frame.unscaledFrameTimeS = frame.frameTimeS;
  frame.clockMs += frame.frameTimeMs;
  // Without a level the frame state's time still advances.
  if (level_) level_->Update(frameTimeUs);
}

void LevelHarness::Frames(int count, std::uint32_t frameTimeUs) {
  for (int i = 0; i < count; ++i) Frame(frameTimeUs);
}

void LevelHarness::DestroyLevel() { level_.reset(); }

}  // namespace testkit
