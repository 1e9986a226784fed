/*
 * Counts kDurationMs down in a label and then asks to be popped. OnEnter saves and overrides the
 * time scale, and OnExit puts it back. Show splits the variants: the start one queues a
 * GS_Cinematic, which Update later finds by its state id and closes; the resume one sets the level
 * pause that OnExit lifts. TutorialHoldsRunScreens is shared with the cinematic, so both clocks
 * stop together.
 */
#include "GameStates/GS_Countdown.h"

#include "Entities/GlobalParams.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameModes/MiniGamesManager.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Cinematic.h"
#include "GameStates/GameAudio.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/TutorialHooks.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "text/SafeFormat.h"

namespace {

// The level's game-mode slot is on (no level: off).
bool GameModeActive() {
  GameLevel* level = GameLevel::Current();
  return level && level->Mode().GameModeSlotEnabled();
}

// The mini-games' title label while its display time runs; null otherwise.
LabelWidget* ShownMiniGameTitle() {
  const MiniGamesManager* games = MiniGamesManager::Instance();
  // OnEnter hides the title and OnExit shows it through this same test, so a title whose time has
  // run out in between is left alone.
  if (!games || games->titleElapsedMs >= games->titleDurationMs) return nullptr;
  return games->GetTitleLabel().get();
}

}  // namespace

bool TutorialHoldsRunScreens() {
  const kiv::String chapter = TutorialHooks::Get().CurrentChapter();
  return !chapter.IsEmpty() && chapter.View() != GS_Countdown::kBasicControlsChapter;
}

GS_Countdown::GS_Countdown(bool resumeVariant) : GS_Menu(kStateId, 0), resume(resumeVariant) {}

GS_Countdown::~GS_Countdown() {
  // The signal is shared and can outlive the screen in another holder's hands, so its listeners
  // are dropped explicitly.
  finishedSignal->DisconnectAll();
  label.reset();
}

kiv::String GS_Countdown::CountText(std::uint32_t remainingMs) {
  // Adding 999 rounds up: 3000 and 2001 give 3, 2000 gives 2, 1 gives 1 and 0 gives the empty
  // text.
  const std::uint32_t seconds = (remainingMs + 999) / 1000;
  return seconds >= 1 ? kiv::SafeFormat("%d", static_cast<std::int32_t>(seconds)) : kiv::String();
}

void GS_Countdown::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_Countdown] the countdown opens");
  CancelTouches();
  LoadScene(kiv::String(kScene));
  if (LayerManager* layers = Layers()) layers->SetLayerContent(kLayer, root_);
  if (scene_) {
    const std::shared_ptr<Widget> child = scene_->FindChild(kiv::String("label_countdown"));
    if (kiv::IsKindOf<LabelWidget>(child.get())) label = std::static_pointer_cast<LabelWidget>(child);
  }
  elapsed = 0;
  if (label) {
    // Set here so that "3" is already readable before the first counted frame, also while Update
    // is held.
    label->SetText(CountText(kDurationMs));
    label->SetVisible(true);
  }
  GameBridge::SetAllowRotation(false, true);
  if (LabelWidget* title = ShownMiniGameTitle()) {
    title->SetVisible(false);
    title->SetEnabled(false);
  }
  // Any slow motion stops: the count runs at normal speed.
  InLevelHooks& game = InLevelHooks::Get();
  savedTimeScale = game.GetTimeScale();
  // Starting from a copy keeps the state's other fields; current and target both become 1 with no
  // duration, so no change of speed is left running.
  TimeScaleState normal = savedTimeScale;
  normal.durationMs = 0;
  normal.target = normal.current = 1.0f;
  game.SetTimeScale(normal);
}

void GS_Countdown::Show() {
  if (resume) {
    SetLevelPause(true);
  } else {
    auto cinematic = std::make_shared<GS_Cinematic>(true, true);
    cinematic->lifeFlags |= kQueued;
    if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(cinematic, 0);
  }
  ReportAppModeFlag(AppModeFlag::kCountdown, true);
  if (root_) root_->SetReversed((lifeFlags & kQueued) == 0);
  if (LayerManager* layers = Layers()) {
    layers->ShowLayer(kLayer, true, true);
    layers->SetLayerContent(kLayer, root_);
  }
}

void GS_Countdown::Hide() {
  ReportAppModeFlag(AppModeFlag::kCountdown, false);
  if (root_) root_->SetReversed((lifeFlags & kCloseRequested) != 0);
  if (LayerManager* layers = Layers()) layers->ShowLayer(kLayer, true, false);
}

void GS_Countdown::Update(std::uint32_t ms) {
  // Once finished is set, later frames do nothing, so the close is requested a single time while
  // the pop is pending.
  if (!GameModeActive() || finished) return;
  if (TutorialHoldsRunScreens()) return;
  elapsed += ms;
  // Passing this test means elapsed is at most 3000, which keeps the unsigned subtraction below
  // from wrapping.
  if (elapsed > kDurationMs) {
    finished = true;
    if (label) label->SetVisible(false);
    RequestClose();
    if (!resume) {
      const ScreenManager* screens = ScreenManager::Instance();
      const ScreenPtr cinematic = screens ? screens->FindScreen(GS_Cinematic::kStateId, 0) : nullptr;
      if (cinematic) static_cast<GS_Cinematic&>(*cinematic).Close();
    }
    return;
  }
  const std::uint32_t remaining = kDurationMs - elapsed;
  const std::uint32_t seconds = (remaining + 999) / 1000;
  // shownSeconds starts at 0, so the first counted frame ticks too. A long frame can skip a tick:
  // 1500 ms at once goes straight to 2.
  if (seconds != shownSeconds) {
    KIV_LOG(kiv::kLogInfo, "[GS_Countdown] tick %u", seconds);
    GS_PopUp::PlaySound(GlobalSoundParams::SoundName(kTickSound));
    shownSeconds = seconds;
  }
  if (label) label->SetText(CountText(remaining));
}

void GS_Countdown::OnExit() {
  InLevelHooks::Get().SetTimeScale(savedTimeScale);
  if (LabelWidget* title = ShownMiniGameTitle()) {
    title->SetVisible(true);
    title->SetEnabled(true);
  }
  if (LayerManager* layers = Layers()) layers->SetLayerContent(kLayer, nullptr);
  CancelTouches();
  if (resume) SetLevelPause(false);
  GameAudio::ResumeGroups(kResumeFadeS);
  // Emitted last, so listeners find the time scale, the title and the level pause already put
  // back.
  finishedSignal->Emit();
}

void GS_Countdown::OnBack() { LogBackNotAllowed(); }
