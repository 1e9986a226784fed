/*
 * Runs a chapter as an ordered list of steps and defines the concrete chapters. Init rewinds the
 * list, Start takes hold of the pop-up gate and enters the first step, Update moves on as steps
 * finish, and Finish leaves the current step and frees the gate. The concrete chapters differ
 * mainly in the trigger, hooks and steps set by their constructors, and they capture this, so a
 * chapter must stay at one address. Hint chapters read their data from a design record and pause
 * the level around the base calls. Starts and ends are reported to the tracking hub when there is
 * one.
 */
#include "tutorial/TutorialChapter.h"

#include <pugixml.hpp>

#include <cmath>
#include <limits>

#include "Boosters/BoosterMgr.h"
#include "Characters/CharactersManager.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Countdown.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/StoryDialogMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/StoreManager.h"
#include "Profile/TrackingMgr.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "text/SafeFormat.h"
#include "tutorial/MgrTutorial.h"

namespace {

constexpr std::int32_t kSoftCurrency = 0;
// Delay given to the game-play, bonus-level and win pop-ups; gimmick hints pass 0 instead.
constexpr std::uint32_t kHintDelayMs = 500;

// Indexed by booster kind. The names go into save keys, layout paths and string ids, so renaming
// or reordering an entry detaches the records already stored in profiles. The bound in BoosterName
// must follow the length.
const char* const kChapterBoosterNames[] = {"Magnet",
                                            "Spring",
                                            "Invincible",
                                            "TimeFreeze",
                                            "ConvertCollectiblesRings",
                                            "ConvertEnemies",
                                            "InvincibilityMagnet"};
// Indexed by character type, with the same ties to save keys and assets as the booster names;
// CharacterName holds the bound of 9.
const char* const kChapterCharacterNames[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                              "Grumbar", "Umbrax", "Cressa", "Torvek"};

// Changes ASCII letters only, independent of the locale, which is enough for the names above:
// "TimeFreeze" becomes "TIMEFREEZE" in a string id.
kiv::String Upper(const kiv::String& text) {
  std::string upper(text.View());
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return kiv::String(upper);
}

// Returns 0 without a mission manager, which callers cannot tell from mission 0.
std::int32_t CurrentMission() {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->GetCurrentMission() : 0;
}

// The team-profile screen on top, opened to start mission n.
bool TeamProfileReadyFor(std::int32_t mission) {
  const GS_TeamProfile* screen = GetTopTeamProfileState();
  return screen && screen->missionPlay && CurrentMission() == mission;
}

void RefreshTeamProfileSelection() {
  if (GS_TeamProfile* screen = GetTopTeamProfileState()) screen->RefreshSlots();
}

// Earns the soft currency that the balance lacks for the price.
void TopUpTo(std::int64_t price) {
  CurrencyManager* currencies = CurrencyManager::Instance();
  if (!currencies) return;
  // Grants just the shortfall: with a price of 500 and a balance of 120 it earns 380, and with 500
  // or more it earns nothing. A lesson can thus be repeated without piling up currency.
  const std::int64_t balance = currencies->GetAmount(kSoftCurrency);
  if (balance >= price) return;
  currencies->Earn(kSoftCurrency, static_cast<std::int32_t>(price - balance), TutorialChapter::kTopUpReason);
}

// May be null, so each use tests it; the tutorial runs the same without tracking.
TrackingMgr* Hub() { return AppTrackingManager::LiveHub(); }

// The leading decimal digits of the text, saturated at the int32 maximum; 0 without any.
std::int32_t LeadingNumber(const char* text) {
  // The sum is 64-bit and checked after every digit, so it cannot overflow before the cap applies.
  // "12b" gives 12, "-3" and "" give 0, and "9999999999" gives 2147483647.
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// Folds ASCII letters only; texts of different length are rejected first, so the loop can index
// both.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct HintFields {
  std::int32_t missionId = 0;
  kiv::String body;
  kiv::String title;
  bool big = false;
};

HintFields ReadHint(TutorialChapter& chapter, const pugi::xml_node& record, std::uint32_t delay) {
  // Old steps are dropped first, so loading a chapter again replaces its pop-up and does not add a
  // second one.
  chapter.ClearSteps();
  // The qualified call pins the base version, which sets just id and saveKey; the hint chapters'
  // own Load calls this function, so going through it would loop. It must come before the step is
  // made, because the step takes chapter.id.
  chapter.TutorialChapter::Load(record);
  HintFields fields;
  // pugixml returns an empty string for a missing attribute, so a record without mission_id
  // belongs to mission 0.
  fields.missionId = LeadingNumber(record.attribute("mission_id").as_string());
  fields.body = kiv::String(record.attribute("body").as_string());
  // The record stores the string id without its marker: "STR_X" becomes "$STR_X", the form the
  // built-in chapters write out.
  fields.title = kiv::String(std::string("$") + record.attribute("title").as_string());
  fields.big = record.attribute("is_big").as_bool();
  auto step = std::make_shared<StepPopup>(chapter.id, fields.body, fields.title, fields.big);
  step->showDelay = delay;
  chapter.AddStep(step);
  return fields;
}

}  // namespace

