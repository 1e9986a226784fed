/*
 * Runs the tutorial chapters one at a time. With none running, the frame update asks the triggers
 * of the chapters that the profile does not list as completed and begins the first that fires; a
 * call with a save key begins one directly, and both routes go through Begin. The running chapter
 * then gets frame time until it reports completed or aborted, or until a skip or an outside
 * completion ends it. The current chapter blocks further starts, and the profile's completed keys
 * are what stops a chapter from coming back. The in-level hint pop-ups live beside this on a GUI
 * layer of their own.
 */
#include "tutorial/MgrTutorial.h"

#include <pugixml.hpp>

#include <cmath>

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_PauseMenu.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/GameState.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameStates/PopUps/TapHintPopUp.h"
#include "GameStates/StartupScreens.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/StaticStackContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

namespace {

MgrTutorial* g_tutorial = nullptr;

// Null while there is no profile manager, so callers must test the result before they read or
// record completion.
PlayerProfile* Profile() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetProfile() : nullptr;
}

// Without a profile the change is dropped silently: the chapter then still counts as not
// completed.
void SetCompleted(const kiv::String& key, bool completed) {
  if (PlayerProfile* profile = Profile()) profile->SetTutorialChapterCompleted(key, completed);
}

void ShowLayer(std::uint32_t layer, bool visible) {
  if (LayerManager* layers = ScreenRoot::Layers()) layers->ShowLayer(layer, visible, false);
}

}  // namespace

bool IsTutorialLayerVisible() {
  const LayerManager* layers = ScreenRoot::Layers();
  return layers && (layers->IsLayerShown(MgrTutorial::kStepLayer) || layers->IsLayerShown(MgrTutorial::kHintLayer));
}

// A missing screen manager and an empty stack both count as screen id 0, so asking for id 0 is
// true when nothing is open. Only layer 0 is looked at; pop-ups on other layers do not change the
// answer.
bool MgrTutorial::IsTopScreen(std::int32_t stateId) {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return stateId == 0;
  const auto& stack = screens->Layer(0).Stack();
  return (stack.empty() ? 0 : stack.back()->id) == stateId;
}

MgrTutorial::MgrTutorial(const pugi::xml_document* design, TutorialEnvironment environment)
    : environment_(std::move(environment)) {
  g_tutorial = this;
  TutorialHooks::Install(this);
  MissionGoalHooks::Install(this);

  root_ = std::make_shared<StackContainer>();
  // The names are how the three containers can be told apart under the root; the order in which
  // they are added is the order of the root's children.
  for (const char* name : {"uiWidgetContainer", "arrowContainer", "popupContainer"}) {
    auto child = std::make_shared<StaticStackContainer>();
    child->SetName(kiv::String(name));
    root_->AddChild(child);
  }
  if (LayerManager* layers = ScreenRoot::Layers()) layers->SetLayerContent(kStepLayer, root_);

  TapHintDesc hint;
  hint.scene = kiv::String(TapHintPopUp::kHintScene);
  gamePlayHint_ = std::make_shared<TapHintPopUp>(hint, TapHintPopUp::kKind);
  // The same descriptor is reused: the first pop-up is already built, so only the scene and the
  // booster mode change for the second one.
  hint.scene = kiv::String(TapHintPopUp::kBoosterHintScene);
  hint.boosterMode = 1;
  boosterHint_ = std::make_shared<TapHintPopUp>(hint, TapHintPopUp::kKind);

  // Registration order matters twice: the first true trigger wins in Update, and FindChapter
  // returns the first match for a key. New chapters belong here in the constructor, because the
  // pending list keeps raw pointers and indices into this vector.
  for (const std::int32_t kind : {0, 2, 1, 3}) chapters_.push_back(std::make_shared<ChapterBooster>(kind));
  for (std::int32_t type = 0; type <= 8; ++type) chapters_.push_back(std::make_shared<ChapterCharacter>(type));
  chapters_.push_back(std::make_shared<ChapterTimeMode>());
  chapters_.push_back(std::make_shared<ChapterTeamProfilePlay>());
  chapters_.push_back(std::make_shared<ChapterTeamProfileCharacterLevelUp>());
  chapters_.push_back(std::make_shared<ChapterTeamProfileBoosterUse>());
  chapters_.push_back(std::make_shared<ChapterTeamProfileBuddyUse>());
  chapters_.push_back(std::make_shared<ChapterBasicFlow>());
  if (design)
    for (const pugi::xml_node record : design->document_element().child("Tutorial").children("chapter"))
      chapters_.push_back(MakeDesignChapter(record));
  // The highest mission index is read once, here. It becomes part of the win chapter's save key
  // and stays fixed for this manager's life, so the mission data has to be loaded before the
  // manager is made.
  const MissionManager* missions = MissionManager::Instance();
  chapters_.push_back(std::make_shared<ChapterWinGame>(missions ? missions->GetHighestMissionIndex() : 0,
                                                       kiv::String("popups/win_game")));
  InitChapters();

  // The listener is registered last, after the chapters exist and are reset. The alive_ block is
  // handed over as the owner, so its lifetime stands for the manager's.
  if (EventDispatcher* dispatcher = EventDispatcher::Main()) dispatcher->AddListener(this, alive_, 0);
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SetTutorial(this);
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] %zu chapters", chapters_.size());
}

