/*
 * Does the work of a loading screen as a queue of weighted steps that hand their results on
 * through a shared LoadingJob. StepQueue::Update runs the front step through LoadingStep::Run and
 * drops it once its done flag is set and no worker is running, so a step that leaves done at 0
 * holds up the ones behind it. The order matters: the level is made before the entities that
 * register with it, the file bytes are read on a worker before the game thread parses them, and
 * the gameplay state is created before it is prepared. Long steps keep a counter between calls,
 * and for the entity steps it also shrinks their weight so that the bar moves while they run.
 */
#include "GameStates/LoadingSteps.h"

#include <chrono>
#include <string>
#include <utility>

#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModelLoader/GameModelLoader.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/StepAnimsLoad.h"
#include "GameStates/StepEntitiesPreload.h"
#include "GameStates/StepPrerender.h"
#include "LegalManager/LegalManager.h"
#include "Online/Tasks/Impl/TaskGetAsset.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Profile/MissionManager.h"
#include "Sound/SoundMgr.h"
#include "Trails/TrailPool.h"
#include "WickLoader/GUIManager.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "mirel/Project.h"
#include "online-client/core/Nyra.h"
#include "scene/ModelLoader.h"
#include "stream/MemoryStream.h"
#include "stream/Stream.h"
#include "stream/StreamManager.h"
#include "utils/StringListFile.h"
#include "video/texture/TextureLoader.h"

namespace {
bool g_waitForRuns = false;

// Reads the whole stream into bytes; false when it does not open.
bool ReadAll(kiv::IStream* stream, std::string& bytes) {
  // On failure bytes is left as it was, so a caller that reuses a buffer has to clear it
  // beforehand.
  if (!stream || !stream->Open()) return false;
  bytes.resize(stream->GetSize());
  stream->Seek(0);
  const std::uint32_t read = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // Trims the buffer to what arrived: a stream of 100 bytes that delivers 60 leaves 60, and the
  // result is still true. An empty stream also succeeds, with empty bytes.
  bytes.resize(read);
  stream->Close();
  return true;
}

// A time-sliced step's budget: none while runs are waited for (headless runs), so that a scripted
// run's frames do not depend on the machine's speed.
std::uint32_t Budget(std::uint32_t budgetMs) { return LoadingStep::WaitForRuns() ? 0 : budgetMs; }

// The weight of a step that walks the project's entities: it shrinks with the counter.
float SlicedWeight(float weight, std::uint32_t counter) {
  mirel::Project* project = mirel::Project::Instance();
  const std::size_t count = project ? project->Entities().Size() : 0;
  if (count == 0) return weight;
  // With a weight of 1000, 200 entities and the counter at 50, left is 0.75 and the result 750. A
  // counter beyond the entity count is clamped to 0 below, so the weight cannot turn negative.
  const float left = 1.0f - static_cast<float>(counter) / static_cast<float>(count);
  return weight * (left < 0.0f ? 0.0f : left);
}
}  // namespace

// ---- LoadingStep

LoadingStep::~LoadingStep() {
  if (pendingRun.valid()) pendingRun.wait();
}

void LoadingStep::SetWaitForRuns(bool wait) { g_waitForRuns = wait; }
bool LoadingStep::WaitForRuns() { return g_waitForRuns; }