// An unknown kind gives an empty string and not an error, so a key built from it ends at the
// underscore.
kiv::String BoosterName(std::int32_t kind) {
  return kind >= 0 && kind < 7 ? kiv::String(kChapterBoosterNames[kind]) : kiv::String();
}

kiv::String CharacterName(std::int32_t type) {
  return type >= 0 && type < 9 ? kiv::String(kChapterCharacterNames[type]) : kiv::String();
}

// ---- TutorialChapter

TutorialChapter::TutorialChapter(kiv::String chapterId, kiv::String chapterSaveKey)
    : id(std::move(chapterId)), saveKey(std::move(chapterSaveKey)) {
  // Virtual calls do not reach derived classes during construction; the explicit name makes that
  // visible. No steps exist yet, so this only sets the index and flags.
  TutorialChapter::Init();
}

// Rewinds the chapter for another run. The steps are kept and reset, not rebuilt, so they must be
// able to start more than once.
void TutorialChapter::Init() {
  current = 0;
  completed = false;
  aborted = false;
  for (const auto& step : steps) step->Reset();
}

void TutorialChapter::Start() {
  // The gate is held before the start hook and the first step, so pop-ups arriving during either
  // are already held back. The hook in turn runs before the step, which lets it grant currency or
  // refresh the screen that the step points at.
  if (PopUpGate* gate = PopUpGate::Instance()) gate->holding = true;
  if (onStart) onStart();
  if (const auto step = CurrentStep()) step->Start();
  if (TrackingMgr* hub = Hub()) hub->sigTutorialStart.Emit(id);
}

// Gives back what Start took. It serves normal ends, aborts, skips and outside completion alike,
// so an override must call it. After a normal end the index is past the last step and no step is
// left to exit; after an abort the index still points at the step, so its Exit runs a second time.
void TutorialChapter::Finish() {
  if (const auto step = CurrentStep()) step->Exit();
  PopUpGate* gate = PopUpGate::Instance();
  if (!gate) return;
  gate->holding = false;
  // Holding is switched off before the release, and the pass and drop ids are cleared after it, so
  // they are still in place while the held pop-ups are let go. Clearing keeps one chapter's ids
  // from affecting the next.
  gate->ReleaseHeld();
  gate->passIds.clear();
  gate->dropIds.clear();
}

void TutorialChapter::Load(const pugi::xml_node& record) {
  id = kiv::String(record.attribute("id").as_string());
  saveKey = kiv::String(std::string("Save_") + std::string(id.View()));
}

void TutorialChapter::Update(std::uint32_t ms) {
  // Completion is noticed one call after the last step ends. With two steps, the call that
  // finishes the second raises the index to 2 and finds no next step; the following call sees 2 >=
  // 2 and sets completed. A chapter without steps completes on its first call.
  if (current >= steps.size()) {
    completed = true;
    return;
  }
  // Kept alive for the call: an exit may drop the chapter's last other reference.
  const std::shared_ptr<TutorialStep> step = steps[current];
  // Tested before the step is updated, so an aborted step gets no more frame time. A step that
  // aborts inside its own Update is handled on the next call.
  if (step->state == TutorialStep::kAbort) {
    step->Exit();
    aborted = true;
    return;
  }
  step->Update(ms);
  if (step->state != TutorialStep::kFinished) return;
  // The old step exits before the next one starts, so the two never overlap; the new step gets its
  // first frame time on the next call.
  step->Exit();
  ++current;
  if (const auto next = CurrentStep()) next->Start();
}

void TutorialChapter::OnComplete() {
  if (onCompleteHook) onCompleteHook();
  if (TrackingMgr* hub = Hub()) hub->sigTutorialComplete.Emit(id);
}

