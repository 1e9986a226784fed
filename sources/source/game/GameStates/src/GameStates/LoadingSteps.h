#pragma once
// The loading screen's step queue and the concrete loading steps. A load builds one ordered list of
// weighted steps (a level's list or the menu's): they tear down what the previous scene used, read
// the template library and the scene, create and initialise the entities in time slices, load
// animations and models, pre-render icons and, for a level, create and prepare the gameplay state.
// The queue runs the front step once per update and drops it once it is finished; the progress is
// the share of the list's total weight that is gone.
//
// LoadingHooks: what the steps and the loading screen ask of the game above them (its sound-cache
// settings, its managers, its memory-warning countdown). NullLoadingHooks
// stands in where no game is composed: it logs its absence once and answers as a game without
// sound, managers or warnings.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "GameLevel/LevelServices.h"
#include "GameStates/LoadingStep.h"
#include "core/KivString.h"

class GameLevel;
class GS_GamePlay;
namespace kiv {
class IStream;
}
namespace mirel {
class Project;
}

class LoadingHooks {
 public:
  virtual ~LoadingHooks() = default;
  // Updates that the game still purges caches after a memory warning; above 0 the load holds.
  virtual std::int32_t MemoryWarningCountdown() = 0;
  // The sound cache's keep time (ms), whether cached sounds stay across levels, whether sound is on.
  virtual std::uint32_t SoundCacheMs() = 0;
  virtual bool KeepSoundsInLevels() = 0;
  virtual bool SoundEnabled() = 0;
  // The inbox's messages from the local profile, the event messages handed on, the tutorial's
  // chapters refreshed against the profile.
  virtual void InitManagers() = 0;
};

class NullLoadingHooks : public LoadingHooks {
 public:
  std::int32_t MemoryWarningCountdown() override { return Absent(), 0; }
  std::uint32_t SoundCacheMs() override { return Absent(), 0; }
  bool KeepSoundsInLevels() override { return Absent(), false; }
  bool SoundEnabled() override { return Absent(), false; }
  void InitManagers() override { Absent(); }

 private:
  // "no loading hooks: the game's part of loading is off", once per object.
  void Absent();
  bool logged_ = false;
};

// What the steps of one load share: the files, what was read of them, the level made for the scene
// and the gameplay state prepared for it.
struct LoadingJob {
  // The zone codes whose bit selects a library folder: bit 0 the menu, then the four locations.
  static constexpr const char* kZoneCodes[5] = {"menu", "mvl", "dnw", "pyx", "vqt"};

  kiv::String library;
  kiv::String scene;
  std::unique_ptr<kiv::IStream> libraryStream;
  std::unique_ptr<kiv::IStream> sceneStream;
  // The level's list (a level to run) rather than the menu's.
  bool level = false;
  // Written by StepMirelLoad (on its worker); read once that step is finished.
  bool withLibrary = false;
  std::uint32_t mask = 1;
  std::string libraryBytes;
  std::string sceneBytes;
  // Made by StepResetClasses; the game holds it.
  GameLevel* madeLevel = nullptr;
  // Made by StepCreateGameplayState; queued when the load ends.
  std::shared_ptr<GS_GamePlay> gameplay;

  // The library mask of a scene: 1 for the menu scene (any case), else the bit of the current
  // mission's location among the zone codes (1 when it has none or another).
  static std::uint32_t MaskFor(const kiv::String& scene);
};

// The ordered list and its progress.
class StepQueue {
 public:
  void Append(std::shared_ptr<LoadingStep> step);
  // Marks the queue started and takes the list's total weight.
  void Start();
  // When started: runs the front step and drops it once finished; then the progress.
  void Update(std::uint32_t ms);
  void PopFront();

  bool started = false;
  float progress = 0.0f;
  float totalWeight = 0.0f;
  std::deque<std::shared_ptr<LoadingStep>> steps;
};

// Builds a load's list in its order with its weights: the level list when level, else the menu
// list, which takes StepLegal only when firstLoad.
std::vector<std::shared_ptr<LoadingStep>> BuildLoadingSteps(const std::shared_ptr<LoadingJob>& job,
                                                            const LevelServices& services, LoadingHooks& hooks,
                                                            bool firstLoad);

class StepCleanSounds : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepCleanSounds, "StepCleanSounds", LoadingStep)
 public:
  StepCleanSounds(float weight, LoadingHooks& hooks, bool level)
      : LoadingStep(weight, false), hooks_(hooks), level(level) {}
  void Execute() override;

 private:
  LoadingHooks& hooks_;

 public:
  const bool level;
};

class StepCleanTextures : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepCleanTextures, "StepCleanTextures", LoadingStep)
 public:
  explicit StepCleanTextures(float weight) : LoadingStep(weight, false) {}
  void Execute() override;
};

// The game ends the level it holds and resets the per-level classes; the new level is made and
// held, with the per-level caches. Without a game to hold it the step logs once and stays.
class StepResetClasses : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepResetClasses, "StepResetClasses", LoadingStep)
 public:
  StepResetClasses(float weight, std::shared_ptr<LoadingJob> job, const LevelServices& services)
      : LoadingStep(weight, false), job_(std::move(job)), services_(services) {}
  void Execute() override;

 private:
  std::shared_ptr<LoadingJob> job_;
  const LevelServices services_;
  bool logged_ = false;
};

// On a worker: decides whether the library is read (not while the project holds entities) with its
// mask, and reads the bytes of the files. Reading touches neither GL nor the game thread's objects:
// the entities are made from the bytes at the start of StepMirelInit.
class StepMirelLoad : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepMirelLoad, "StepMirelLoad", LoadingStep)
 public:
  StepMirelLoad(float weight, std::shared_ptr<LoadingJob> job) : LoadingStep(weight, true), job_(std::move(job)) {}
  void Execute() override;

 private:
  std::shared_ptr<LoadingJob> job_;
};