bool LoadingStep::Busy() const {
  // The zero wait makes this a poll. A step without a run, or whose run was already released by
  // Run, has an invalid future and counts as not busy.
  return pendingRun.valid() && pendingRun.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void LoadingStep::Run() {
  if (!async) {
    Execute();
    return;
  }
  // A valid future means that a run was started and not yet collected. If it is still going, this
  // call does nothing; if it ended without setting done, the code falls through and starts Execute
  // again.
  if (pendingRun.valid()) {
    if (g_waitForRuns) pendingRun.wait();
    if (pendingRun.wait_until(std::chrono::steady_clock::now()) != std::future_status::ready) return;
    // The finished run is released; done, written by it, is read only now.
    pendingRun.get();
    // get has left the future invalid, so a new run can be stored in it below. It also rethrows on
    // this thread whatever Execute threw.
    if (done) return;
  } else if (done) {
    return;
  }
  pendingRun = std::async(std::launch::async, [this] { Execute(); });
  if (g_waitForRuns) pendingRun.wait();
}

// ---- NullLoadingHooks

void NullLoadingHooks::Absent() {
  if (logged_) return;
  logged_ = true;
  KIV_LOG(kiv::kLogWarning, "no loading hooks: the game's part of loading is off");
}

// ---- LoadingJob

std::uint32_t LoadingJob::MaskFor(const kiv::String& scene) {
  const std::string_view name = scene.View();
  const std::string_view menu = "menu.bmirel";
  // The menu name is already lower case, so just the scene's characters are lowered. The length
  // test keeps the index within both strings.
  bool isMenu = name.size() == menu.size();
  for (std::size_t i = 0; isMenu && i < name.size(); ++i)
    isMenu = std::tolower(static_cast<unsigned char>(name[i])) == menu[i];
  if (isMenu) return 1;
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* current = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  // The zone code follows the location's index 0 to 3; other indexes have none.
  if (!current || !current->location || current->location->id < 0 || current->location->id > 3) return 1;
  // Bit 0 belongs to the menu, hence the shift by one more than the index: location 0 gives 2 and
  // location 3 gives 16.
  return 1u << (current->location->id + 1);
}

// ---- StepQueue

void StepQueue::Append(std::shared_ptr<LoadingStep> step) {
  if (step) steps.push_back(std::move(step));
}

void StepQueue::Start() {
  started = true;
  totalWeight = 0.0f;
  // The sum is taken once, as the base that Update measures progress against. The time-sliced
  // steps still have their counters at 0 here and so count with their full weight.
  for (const auto& step : steps) totalWeight += step->GetWeight();
}

void StepQueue::PopFront() {
  if (!steps.empty()) steps.pop_front();
}

void StepQueue::Update(std::uint32_t) {
  if (!started) return;
  if (!steps.empty()) {
    LoadingStep& front = *steps.front();
    // One step runs per update, even when it finishes immediately; the next one waits for the
    // following update. A finished step is dropped before the progress is computed, so its weight
    // is already gone from the sum.
    front.Run();
    if (front.Finished()) PopFront();
  }
  if (steps.empty()) {
    progress = 1.0f;
    return;
  }
  float remaining = 0.0f;
  for (const auto& step : steps) remaining += step->GetWeight();
  // With a total of 200 and 50 remaining, progress is 0.75. The guard avoids a division by zero
  // when the weights add up to nothing.
  progress = (remaining <= 0.0f || totalWeight <= 0.0f) ? 1.0f : 1.0f - remaining / totalWeight;
}

// ---- the list

std::vector<std::shared_ptr<LoadingStep>> BuildLoadingSteps(const std::shared_ptr<LoadingJob>& job,
                                                            const LevelServices& services, LoadingHooks& hooks,
                                                            bool firstLoad) {
  const bool level = job->level;
  // The weights of each step in the level's list and in the menu's.
  const auto w = [level](float inLevel, float inMenu) { return level ? inLevel : inMenu; };
  // The steps share one job, so the order carries data: StepResetClasses sets madeLevel and
  // StepMirelLoad the bytes, and StepMirelInit needs both. StepGameLevelPostInit follows the
  // entity passes, and StepCreateGameplayState comes before StepGamePlayInit.
  std::vector<std::shared_ptr<LoadingStep>> steps;
  steps.push_back(std::make_shared<StepCleanSounds>(w(10, 50), hooks, level));
  steps.push_back(std::make_shared<StepCleanTextures>(w(30, 50)));
  steps.push_back(std::make_shared<StepResetClasses>(w(210, 350), job, services));
  steps.push_back(std::make_shared<StepMirelLoad>(w(600, 95), job));
  steps.push_back(std::make_shared<StepMirelInit>(1000, job));
  steps.push_back(std::make_shared<StepAnimsLoad>(w(18, 5)));
  steps.push_back(std::make_shared<StepMirelPostInit>(w(4000, 16000)));
  steps.push_back(std::make_shared<StepGameLevelPostInit>(w(60, 380), job));
  steps.push_back(std::make_shared<StepEntitiesPreload>(w(30, 50)));
  steps.push_back(std::make_shared<StepModelsLoad>(w(33, 50)));
  steps.push_back(std::make_shared<StepManagersInit>(w(20, 2), hooks));
  steps.push_back(std::make_shared<StepPrerender>(w(200, 20)));
  if (level) {
    steps.push_back(std::make_shared<StepBackgroundOptimization>(15));
    steps.push_back(std::make_shared<StepCreateGameplayState>(15, job));
  }
  steps.push_back(std::make_shared<StepOptModelsLoad>(w(17, 55)));
  if (level) steps.push_back(std::make_shared<StepGamePlayInit>(30, job));
  steps.push_back(std::make_shared<StepSfxPreload>(17, hooks));
  steps.push_back(std::make_shared<StepOptModelsWait>(17));
  if (!level && firstLoad) steps.push_back(std::make_shared<StepLegal>(17));
  return steps;
}

// ---- the steps

void StepCleanSounds::Execute() {
  if (SoundMgr* sounds = SoundMgr::Instance()) {
    const std::int64_t keep = hooks_.SoundCacheMs();
    if (level) {
      sounds->PurgeUnused();
      // On the way into a level the unused sounds go at once, and the keep time applies afterwards
      // only if the game keeps sounds in levels; otherwise it is 0. The menu just sets the keep
      // time, without a purge.
      sounds->PurgeAge = hooks_.KeepSoundsInLevels() ? keep : 0;
    } else {
      sounds->PurgeAge = keep;
    }
  }
  done = 1;
}

void StepCleanTextures::Execute() {
  kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
  // Pending loads are completed before the unreferenced textures are released.
  textures.FinishLoads();
  textures.ReleaseUnreferenced();
  done = 1;
}

void StepResetClasses::Execute() {
  mirel::Project* project = mirel::Project::Instance();
  // ResetClasses ends the previous level, so it has to succeed before a new one is made. If it
  // fails, done stays 0 and the step tries again on the next update, with the error logged once.
  if (!project || !services_.time.ResetClasses()) {
    if (!logged_)
      KIV_LOG(kiv::kLogError, "[GS_Loading] cannot load the scene '%s': the game holds no scene project",
              job_->scene.CStr());
    logged_ = true;
    return;
  }
  // The per-level caches, owned through their process-wide pointers until the next reset.
  if (!TrailPool::Instance()) new TrailPool();
  if (!CollisionMeshLoader::Instance()) new CollisionMeshLoader();
  if (!CollisionDefCache::Instance()) new CollisionDefCache();
  if (MissionManager* missions = MissionManager::Instance();
      job_->level && missions && !missions->GetCurrentLevelDefinition() && !missions->Missions().empty()) {
    // Until the level select chooses one, the current mission is the one played (the first story
    // mission when the level data has no such mission).
    const LevelDefinition* current = missions->GetMissionDefinition(missions->GetCurrentMission());
    // A copy, because completedGoals is changed below before it becomes the current definition;
    // the entry in the mission list keeps its own value.
    LevelDefinition played = current ? *current : *missions->Missions().begin()->second;
    // The goals of the stars earned before show as completed.
    if (const MissionState* state = missions->GetMissionState(played.index))
      played.completedGoals = static_cast<std::uint32_t>(state->stars);
    missions->SetCurrentLevelDefinition(played);
  }
  auto level = std::make_unique<GameLevel>(services_, nullptr, job_->level);
  level->SetSceneFileName(job_->scene);
  // Taken before the move, which leaves the local pointer empty. The job does not own the level:
  // later steps compare this pointer with GameLevel::Current() before they use it.
  job_->madeLevel = level.get();
  services_.time.HoldLevel(std::move(level));
  if (GUIManager* gui = GUIManager::Instance()) gui->loader.ReleaseUnusedModules();
  done = 1;
}

void StepMirelLoad::Execute() {
  mirel::Project* project = mirel::Project::Instance();
  // The template library stays loaded between levels: a project that holds entities takes only the
  // scene.
  job_->withLibrary = project && project->Entities().Size() == 0;
  // The mask depends on the current mission, which StepResetClasses may have just chosen, so it is
  // worked out here and not when the job is set up.
  job_->mask = LoadingJob::MaskFor(job_->scene);
  job_->libraryBytes.clear();
  if (job_->withLibrary && !ReadAll(job_->libraryStream.get(), job_->libraryBytes)) {
    KIV_LOG(kiv::kLogError, "[StepMirelLoad] cannot read the library '%s'", job_->library.CStr());
  }
  if (!ReadAll(job_->sceneStream.get(), job_->sceneBytes))
    KIV_LOG(kiv::kLogError, "[StepMirelLoad] cannot read the scene '%s'", job_->scene.CStr());
  // Set even after a failed read: StepMirelInit then parses the bytes it finds, and a parse
  // failure there is what holds the load.
  done = 1;
}

float StepMirelInit::GetWeight() const { return SlicedWeight(weight, counter); }

void StepMirelInit::Execute() {
  mirel::Project* project = mirel::Project::Instance();
  GameLevel* level = job_->madeLevel;
  // The pointer comparison comes before any use of level, so one that is no longer the current
  // level is not touched. These returns leave done at 0, and the queue stays on this step.
  if (!project || !level || GameLevel::Current() != level || loadFailed_) return;
  if (!sceneMade) {
    // The entities are made on the game thread: their construction reaches the level's lists.
    kiv::MemoryStream library(job_->libraryBytes.data(), static_cast<std::uint32_t>(job_->libraryBytes.size()));
    kiv::MemoryStream scene(job_->sceneBytes.data(), static_cast<std::uint32_t>(job_->sceneBytes.size()));
    // The library is loaded before the scene. When it was skipped because the project already
    // holds entities, this counts as read.
    const bool libraryRead =
        !job_->withLibrary || project->LoadLibrary(library, &level->GetEntityFactory(), job_->mask);
    if (!libraryRead || !project->LoadScene(scene, &level->GetEntityFactory())) {
      // The loading stays where it is, but the damaged bytes are parsed (and their errors logged)
      // this once, not again every frame.
      KIV_LOG(kiv::kLogError, "[GS_Loading] cannot load the scene '%s' of '%s'", job_->scene.CStr(),
              job_->library.CStr());
      loadFailed_ = true;
      return;
    }
    // Kept until the level ends: the bytes are no longer needed.
    std::string().swap(job_->libraryBytes);
    std::string().swap(job_->sceneBytes);
    // Runs once, after the entities exist and before their own initialisation starts below.
    level->Init();
    sceneMade = true;
  }
  // counter carries the position from one update to the next. The call that made the scene goes on
  // to its first slice here, so a small scene can finish in a single update.
  if (GameLevel::InitEntities(*project, counter, Budget(budgetMs))) done = 1;
}

float StepMirelPostInit::GetWeight() const { return SlicedWeight(weight, counter); }

void StepMirelPostInit::Execute() {
  mirel::Project* project = mirel::Project::Instance();
  // Without a project there is nothing to walk and the step finishes, whereas StepMirelInit would
  // stay.
  if (!project || GameLevel::PostInitEntities(*project, counter, Budget(budgetMs))) done = 1;
}

void StepGameLevelPostInit::Execute() {
  // If the level is no longer the current one its PostInit is left out, but the step still
  // finishes.
  if (job_->madeLevel && GameLevel::Current() == job_->madeLevel) job_->madeLevel->PostInit();
  kiv::video::TextureLoader::Instance().FinishLoads();
  done = 1;
}

void StepModelsLoad::Execute() {
  // The step stays at the front until Update reports completion, passing the same counter on each
  // call.
  if (kiv::scene::ModelLoader::Instance().Update(counter, Budget(budgetMs))) done = 1;
}

void StepManagersInit::Execute() {
  hooks_.InitManagers();
  done = 1;
}

void StepCreateGameplayState::Execute() {
  // When a gameplay state already exists, job_->gameplay is not set here, and StepGamePlayInit
  // prepares nothing if it is still empty.
  if (!GS_GamePlay::Instance()) job_->gameplay = std::make_shared<GS_GamePlay>();
  done = 1;
}

const kiv::String StepOptModelsLoad::kListFile("opt_models.fl");

void StepOptModelsLoad::Execute() {
  std::vector<kiv::String> models;
  ReadStringListFile(models, kListFile);
  // The models are just queued, so the step finishes in one call without waiting for them to load.
  if (GameModelLoader* loader = GameModelLoader::Instance())
    for (const kiv::String& model : models) loader->QueueModel(model, 0, nullptr);
  done = 1;
}

void StepGamePlayInit::Execute() {
  if (job_->gameplay) job_->gameplay->Prepare();
  done = 1;
}

void StepSfxPreload::Execute() {
  // The step finishes whether or not sounds are preloaded, so a game with its sound off passes
  // through in one update.
  if (hooks_.SoundEnabled()) {
    SoundMgr* sounds = SoundMgr::Instance();
    const LevelDef* definition = LevelDef::Instance();
    if (sounds && definition && !definition->preloadedSounds.empty())
      sounds->PreloadSoundSet(definition->preloadedSounds, 3);
  }
  done = 1;
}

// ---- StepLegal

const kiv::String StepLegal::kFileName("compliancy.json");

void StepLegal::Execute() {
  if (done) return;
  LegalManager* manager = LegalManager::Instance();
  if (!offlineLoaded) {
    GameBridge::Log("offline json");
    kiv::StreamManager& streams = kiv::StreamManager::Instance();
    if (streams.Exists(kFileName)) {
      std::unique_ptr<kiv::IStream> stream = streams.CreateStream(kFileName);
      std::string bytes;
      if (ReadAll(stream.get(), bytes)) json = std::move(bytes);
    }
    // Handed over before any download is tried, so the manager already holds the shipped text if
    // the online copy fails. If the file is absent, this is the step's initial empty text.
    if (manager) manager->configJson = json;
    GameBridge::Log("compliancy json: ");
    GameBridge::Log(json.c_str());
    offlineLoaded = true;
  }
  bool initialised = false;
  {
    // The client is locked inside its own block, so the step holds no reference to it while
    // waiting.
    const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
    initialised = client && NyraContext::IsInitialized();
  }
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (initialised && jobs) {
    if (!requestQueued) {
      auto queue = std::make_shared<OnlineTaskQueue>();
      // The task writes through a raw pointer. The completion's copy of the shared pointer keeps
      // that text alive even if the step is released first.
      queue->Enqueue(std::make_shared<TaskGetAsset>(std::string(kFileName.View()), downloaded_.get()));
      // step is a plain pointer and may outlive its object, so the completion tests alive before
      // touching it. Capturing alive_ itself as a shared pointer would defeat that test.
      queue->completion = [alive = std::weak_ptr<bool>(alive_), step = this, text = downloaded_](bool success,
                                                                                                 std::int32_t) {
        if (alive.expired()) return;
        if (success) step->json = *text;
        step->OnComplianceJsonLoaded(success);
      };
      jobs->AddTask(std::move(queue));
      requestQueued = true;
    }
    ++frameCount;
    // While the client stays initialised, the fall-back below is not reached and the step ends
    // through the completion. These calls are counted too, and use up the wait should the client
    // go down again.
    return;
  }
  // Without an online host the client cannot come up: nothing to wait for.
  const bool hostless = kiv::PlatformConfig::Instance().onlineDatacenterHost.empty();
  // Counts 0 to 100 wait, which makes 101 calls; the next one finds the count at 101 and starts
  // with the text at hand.
  if (!hostless && frameCount < kFallbackCalls) {
    ++frameCount;
    return;
  }
  GameBridge::Log("init legal with offline json");
  Start();
  ++frameCount;
}

void StepLegal::OnComplianceJsonLoaded(bool success) {
  // The fall-back already started the request.
  if (done) return;
  // json was already replaced by the completion on success, so it only has to be passed on. On
  // failure both json and the manager keep the shipped text.
  if (success) {
    GameBridge::Log("online json");
    if (LegalManager* manager = LegalManager::Instance()) manager->configJson = json;
    GameBridge::Log("compliancy json: \n");
    GameBridge::Log(json.c_str());
  } else {
    GameBridge::Log("compliancy.json file not found");
  }
  Start();
}

void StepLegal::Start() {
  if (LegalManager* manager = LegalManager::Instance()) {
    manager->RequestCompliance();
  } else if (!noManagerLogged_) {
    noManagerLogged_ = true;
    KIV_LOG(kiv::kLogInfo, "[StepLegal] no compliance manager: nothing is restricted");
  }
  // Set without a manager as well, so that its absence cannot hold up the load. It also turns a
  // later OnComplianceJsonLoaded into a no-op, which keeps the request from starting twice.
  done = 1;
}