// Sends the same signal as OnComplete but leaves onCompleteHook alone; a subclass that needs
// clean-up on this path overrides the method.
void TutorialChapter::MarkCompleted(bool) {
  if (TrackingMgr* hub = Hub()) hub->sigTutorialComplete.Emit(id);
}

void TutorialChapter::OnSkip(std::int32_t reason) {
  if (onSkipHook) onSkipHook(reason);
  if (TrackingMgr* hub = Hub()) hub->sigTutorialEnd.Emit(id, reason != 0);
}

// Rewinding along with the clear keeps the index from pointing past a shorter list that is added
// afterwards.
void TutorialChapter::ClearSteps() {
  steps.clear();
  Init();
}

// ---- the catalogue

ChapterBooster::ChapterBooster(std::int32_t kind)
    : TutorialChapter(kiv::String("Mission Type"), kiv::SafeFormat("Booster_Type_Save_%s", BoosterName(kind).CStr())),
      boosterKind(kind) {
  // Never fires by itself: these chapters are started by save key through the manager.
  trigger = [] { return false; };
  onStart = [] {};
  // Kind 1 gives the save key "Booster_Type_Save_Spring", the body "tutorial_booster/body_Spring"
  // and the title "$STR_TUTORIAL_BOOSTER_SPRING_TITLE". The id is the same for all booster and
  // character chapters, so only the save key tells them apart.
  const kiv::String name = BoosterName(kind);
  AddStep(std::make_shared<StepPopup>(kiv::SafeFormat("%s popup", id.CStr()),
                                      kiv::SafeFormat("tutorial_booster/body_%s", name.CStr()),
                                      kiv::SafeFormat("$STR_TUTORIAL_BOOSTER_%s_TITLE", Upper(name).CStr()), false));
}

ChapterCharacter::ChapterCharacter(std::int32_t type)
    : TutorialChapter(kiv::String("Mission Type"),
                      kiv::SafeFormat("Character_Type_Save_%s", CharacterName(type).CStr())),
      characterType(type) {
  trigger = [] { return false; };
  onStart = [] {};
  // Type 0 gives the body "tutorial_character/body_Vexil" and the title
  // "$STR_CHARACTER_INFO_NAME_VEXIL". The last argument asks for the big pop-up, where the booster
  // chapters use the small one.
  const kiv::String name = CharacterName(type);
  AddStep(std::make_shared<StepPopup>(kiv::SafeFormat("%s popup", id.CStr()),
                                      kiv::SafeFormat("tutorial_character/body_%s", name.CStr()),
                                      kiv::SafeFormat("$STR_CHARACTER_INFO_NAME_%s", Upper(name).CStr()), true));
}

ChapterTimeMode::ChapterTimeMode() : TutorialChapter(kiv::String("Time Mode"), kiv::String("Time_Mode_Save")) {
  trigger = [] { return false; };
  onStart = [] {};
  AddStep(std::make_shared<StepPopup>(kiv::String("Time Mode popup"), kiv::String("tutorial_popup/hint_time_mode"),
                                      kiv::String("$STR_HINT_GOALS_NAME"), true));
}

namespace {
std::shared_ptr<TutorialStep> Tap(const char* name, const char* hint, const char* target) {
  return std::make_shared<StepTapTeamProfileButton>(kiv::String(name), kiv::String(hint), kiv::String(target), 0);
}
std::shared_ptr<TutorialStep> Tap(const char* name, const char* hint, const char* parent, const char* target) {
  return std::make_shared<StepTapTeamProfileButton>(kiv::String(name), kiv::String(hint), kiv::String(parent),
                                                    kiv::String(target), 0);
}
// Shared by the lessons that end on the play button, so a layout change there needs one edit.
constexpr const char* kPlayHint = "tutorial/menu_team_profile_play";
constexpr const char* kPlayTarget = "mc_play_btn/btn_play";
}  // namespace

ChapterTeamProfilePlay::ChapterTeamProfilePlay()
    : TutorialChapter(kiv::String("TeamProfilePlay"), kiv::String("SaveTeamProfilePlay")) {
  // Waits for its own mission with the team profile opened to play it; opening the screen for
  // another purpose or another mission does not fire it.
  trigger = [this] { return TeamProfileReadyFor(missionId); };
  onStart = [] { RefreshTeamProfileSelection(); };
  AddStep(Tap("Tap Play Button", kPlayHint, kPlayTarget));
}