// The entities' creation (first call: the library and the scene made into the project through the
// level's factory, then GameLevel::Init) and initialisation, within its budget per update.
class StepMirelInit : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepMirelInit, "StepMirelInit", LoadingStep)
 public:
  static constexpr std::uint32_t kBudgetMs = 100;
  StepMirelInit(float weight, std::shared_ptr<LoadingJob> job) : LoadingStep(weight, false), job_(std::move(job)) {}
  // The weight shrinks with the counter over the project's entities (the full weight without any).
  float GetWeight() const override;
  void Execute() override;

  std::uint32_t counter = 0;
  std::uint32_t budgetMs = kBudgetMs;
  bool sceneMade = false;

 private:
  std::shared_ptr<LoadingJob> job_;
  bool loadFailed_ = false;
};

class StepMirelPostInit : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepMirelPostInit, "StepMirelPostInit", LoadingStep)
 public:
  static constexpr std::uint32_t kBudgetMs = 100;
  explicit StepMirelPostInit(float weight) : LoadingStep(weight, false) {}
  float GetWeight() const override;
  void Execute() override;

  std::uint32_t counter = 0;
  std::uint32_t budgetMs = kBudgetMs;
};

class StepGameLevelPostInit : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepGameLevelPostInit, "StepGameLevelPostInit", LoadingStep)
 public:
  StepGameLevelPostInit(float weight, std::shared_ptr<LoadingJob> job)
      : LoadingStep(weight, false), job_(std::move(job)) {}
  void Execute() override;

 private:
  std::shared_ptr<LoadingJob> job_;
};

class StepModelsLoad : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepModelsLoad, "StepModelsLoad", LoadingStep)
 public:
  static constexpr std::uint32_t kBudgetMs = 100;
  explicit StepModelsLoad(float weight) : LoadingStep(weight, false) {}
  void Execute() override;

  std::uint32_t counter = 0;
  std::uint32_t budgetMs = kBudgetMs;
};

class StepManagersInit : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepManagersInit, "StepManagersInit", LoadingStep)
 public:
  StepManagersInit(float weight, LoadingHooks& hooks) : LoadingStep(weight, false), hooks_(hooks) {}
  void Execute() override;

 private:
  LoadingHooks& hooks_;
};

// Its weight only moves the bar.
class StepBackgroundOptimization : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepBackgroundOptimization, "StepBackgroundOptimization", LoadingStep)
 public:
  explicit StepBackgroundOptimization(float weight) : LoadingStep(weight, false) {}
};

// Creates the gameplay state unless one exists.
class StepCreateGameplayState : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepCreateGameplayState, "StepCreateGameplayState", LoadingStep)
 public:
  StepCreateGameplayState(float weight, std::shared_ptr<LoadingJob> job)
      : LoadingStep(weight, false), job_(std::move(job)) {}
  void Execute() override;

 private:
  std::shared_ptr<LoadingJob> job_;
};

// Queues every model of the list file "opt_models.fl" for background loading.
class StepOptModelsLoad : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepOptModelsLoad, "StepOptModelsLoad", LoadingStep)
 public:
  static const kiv::String kListFile;  // "opt_models.fl"
  explicit StepOptModelsLoad(float weight) : LoadingStep(weight, false) {}
  void Execute() override;
};

class StepGamePlayInit : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepGamePlayInit, "StepGamePlayInit", LoadingStep)
 public:
  StepGamePlayInit(float weight, std::shared_ptr<LoadingJob> job) : LoadingStep(weight, false), job_(std::move(job)) {}
  void Execute() override;

 private:
  std::shared_ptr<LoadingJob> job_;
};

// The level definition's preloaded sounds, when sound is on. It runs on the game thread: the sound
// layer's cache is the frame's too.
class StepSfxPreload : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepSfxPreload, "StepSfxPreload", LoadingStep)
 public:
  StepSfxPreload(float weight, LoadingHooks& hooks) : LoadingStep(weight, false), hooks_(hooks) {}
  void Execute() override;

 private:
  LoadingHooks& hooks_;
};

class StepOptModelsWait : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepOptModelsWait, "StepOptModelsWait", LoadingStep)
 public:
  explicit StepOptModelsWait(float weight) : LoadingStep(weight, false) {}
};

// Brings the compliance configuration to the compliance manager and starts its request, once per
// process. The first call reads the shipped "compliancy.json" and hands it over. Once the online
// client is initialised, the online copy of the asset is downloaded (one request) and the request
// starts when the download ends, with the online text on success and the shipped one otherwise.
// While the client is not up, the step waits 101 calls and then starts on the shipped copy; with no
// online host configured the client cannot come up, so it starts on the shipped copy at once. A
// download that ends after the step finished, or after it was released, changes nothing.
class StepLegal : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepLegal, "StepLegal", LoadingStep)
 public:
  static const kiv::String kFileName;  // "compliancy.json", the file and the asset
  static constexpr std::int32_t kFallbackCalls = 101;

  explicit StepLegal(float weight) : LoadingStep(weight, false) {}
  void Execute() override;
  // The download's end (main thread).
  void OnComplianceJsonLoaded(bool success);

  std::int32_t frameCount = 0;
  bool offlineLoaded = false;
  bool requestQueued = false;
  std::string json;

 private:
  // Starts the compliance manager's request and finishes the step.
  void Start();

  // What the download writes; the queue's completion shares it, so a late end writes nowhere freed.
  std::shared_ptr<std::string> downloaded_ = std::make_shared<std::string>();
  // Held by the step alone: a completion that finds it gone reaches no released step.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool noManagerLogged_ = false;
};
