/*
 * Runs a load as a queue of weighted steps and turns the queue's progress into a label, a bar and
 * a movie time. The constructor opens both streams into a job that the steps share with the
 * screen. The first Update builds the queue through Begin; later ones run it until no step is
 * left, and then QueueNextScreen gives layer 0 what follows. Show and Hide bracket the visible
 * time with a hold on the screen group, the loading flag and a hidden GUI layer. A flag that
 * outlives the screens remembers whether a load has begun before.
 */
#include "GameStates/GS_Loading.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "GameLevel/GameLevel.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/WidgetFind.h"
#include "Input/TouchInput.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "mirel/Path.h"
#include "stream/StreamManager.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "video/texture/TextureLoader.h"

namespace {
// Passed inverted to BuildLoadingSteps, so the first list built in the process differs from later
// ones. A scene that fails to open leaves it unchanged.
bool g_firstLoadDone = false;

// The found widget's kind is checked before the cast, so a path that names some other kind of
// widget gives null too, and callers need just one test.
std::shared_ptr<WidgetContainer> FindLayout(const std::string& path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return nullptr;
  mirel::Path parsed;
  parsed.Parse(path.c_str(), static_cast<std::uint32_t>(path.size()));
  const std::shared_ptr<Widget> widget = gui->loader.FindWidget(parsed);
  return kiv::IsKindOf<WidgetContainer>(widget.get()) ? std::static_pointer_cast<WidgetContainer>(widget) : nullptr;
}
}  // namespace

GS_Loading::GS_Loading(const LevelServices& services, LoadingHooks& hooks, kiv::String libraryName,
                       kiv::String sceneName, std::int32_t next, std::int32_t reservedValue,
                       std::int32_t levelSelectArg, kiv::String path)
    : GS_Menu(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents),
      library(std::move(libraryName)),
      scene(std::move(sceneName)),
      scenePath(std::move(path)),
      nextScreen(next),
      reserved(reservedValue),
      levelSelectArgument(levelSelectArg),
      services_(services),
      hooks_(hooks),
      job_(std::make_shared<LoadingJob>()) {
  // Copied from the members, because the constructor's parameters were already moved from in the
  // initializer list.
  job_->library = library;
  job_->scene = scene;
  job_->level = nextScreen == kLevel;
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  // A stream that did not open is not reported here: Begin tests the scene's stream on the first
  // update.
  job_->libraryStream = streams.CreateStream(job_->library);
  job_->sceneStream = streams.CreateStream(job_->scene);
  KIV_LOG(kiv::kLogInfo, "Loading level: '%s'", job_->scene.CStr());
}

GS_Loading::~GS_Loading() {
  // The steps' worker runs end before the job they read goes.
  queue_.reset();
}

bool GS_Loading::FirstLoadDone() { return g_firstLoadDone; }
void GS_Loading::ResetFirstLoad() { g_firstLoadDone = false; }

void GS_Loading::Show() {
  // Pairs each AddHold with one ReleaseHold: a second Show without a Hide between adds no hold,
  // and with no group the flag stays false, so Hide releases nothing.
  if (!holding_) {
    if (ScreenGroup* group = ScreenGroup::Instance()) {
      group->AddHold();
      holding_ = true;
    }
  }
  ReportAppModeFlag(AppModeFlag::kLoading, true);
  if (TouchInput* touches = TouchInput::Instance()) touches->Reset();
  // The layout has to be built before the base Show, which hands the root to the menu layer.
  if (!uiBuilt_) BuildUi();
  GS_Menu::Show();
  if (LayerManager* layers = Layers()) layers->ShowLayer(kHiddenLayer, false, false);
}

void GS_Loading::Hide() {
  GS_Menu::Hide();
  if (holding_) {
    holding_ = false;
    if (ScreenGroup* group = ScreenGroup::Instance()) group->ReleaseHold();
  }
  if (LayerManager* layers = Layers()) layers->ShowLayer(kHiddenLayer, true, false);
  ReportAppModeFlag(AppModeFlag::kLoading, false);
}

void GS_Loading::OnExit() {
  // A screen closed while still shown lets the group go too.
  if (holding_) Hide();
  // Just the streams are let go here. The job stays with the screen, since the queue's steps were
  // built on it and end in the destructor.
  job_->libraryStream.reset();
  job_->sceneStream.reset();
}