ChapterTeamProfileCharacterLevelUp::ChapterTeamProfileCharacterLevelUp()
    : TutorialChapter(kiv::String("CharacterLevelUp"), kiv::String("SaveCharacterLevelUp")) {
  trigger = [this] { return TeamProfileReadyFor(missionId); };
  onStart = [] {
    // Drops level-up messages while the lesson runs, since the lesson itself makes the player
    // level up and such a pop-up would cover the next button. Finish clears the id again.
    if (PopUpGate* gate = PopUpGate::Instance()) gate->dropIds.insert(kLevelUpMessageKind);
    RefreshTeamProfileSelection();
    // Done before the first step, so the upgrade is affordable by the time the player reaches the
    // level-up button.
    TopUp();
  };
  AddStep(Tap("Tap Character Info", "tutorial/menu_team_profile_char_info_1",
              "main/mc_content/mc_team/seq_right_in/arc_team/arc/mc_char_info_btn/arc/mc1/mc_char_desc/arc_badge/"
              "mc_team_type/btn_char_info"));
  // The first tap opens the character info, so this step has to sit between it and the level-up
  // tap: the player closes the pop-up before the button below can be reached.
  AddStep(std::make_shared<StepPopup>(kiv::String("Close Character Info Popup"),
                                      kiv::String("tutorial_character/body_Vexil"),
                                      kiv::String("$STR_CHARACTER_INFO_NAME_VEXIL"), true));
  AddStep(Tap("Tap Character Level Up Button", "tutorial/menu_team_profile_char_level_up",
              "main/mc_content/mc_team/seq_right_in/arc_team/arc/mc_char_data/arc/ref_lvl_bar/tc_level_up/button/"
              "mc_lvl_up_btn/btn_level_up"));
  AddStep(Tap("Tap Play Button", kPlayHint, kPlayTarget));
}

void ChapterTeamProfileCharacterLevelUp::TopUp() {
  const CharactersManager* roster = CharactersManager::Instance();
  if (!roster) return;
  const auto hero = roster->Characters().find(0);
  if (hero == roster->Characters().end()) return;
  // The price of the next level is the entry of the current level less one.
  const std::int64_t index = static_cast<std::int64_t>(hero->second.level) - 1;
  const std::vector<std::int32_t>& prices = hero->second.upgradePrices;
  // A character at level 1 reads entry 0. Level 0 gives index -1, and a level beyond the price
  // list has no next price; both grant nothing.
  if (index < 0 || index >= static_cast<std::int64_t>(prices.size())) return;
  TopUpTo(prices[static_cast<std::size_t>(index)]);
}

ChapterTeamProfileBoosterUse::ChapterTeamProfileBoosterUse()
    : TutorialChapter(kiv::String("TeamProfileBoosterUse"), kiv::String("SaveTeamProfileBoosterUse")) {
  trigger = [this] { return TeamProfileReadyFor(missionId); };
  onStart = [] {
    RefreshTeamProfileSelection();
    // Grants the booster's price before the steps lead to the buy button.
    TopUp();
  };
  // The steps follow the screen's own path: the tab must be open before its item exists to tap,
  // and the item opens the info pop-up that holds the buy button.
  AddStep(Tap("Open Boosters Tab", "tutorial/menu_team_profile_boosters_1", "main/mc_content/mc_boosters_btn",
              "seq_in/mc_btn/arc/btn_boosters"));
  AddStep(Tap("Tap on 1st Booster", "tutorial/menu_team_profile_boosters_2", "main/mc_content/mc_boosters_tab",
              "seq_in/mc_tab/arc/mc_items/sc1/gc_booster_items/item_0"));
  AddStep(Tap("Buy Selected Booster", "tutorial/menu_team_profile_boosters_4", "mc_booster_info_popup",
              "hc/mc_content/sc1/arc/vc_buy/mc_buy/btn_buy"));
  AddStep(Tap("Tap Play Button", kPlayHint, kPlayTarget));
}

void ChapterTeamProfileBoosterUse::TopUp() {
  const StoreManager* store = StoreManager::Instance();
  if (!store) return;
  const StoreProductPtr product = store->FindProduct(BoosterProductSpecificator(0).GetProductId());
  // A product without a soft-currency price needs no grant in that currency.
  if (!product || !product->HasPrice(StoreProductEntry::kSoft)) return;
  // A price from the catalogue that is no whole int32 amount grants nothing.
  const double price = product->GetPrice(StoreProductEntry::kSoft).price;
  // Casting a double outside the integer range is undefined in C++, so the checks come before the
  // cast. The finite test is needed as well, because NaN would pass both comparisons.
  if (!std::isfinite(price) || price < 0 || price > std::numeric_limits<std::int32_t>::max()) return;
  TopUpTo(static_cast<std::int64_t>(price));
}