MgrTutorial::~MgrTutorial() {
  if (EventDispatcher* dispatcher = EventDispatcher::Main()) dispatcher->RemoveListener(this);
  // A manager that is no longer the installed one must leave the global pointer, the hooks and the
  // profile role alone, since they belong to its successor.
  if (g_tutorial != this) return;
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SetTutorial(nullptr);
  g_tutorial = nullptr;
  TutorialHooks::Install(nullptr);
  MissionGoalHooks::Install(nullptr);
}

MgrTutorial* MgrTutorial::Instance() { return g_tutorial; }

bool MgrTutorial::IsChapterCompleted(const kiv::String& saveKey) const {
  const PlayerProfile* profile = Profile();
  return profile && profile->IsTutorialChapterCompleted(saveKey);
}

// Rebuilds the list of chapters whose triggers are worth asking. It returns early while the
// profile pointer and its chapter-list version are both unchanged; comparing the version alone
// would miss a switch to another profile with the same number.
void MgrTutorial::RefreshCompleted(const PlayerProfile* profile) {
  const std::uint64_t stamp = profile ? profile->TutorialChaptersVersion() : 0;
  if (flagsValid_ && profile == flagsProfile_ && stamp == flagsStamp_) return;
  pending_.clear();
  // With no profile every chapter is pending, which matches IsChapterCompleted returning false in
  // that case.
  for (std::size_t i = 0; i < chapters_.size(); ++i)
    if (!profile || !profile->IsTutorialChapterCompleted(chapters_[i]->saveKey))
      pending_.push_back({chapters_[i].get(), i});
  flagsProfile_ = profile;
  flagsStamp_ = stamp;
  flagsValid_ = true;
}

// Linear search; with duplicate keys the earliest registered chapter is found and later ones
// cannot be reached by name. Null for an unknown key.
std::shared_ptr<TutorialChapter> MgrTutorial::FindChapter(const kiv::String& saveKey) const {
  for (const auto& chapter : chapters_)
    if (chapter->saveKey == saveKey) return chapter;
  return nullptr;
}

void MgrTutorial::InitChapters() {
  for (const auto& chapter : chapters_) chapter->Init();
}

void MgrTutorial::OnLevelInit() {
  for (const auto& chapter : chapters_)
    if (chapter->onLevelInit && !IsChapterCompleted(chapter->saveKey)) chapter->onLevelInit();
}

// current_ is set before Start, so code called from the chapter's start hook already sees it as
// running. Init rewinds the steps and clears the end flags, which lets a chapter that ended
// earlier be played again from its first step.
void MgrTutorial::Begin(const std::shared_ptr<TutorialChapter>& chapter) {
  current_ = chapter;
  chapter->Init();
  chapter->Start();
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' starts", chapter->saveKey.CStr());
}