void GS_Loading::BuildUi() {
  // Set before the lookup, so a missing layout is searched for and logged once. The widget
  // pointers then stay null, which ShowProgress allows for.
  uiBuilt_ = true;
  std::shared_ptr<WidgetContainer> layout;
  // With scenePath "loading/hint" a notched phone tries "loading/hint_iphonex" first; if that is
  // not found, the plain layout is used as on other devices.
  if (GameBridge::IsNotchedPhone()) layout = FindLayout(std::string(scenePath.View()) + "_iphonex");
  if (!layout) layout = FindLayout(std::string(scenePath.View()));
  if (!layout) {
    KIV_LOG(kiv::kLogWarning, "[GS_Loading] no layout '%s'", scenePath.CStr());
    return;
  }
  SetScene(layout);
  if (const auto hint = layout->FindDescendant(kiv::String("value_hint"))) {
    std::uint32_t number = 0;
    if (ProfileManager* profiles = ProfileManager::Instance())
      if (LocalSettings* local = profiles->GetLocalSettings()) number = local->NextHint();
    char key[32];
    // The hint number counts from 0 and the text keys from 1, padded to three digits: 0 gives
    // $STR_LOADING_HINT_001 and 11 gives $STR_LOADING_HINT_012. Without a profile manager or
    // settings the first hint is shown. Even a ten-digit number fits the buffer: 18 + 10
    // characters and the terminator make 29 of 32.
    std::snprintf(key, sizeof(key), "$STR_LOADING_HINT_%.03u", number + 1);
    hintKey = kiv::String(key);
    if (auto* label = kiv::Cast<LabelWidget>(hint.get())) label->SetText(hintKey);
  }
  progressMovie = FindAs<MovieWidget>(layout.get(), "mov_main_circle");
  if (progressMovie) {
    progressMovie->GetMovie().loop = 1;
    progressMovie->GetMovie().paused = 0;
    progressMovie->SetEnabled(true);
  }
  progressLabel = FindAs<LabelWidget>(layout.get(), "lb_loading_progress");
  progressBar = FindAs<SliderWidget>(layout.get(), "pb_loadingProgress");
  if (progressBar) progressBar->SetValue(0, 0.0f);
  logo = FindAs<MovieWidget>(layout.get(), "game_logo");
  if (logo) {
    const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
    // Arabic has its own logo; any other language, or no localization manager, gets the English
    // one.
    const bool arabic = texts && texts->CurrentLocale().language == kiv::Locale::Pack2("ar");
    const std::string sprite =
        arabic ? "Sprites/ui_game_logo/mov_game_logo_ar" : "Sprites/ui_game_logo/mov_game_logo_en";
    if (GUIManager* gui = GUIManager::Instance()) {
      mirel::Path parsed;
      parsed.Parse(sprite.c_str(), static_cast<std::uint32_t>(sprite.size()));
      logo->SetMovie(gui->loader.GetSprite(parsed));
    }
  }
}

// On failure queue_ stays null, so each Update comes back here; failed_ keeps the error to one log
// line.
bool GS_Loading::Begin() {
  if (!job_->sceneStream) {
    if (!failed_)
      KIV_LOG(kiv::kLogError, "[GS_Loading] cannot open the scene '%s' of '%s'", job_->scene.CStr(),
              job_->library.CStr());
    failed_ = true;
    return false;
  }
  // The tracking side times a level's load from here to the run's start.
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigLoading.Emit(job_->level);
  queue_ = std::make_shared<StepQueue>();
  // The list is built before g_firstLoadDone is raised below, so the first load still passes true.
  // The steps hold the same job as the screen, from which QueueNextScreen later takes the gameplay
  // state.
  for (auto& step : BuildLoadingSteps(job_, services_, hooks_, !g_firstLoadDone)) queue_->Append(std::move(step));
  queue_->Start();
  g_firstLoadDone = true;
  KIV_LOG(kiv::kLogInfo, "[GS_Loading] %u steps for '%s' (weight %.0f)", static_cast<unsigned>(queue_->steps.size()),
          job_->scene.CStr(), static_cast<double>(queue_->totalWeight));
  return true;
}