ChapterTeamProfileBuddyUse::ChapterTeamProfileBuddyUse()
    : TutorialChapter(kiv::String("TeamProfileBuddyUse"), kiv::String("SaveTeamProfileBuddyUse")) {
  trigger = [this] { return TeamProfileReadyFor(missionId); };
  onStart = [] { RefreshTeamProfileSelection(); };
  // The refresh comes first, then the save through the environment; the manager has already
  // recorded this chapter's key when the hook runs. This lesson has no play step, so it ends with
  // the equip tap.
  onCompleteHook = [] {
    RefreshTeamProfileSelection();
    if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->Environment().SaveAfterLessons();
  };
  AddStep(Tap("Open Buddies Tab", "tutorial/menu_team_profile_buddies_1", "main/mc_content/mc_buddies_btn",
              "seq_in/mc_btn/arc/btn_buddies"));
  AddStep(Tap("Tap on 1nd Buddy", "tutorial/menu_team_profile_buddies_2", "main/mc_content/mc_buddies_tab",
              "seq_in/mc_tab/arc/mc_items/sc1/gc_buddy_items/item_0"));
  AddStep(Tap("Equip Selected Buddy", "tutorial/menu_team_profile_buddies_3", "mc_buddy_info_popup",
              "hc/mc_content/mc_equip/btn_equip"));
}

ChapterBasicFlow::ChapterBasicFlow() : TutorialChapter(kiv::String("Basic Controls"), kiv::String(kSaveKey)) {
  trigger = [] { return false; };
  onStart = [this] {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    const std::int32_t mission = missions->GetCurrentMission();
    // The basic controls are played as mission 0, so the mission to return to is kept first.
    // Mission 5 is kept as 5; mission 0 is kept as 1, else the player would be sent back into the
    // tutorial level.
    savedMissionId = mission == 0 ? 1 : mission;
    missions->SetCurrentMission(0);
  };
  // Every way out must restore the mission: this hook serves the normal end, the next one a skip,
  // and MarkCompleted an outside completion, which runs neither hook.
  onCompleteHook = [this] { RestoreMission(); };
  onSkipHook = [this](std::int32_t) { RestoreMission(); };
  AddStep(std::make_shared<StepBasicControls>(kiv::String("Basic controls tutorial")));
}

void ChapterBasicFlow::MarkCompleted(bool shown) {
  // The mission is put back before the signal goes out, so listeners already see the restored one.
  RestoreMission();
  TutorialChapter::MarkCompleted(shown);
}

void ChapterBasicFlow::RestoreMission() const {
  // Mission 0 sets the mission-zero flag; any other clears it.
  if (MissionManager* missions = MissionManager::Instance()) missions->SetCurrentMission(savedMissionId);
}

// ---- the design-database chapters

ChapterGamePlayHint::ChapterGamePlayHint(const char* placeholder, const pugi::xml_node& record, std::uint32_t delay)
    : TutorialChapter(kiv::String(placeholder), kiv::SafeFormat("Save_%s", placeholder)), showDelay_(delay) {
  // The placeholder id and key last just until here: Load replaces them with the record's, so each
  // design chapter gets its own save key.
  ChapterGamePlayHint::Load(record);
}

ChapterGamePlayHint::ChapterGamePlayHint(const pugi::xml_node& record)
    : ChapterGamePlayHint("NotSerialized_ChapterGamePlayHint", record, kHintDelayMs) {
  trigger = [this] {
    const GameModeNormalSP* mode = GameModeNormalSP::Instance();
    const ScreenManager* screens = ScreenManager::Instance();
    // The mode must be running and the game-play screen on top, so the hint does not open over a
    // countdown or a pause menu.
    if (!mode || !mode->IsRunning() || !screens) return false;
    return MgrTutorial::IsTopScreen(GS_GamePlay::kStateId) && CurrentMission() == missionId;
  };
}

void ChapterGamePlayHint::Load(const pugi::xml_node& record) {
  const HintFields fields = ReadHint(*this, record, showDelay_);
  missionId = fields.missionId;
  body = fields.body;
  title = fields.title;
  big = fields.big;
}

void ChapterGamePlayHint::Start() {
  TutorialChapter::Start();
  // The level is paused after the base Start and resumed before the base Finish, which keeps the
  // pause within the time the pop-up gate is held.
  SetLevelPause(true);
}