// One frame does one thing: it starts a chapter, stays frozen under the game-update pop-up, or
// advances the running chapter and handles its end. A chapter begun by trigger gets its first
// frame time on the next call.
void MgrTutorial::Update(std::uint32_t ms) {
  if (!current_) {
    RefreshCompleted(Profile());
    // The bounds are read once: a trigger cannot change the list, only the next frame's refresh.
    for (const Pending *entry = pending_.data(), *end = entry + pending_.size(); entry != end; ++entry) {
      const std::function<bool()>& trigger = entry->chapter->trigger;
      if (trigger && trigger()) {
        // The index leads back to the owning shared pointer, which Begin needs; the pending entry
        // holds just a raw pointer.
        Begin(chapters_[entry->index]);
        return;
      }
    }
    return;
  }
  if (IsPopUpScreenShown(kGameUpdateKind)) {
    suspended_ = true;
    ShowLayer(kStepLayer, false);
    return;
  }
  // The step layer is shown again only if this code hid it, and the chapter goes on in the same
  // frame.
  if (suspended_) {
    suspended_ = false;
    ShowLayer(kStepLayer, true);
  }
  // Kept alive for the frame: ending clears the current chapter.
  const std::shared_ptr<TutorialChapter> chapter = current_;
  chapter->Update(ms);
  if (chapter->aborted) {
    // Cleared before the hooks run, so an abort hook may start another chapter without being
    // refused. No key is recorded, so the trigger can fire again later.
    current_.reset();
    chapter->Finish();
    if (chapter->onAbort) chapter->onAbort();
    KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is aborted", chapter->saveKey.CStr());
    environment_.CheckConnectivity();
  } else if (chapter->completed) {
    // Recorded before the completion hook, because a hook may save the profile (the buddy lesson
    // does) and that save should already hold this key.
    SetCompleted(chapter->saveKey, true);
    current_.reset();
    chapter->OnComplete();
    chapter->Finish();
    KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is completed", chapter->saveKey.CStr());
    environment_.CheckConnectivity();
  } else if (configUpdated_) {
    // The flag waits here until a frame in which the chapter neither froze nor ended, so the step
    // is told from the update and not from inside event dispatch.
    if (const auto step = chapter->CurrentStep()) step->OnConfigUpdated();
    configUpdated_ = false;
  }
}

bool MgrTutorial::HandleEvent(EventRecord& event) {
  if (!current_) return false;
  if (event.type == kConfigUpdatedEvent) {
    configUpdated_ = true;
    return false;
  }
  if (event.type != kBackEvent) return false;
  // Between steps there is nothing to close, yet the back key is still answered with true.
  const std::shared_ptr<TutorialStep> step = current_->CurrentStep();
  if (!step) return true;
  if (step->backCloses) {
    // This only marks the step; the chapter's next Update sees the state, exits the step and
    // starts the following one.
    step->state = TutorialStep::kFinished;
    return true;
  }
  const LayerManager* layers = ScreenRoot::Layers();
  const bool hintShown = layers && layers->IsLayerShown(kHintLayer);
  // Back is refused and marked handled in every chapter but the basic controls, and there too
  // while a hint is on screen. On the pause path below, the handled mark is left untouched.
  if (current_->saveKey != kiv::String(ChapterBasicFlow::kSaveKey) || hintShown) {
    GameState::LogBackNotAllowed();
    event.handled = true;
    return true;
  }
  // The basic-controls level: the back key pauses the run.
  for (const std::int32_t id : {GS_GamePlay::kStateId, GS_Countdown::kStateId, GS_PauseMenu::kStateId}) {
    ScreenManager* screens = ScreenManager::Instance();
    if (screens && screens->Layer(0).FindActive(id)) return true;
  }
  if (GameLevel* level = GameLevel::Current())
    if (LevelGameModeGui* gui = level->GetGameModeGui()) gui->RequestPause();
  return true;
}