void GS_Loading::Update(std::uint32_t ms) {
  GS_Menu::Update(ms);
  // The update that builds the list goes straight on to run it. Once finished_ is set, a screen
  // that stays on the stack returns early and cannot queue the next screen twice.
  if (!queue_ && !Begin()) return;
  if (finished_) return;
  // While the game purges after a memory warning no step runs; after it, nine more updates pass.
  // (The warning is asked first, so that the pause after it does not depend on where the delay
  // stood when the warning ended.)
  if (hooks_.MemoryWarningCountdown() > 0) {
    frameDelay = kWarningDelay;
    return;
  }
  // The test uses the value from before the decrement: updates that see 10 down to 2 return, which
  // makes nine, and the one that sees 1 leaves 0 and runs the queue.
  const std::int32_t before = frameDelay;
  if (frameDelay > 0) --frameDelay;
  if (before > 1) return;
  // Compared after the run, so progress is logged when the number of steps changes and not on
  // every update.
  const std::size_t stepsBefore = queue_->steps.size();
  queue_->Update(ms);
  finished_ = queue_->steps.empty();
  ShowProgress(queue_->progress);
  if (queue_->steps.size() != stepsBefore)
    KIV_LOG(kiv::kLogInfo, "[GS_Loading] %d%% (%u steps left)", static_cast<int>(queue_->progress * 100.0f),
            static_cast<unsigned>(queue_->steps.size()));
  if (!finished_) return;
  KIV_LOG(kiv::kLogInfo, "[GS_Loading] the scene '%s' is loaded", job_->scene.CStr());
  kiv::video::TextureLoader::Instance().FinishLoads();
  QueueNextScreen();
}

// Takes progress as a fraction from 0 to 1. Each of the three widgets may be missing from the
// layout and is then skipped.
void GS_Loading::ShowProgress(float progress) {
  if (progressLabel) {
    // A missing text gives an empty label.
    kiv::String format;
    const kiv::String key("STR_MENU_FORMAT_PERCENT");
    if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
      if (texts->Table().HasText(key)) format = texts->Table().Lookup(key);
    // The percentage is cut, not rounded: 0.999 shows 99.
    progressLabel->SetText(kiv::SafeFormat(format.View(), static_cast<int>(progress * 100.0f)));
  }
  if (progressBar) progressBar->SetValue(0, progress);
  if (progressMovie) {
    SpriteDesc& movie = progressMovie->GetMovie();
    // Scaling by length - 1 keeps a full progress inside the movie: with a length of 1000,
    // progress 0.5 gives time 499 and progress 1 gives 999. An empty movie stays at 0.
    if (const SpriteMovie* shown = movie.Movie())
      movie.time = static_cast<std::uint32_t>(progress * static_cast<float>(shown->length > 0 ? shown->length - 1 : 0));
  }
}

// Called once, when the last step is done. A nextScreen value outside the four cases queues
// nothing.
void GS_Loading::QueueNextScreen() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  ScreenLayer& layer = screens->Layer(0);
  switch (nextScreen) {
    case kLobby:
      layer.Queue(std::make_shared<GS_MainMenu>());
      break;
    case kLevelSelect:
      // The credits a run earned, which the level select's top bar counts up.
      layer.Queue(std::make_shared<GS_LevelSelect>(levelSelectArgument));
      break;
    case kLevel:
      // The layer owns the gameplay state from here: a loading screen kept after its load (the
      // start-up's) must not keep a run that ended alive, or no later level could make its own.
      if (job_->gameplay) layer.Queue(job_->gameplay);
      job_->gameplay.reset();
      // The level comes in from black.
      if (GameLevel* level = GameLevel::Current()) {
        level->fadeTween = SmoothValue(0.0f, kFadeInMs);
        level->fadeTween.SetTarget(1.0f);
      }
      break;
    case kLevelSelectGacha:
      // The order matters: the gacha is queued second so that it comes to lie over the level
      // select. This level select takes its default argument, not levelSelectArgument.
      layer.Queue(std::make_shared<GS_LevelSelect>());
      layer.Queue(std::make_shared<GS_Gacha>());
      break;
    default:
      break;
  }
}

void GS_Loading::Render(ScreenRenderContext&) {}