void ChapterGamePlayHint::Finish() {
  // Also runs when the chapter is skipped or aborted, so the level does not stay paused on those
  // paths.
  SetLevelPause(false);
  TutorialChapter::Finish();
}

ChapterBonusLevelHint::ChapterBonusLevelHint(const pugi::xml_node& record)
    : ChapterGamePlayHint("NotSerialized_ChapterGamePlayHint", record, kHintDelayMs) {
  // The three-argument base constructor sets no trigger, so this one is the only one. It asks for
  // an active fly-bonus mini-game in its running state in place of the normal game mode.
  trigger = [this] {
    const MiniGamesManager* miniGames = MiniGamesManager::Instance();
    const MiniGameBase* active = miniGames ? miniGames->GetActive() : nullptr;
    if (!kiv::IsKindOf<MiniGameFlyBonusLevel>(active) || active->state != MiniGameBase::kRunning) return false;
    return MgrTutorial::IsTopScreen(GS_GamePlay::kStateId) && CurrentMission() == missionId;
  };
}

ChapterGimmickHint::ChapterGimmickHint(const pugi::xml_node& record)
    : TutorialChapter(kiv::String("NotSerialized_ChapterGimmickHint"),
                      kiv::String("Save_NotSerialized_ChapterGimmickHint")) {
  ChapterGimmickHint::Load(record);
  // Gimmick hints wait for StartGimmickChapter with the record's id; missionId is loaded but not
  // tested here.
  trigger = [] { return false; };
}

void ChapterGimmickHint::Load(const pugi::xml_node& record) {
  // No delay: the hint is called for at a given moment of the level, and the pop-up should come at
  // once.
  const HintFields fields = ReadHint(*this, record, 0);
  missionId = fields.missionId;
  body = fields.body;
  title = fields.title;
  big = fields.big;
}

void ChapterGimmickHint::Start() {
  TutorialChapter::Start();
  SetLevelPause(true);
}

void ChapterGimmickHint::Finish() {
  // Unlike the game-play hints, this does not lift the pause itself; it queues a countdown screen
  // on layer 0, so play does not resume abruptly. The queued flag is set before the screen is
  // handed over.
  if (ScreenManager* screens = ScreenManager::Instance()) {
    auto countdown = std::make_shared<GS_Countdown>(true);
    countdown->lifeFlags |= ScreenBase::kQueued;
    screens->QueueScreen(countdown, 0);
  }
  TutorialChapter::Finish();
}

ChapterWinGame::ChapterWinGame(std::int32_t mission, kiv::String popUpScene)
    : TutorialChapter(kiv::SafeFormat("WinGame_mission%d", mission),
                      kiv::SafeFormat("Save_WinGame_mission%d", mission)),
      missionId(mission),
      scene(std::move(popUpScene)) {
  // Fires once the level select is on top, its opening transition is over and the success dialog
  // of the last mission has been seen. The mission number is part of the save key, so
  // "Save_WinGame_mission30" does not count as completion once the highest mission is 40.
  trigger = [this] {
    const ScreenManager* screens = ScreenManager::Instance();
    const StoryDialogMgr* dialogs = StoryDialogMgr::Instance();
    if (!screens || !dialogs || !MgrTutorial::IsTopScreen(GS_LevelSelect::kStateId)) return false;
    const GS_LevelSelect* select = GS_LevelSelect::Instance();
    if (!select || !select->Root() || select->Root()->GetState() != TransitionContainer::Shown) return false;
    const auto seen = dialogs->ShownDialogs().find(kiv::SafeFormat("mission_success_%d", missionId));
    // An absent entry means the dialog was never shown; find is used so that asking each frame
    // adds no entry.
    return seen != dialogs->ShownDialogs().end() && seen->second;
  };
  auto step = std::make_shared<StepWinPopup>(id, scene);
  step->showDelay = kHintDelayMs;
  AddStep(step);
}

std::shared_ptr<TutorialChapter> MakeDesignChapter(const pugi::xml_node& record) {
  const std::string_view type = record.attribute("type").as_string();
  // The type is matched without regard to case, so "gimmickhint" works too. A missing or unknown
  // type falls through to the game-play hint and raises no error.
  if (EqualIgnoringCase(type, "GimmickHint")) return std::make_shared<ChapterGimmickHint>(record);
  if (EqualIgnoringCase(type, "BonusLevel")) return std::make_shared<ChapterBonusLevelHint>(record);
  return std::make_shared<ChapterGamePlayHint>(record);
}