void MgrTutorial::StartChapter(const kiv::String& saveKey) {
  if (current_ || IsChapterCompleted(saveKey)) return;
  if (const auto chapter = FindChapter(saveKey)) Begin(chapter);
}

// The key is recorded even if no chapter has it. The skip hook runs before Finish, and also for a
// chapter that is not running; Finish is kept for the running one, since it would otherwise free a
// pop-up gate held by another chapter.
void MgrTutorial::SkipChapter(const kiv::String& saveKey, std::int32_t reason) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is skipped", saveKey.CStr());
  SetCompleted(saveKey, true);
  if (const auto chapter = FindChapter(saveKey)) {
    chapter->OnSkip(reason);
    if (chapter == current_) {
      chapter->Finish();
      current_.reset();
    }
  }
  if (saveKey == kiv::String(ChapterBasicFlow::kSaveKey) && IsTopScreen(GS_LevelSelect::kStateId))
    if (GS_LevelSelect* select = GS_LevelSelect::Instance()) select->tutorialEnded = true;
}

void MgrTutorial::CompleteChapter(const kiv::String& saveKey, bool shown) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is completed", saveKey.CStr());
  SetCompleted(saveKey, true);
  const std::shared_ptr<TutorialChapter> chapter = FindChapter(saveKey);
  if (!chapter) return;
  // Reports the completion without the chapter's completion hook, unlike the normal end in Update.
  // Work that must also happen on this path belongs in a MarkCompleted override, as in the
  // basic-controls chapter.
  chapter->MarkCompleted(shown);
  // A chapter ended from outside (the pause menu's quit) lets go of what it held, the pop-up gate
  // first: else the level select would wait for it for the rest of the session.
  if (chapter == current_) {
    current_.reset();
    if (!shown && shownHint_) HideTutorialPopUp();
    chapter->Finish();
  }
  if (saveKey == kiv::String(ChapterBasicFlow::kSaveKey) && IsTopScreen(GS_LevelSelect::kStateId))
    if (GS_LevelSelect* select = GS_LevelSelect::Instance()) select->missionIntroRequest = true;
}

// The current step gets the first say. If it does not take the press, a visible step layer still
// swallows it, so the key does not reach the screen underneath.
bool MgrTutorial::PressMainButton() {
  if (!current_) return false;
  if (const std::shared_ptr<TutorialStep> step = current_->CurrentStep(); step && step->PressMainButton()) return true;
  const LayerManager* layers = ScreenRoot::Layers();
  return layers && layers->IsLayerShown(kStepLayer);
}

void MgrTutorial::StartBoosterChapter(std::int32_t kind) {
  // Kinds 0 to 3 are the ones registered in the constructor, although BoosterName knows more; a
  // higher kind would build a key that no chapter has.
  if (current_ || kind < 0 || kind > 3) return;
  StartChapter(kiv::SafeFormat("Booster_Type_Save_%s", BoosterName(kind).CStr()));
}

void MgrTutorial::StartCharacterChapter(std::int32_t character) {
  // Character 0 is left out here but accepted by ShowCharacterInfoChapter, so its chapter can be
  // opened on request and not through this call.
  if (character < 1 || character > 8) return;
  StartChapter(kiv::SafeFormat("Character_Type_Save_%s", CharacterName(character).CStr()));
}

void MgrTutorial::ShowCharacterInfoChapter(std::int32_t character) {
  if (character < 0 || character > 8) return;
  const kiv::String key = kiv::SafeFormat("Character_Type_Save_%s", CharacterName(character).CStr());
  // StartChapter refuses a completed key, so the record is lifted for the call and put back
  // straight after. Update does not check the record of a running chapter, so it plays on. If
  // another chapter is running, nothing starts and the key still ends up recorded.
  SetCompleted(key, false);
  StartChapter(key);
  SetCompleted(key, true);
}

void MgrTutorial::StartGimmickChapter(const kiv::String& chapterId) {
  // Must build the same key as TutorialChapter::Load: a design record with id "Spikes" is stored
  // and looked up as "Save_Spikes".
  StartChapter(kiv::SafeFormat("Save_%s", chapterId.CStr()));
}

void MgrTutorial::OfferBasicControls() {
  const kiv::String key(ChapterBasicFlow::kSaveKey);
  if (IsPopUpScreenShown(kTutorialStartKind) || current_ || IsChapterCompleted(key)) return;
  auto offer = std::make_shared<GS_PopUpTutorialStart>(kiv::String("$STR_TUTORIAL_START_TITLE"),
                                                       kiv::String("$STR_TUTORIAL_START_BODY"), key);
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(offer, kTutorialStartPriority, GS_PopUp::kPopUpLayer);
}

// ---- the in-level hints

void MgrTutorial::ShowHint(const std::shared_ptr<TapHintPopUp>& hint, const kiv::String& text) {
  // Built on its first show: a level without hints never loads their layouts.
  if (!hint->Scene()) PrepareHintPopUps();
  // The text is set before the pop-up enters, and the content is placed before the layer becomes
  // visible, so the layer never shows an older hint.
  hint->SetHintText(text);
  hint->OnEnter(0);
  if (LayerManager* layers = ScreenRoot::Layers()) {
    layers->SetLayerContent(kHintLayer, hint->Root());
    layers->ShowLayer(kHintLayer, true, false);
  }
  shownHint_ = hint;
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the hint '%s' shows", text.CStr());
}

void MgrTutorial::ShowTutorialPopUp(const kiv::String& text) {
  // Needs a running chapter, while the booster hint below needs that none runs; the two therefore
  // do not compete for the hint layer at the moment they are requested.
  if (!current_ || !gamePlayHint_) return;
  ShowHint(gamePlayHint_, text);
}

// Shown once per profile: the key is recorded as soon as the hint is requested, not when the
// player dismisses it.
void MgrTutorial::ShowBoosterTutorialPopUp(const kiv::String& text, std::int32_t durationMs, float timeScale) {
  const kiv::String key(kBoosterHintKey);
  if (current_ || IsChapterCompleted(key)) return;
  InLevelHooks& hooks = InLevelHooks::Get();
  TimeScaleState scale = hooks.GetTimeScale();
  if (scale.overrideAllowed) {
    scale.durationMs = durationMs;
    scale.target = timeScale;
    // With a duration of 0 there is no time to blend over, so the current scale jumps too: (0,
    // 0.5) sets both target and current to 0.5, whereas (300, 0.5) sets the target and leaves
    // current alone.
    if (durationMs == 0) scale.current = timeScale;
    hooks.SetTimeScale(scale);
  }
  SetCompleted(key, true);
  if (boosterHint_) ShowHint(boosterHint_, text);
  shownHint_ = boosterHint_;
}

void MgrTutorial::ShowTapHint() {
  // Only a hint already on screen can hold the run; without this test the level would be paused
  // with nothing to tap.
  if (!shownHint_) return;
  environment_.HoldForHint();
  SetLevelPause(true);
  if (const auto& widget = shownHint_->TapHintWidget()) widget->SetVisible(true);
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the hint holds the run until it is tapped");
}

// Hiding also takes the content off the layer and forgets the hint, so a later ShowTapHint does
// nothing. The pop-ups themselves stay alive in their own members.
void MgrTutorial::HideTutorialPopUp() {
  if (LayerManager* layers = ScreenRoot::Layers()) {
    layers->ShowLayer(kHintLayer, false, false);
    layers->SetLayerContent(kHintLayer, nullptr);
  }
  shownHint_.reset();
}

// Builds both pop-ups on the first show of either one; a hint whose scene is already loaded is
// passed over, so repeated calls are cheap.
void MgrTutorial::PrepareHintPopUps() {
  for (const auto& hint : {gamePlayHint_, boosterHint_}) {
    if (!hint || hint->Scene()) continue;
    hint->LoadScene(kiv::String(hint->sceneName));
    hint->BuildUi();
  }
}

void MgrTutorial::ReleaseHintPopUps() {
  for (const auto& hint : {gamePlayHint_, boosterHint_})
    if (hint) hint->ReleaseWidgets();
}
