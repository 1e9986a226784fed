/*
 * Judges an ended mission run, grants its rewards and shows the outcome over the paused level.
 * OnEnter does the lasting work in a fixed order: stars are stored before they are read back, and
 * the counted rows take their values before the run statistics are folded into the totals. Update
 * then drives the rows, the count sound and the answer to the restart question, which arrives
 * through the shared restartAnswer value. The player leaves through StartLoading or a confirmed
 * retry, and both are refused while a counted row is busy. OnExit lifts the pause and clears the
 * layer that OnEnter set up.
 */
#include "GameStates/GS_ResultScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Entities/GlobalParams.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/AppModeFlags.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/GameAudio.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/StartupScreens.h"
#include "GameStates/StoryDialogMgr.h"
#include "GameStates/WidgetFind.h"
#include "Goals/Goal.h"
#include "Goals/MgrGoals.h"
#include "Profile/AchievementNotifier.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Rewards/RewardPack.h"
#include "Rewards/RewardsManager.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextTable.h"

namespace {

constexpr std::int32_t kYes = 1;

void SetShown(Widget* widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

// A null parent gives null, so a lookup can follow a panel the scene lacks; SetShown accepts that
// null as well.
std::shared_ptr<Widget> Descendant(const WidgetContainer* parent, const char* name) {
  return parent ? parent->FindDescendant(kiv::String(name)) : nullptr;
}

// A statistic as a count: truncated, negative and NaN values 0, large ones the largest count.
std::uint32_t StatCount(const MgrStatistics* stats, std::int32_t kind) {
  const float v = stats ? stats->GetStat(kind) : 0.0f;
  // The negated comparison is deliberate: NaN compares false with everything, so a test for v <= 0
  // would let it through to the cast.
  if (!(v > 0.0f)) return 0;
  // As a float this bound rounds to 4294967296, so what passes below it is at most 4294967040 and
  // fits. Casting a larger float to the integer type would be undefined.
  if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::uint32_t SaturatingDouble(std::uint32_t v) {
  // Compares before doubling, because the product would wrap: 2147483647 gives 4294967294, while
  // 2147483648 already gives the largest value.
  return v > std::numeric_limits<std::uint32_t>::max() / 2 ? std::numeric_limits<std::uint32_t>::max() : 2 * v;
}

// The level result is 2 (a successful end) within float precision.
bool SuccessfulEnd(float r) {
  // The tolerance follows the larger operand: for r = 2 it is 2 * 1.1920929e-7, about 2.4e-7, so
  // 1.99999 fails. The 0 that OnEnter uses when there are no statistics fails too.
  const float scale = std::max({std::fabs(r), 2.0f, 1.0f});
  return std::fabs(r - 2.0f) <= scale * 1.1920929e-7f;
}

void PlaySound(const char* key) { GS_PopUp::PlaySound(GlobalSoundParams::SoundName(key)); }

TrackingMgr* Hub() { return AppTrackingManager::LiveHub(); }

}  // namespace

// Entry i names the sequence kept in sequences[i], and SkipIntro moves that whole array to its
// end. A name added here needs kSequenceCount raised with it.
const char* const GS_ResultScreen::kSequenceNames[kSequenceCount] = {"sc_bg",
                                                                     "sc_congratulations_bg",
                                                                     "sc_congratulations",
                                                                     "sc_congratulations_1",
                                                                     "sc_congratulations_2",
                                                                     "sc_congratulations_3",
                                                                     "sc_congratulations_1_1",
                                                                     "sc_congratulations_2_1",
                                                                     "sc_main",
                                                                     "seq_in_buttons",
                                                                     "seq_in_goals"};

GS_ResultScreen::GS_ResultScreen(bool introSkippedFlag) : GS_Menu(kStateId, 0), introSkipped(introSkippedFlag) {}

GS_ResultScreen::~GS_ResultScreen() {
  grindItems.clear();
  rewardItems.clear();
  titleLabel.reset();
  retryButton.reset();
  nextButton.reset();
  for (std::shared_ptr<SequenceContainer>& sequence : sequences) sequence.reset();
  goalRows.clear();
  rewards.clear();
}

// introSkipped lets the touch branch run once; later touches fall through and stay unhandled.
bool GS_ResultScreen::HandleEvent(EventRecord& event) {
  if (!introSkipped && event.type == kTouchEvent) {
    introSkipped = true;
    SkipIntro();
    return false;
  }
  if (event.type == kBackEvent) {
    // StartLoading may refuse because a row is busy or the screen is closing. The key is still
    // marked handled, so a refused press is swallowed here.
    StartLoading();
    event.handled = true;
    return true;
  }
  return false;
}

void GS_ResultScreen::OnEnter(std::int32_t) {
  MissionManager* missions = MissionManager::Instance();
  const std::int32_t mission = missions ? missions->GetCurrentMission() : 0;
  const LevelDefinition* level = missions ? missions->GetMissionDefinition(mission) : nullptr;
  // The current level's definition stands in when the mission has none. level can still be null
  // after this, which is why later uses test it.
  if (!level && missions) level = missions->GetCurrentLevelDefinition();
  const std::int32_t levelType = level ? level->levelType : LevelDefinition::kFinite;
  const GameModeNormalSP* mode = GameModeNormalSP::Instance();
  const bool finishLine = mode && mode->endReason == GameModeNormalSP::kFinishLine;
  // A run that stopped short of the finish line is not reported, unless the level is infinite or a
  // boss level. This call must stay ahead of GetMissionState below, which reads the stars that
  // decide success.
  if (missions && (levelType == LevelDefinition::kInfinite || levelType == LevelDefinition::kBoss || finishLine)) {
    const MgrGoals* goals = MgrGoals::Instance();
    missions->OnLevelFinished(goals ? goals->FinishedGoals() : std::vector<MissionManager::FinishedGoal>());
  }
  LoadScene(kiv::String(kScene));
  MgrStatistics* stats = MgrStatistics::Instance();
  const float result = stats ? stats->GetStat(MgrStatistics::kLevelEnd) : 0.0f;
  // The pause and the faded sound groups last until OnExit, which has to undo both.
  SetLevelPause(true);
  GameAudio::PauseGroups(kSoundFadeS);
  for (std::size_t i = 0; i < kSequenceCount; ++i)
    sequences[i] = FindAs<SequenceContainer>(scene_.get(), kSequenceNames[i]);

  const MissionState* state = missions ? missions->GetMissionState(mission) : nullptr;
  const std::uint64_t stars = state ? state->stars : 0;
  // Both conditions are needed: a level result of 2 without a star bit is a failure, and so are
  // stored stars with another result.
  success = SuccessfulEnd(result) && (stars & MissionManager::kAllStars) != 0;
  dialogKey = kiv::SafeFormat(success ? "mission_success_%d" : "mission_fail_%d", mission);
  if (StoryDialogMgr* dialogs = StoryDialogMgr::Instance()) dialogs->SelectDialog(dialogKey);

  const std::shared_ptr<WidgetContainer> title = FindAs<WidgetContainer>(scene_.get(), "mc_title");
  titleLabel = FindAs<LabelWidget>(title.get(), "txt_title");
  const std::shared_ptr<WidgetContainer> results = FindAs<WidgetContainer>(scene_.get(), "mc_results");
  // Rows are numbered from 0 without gaps. The first missing number ends the search, so mc_item_0,
  // mc_item_1 and mc_item_3 would give two rows.
  for (std::int32_t n = 0;; ++n) {
    auto row = FindAs<WidgetContainer>(results.get(), kiv::SafeFormat("mc_item_%d", n).CStr());
    if (!row) break;
    grindItems.push_back(std::make_unique<UResultScreenGrindItem>(row));
  }
  const std::shared_ptr<WidgetContainer> rewardsPanel = FindAs<WidgetContainer>(scene_.get(), "mc_rewards");
  // Position matters here: row 0 is filled with the rings earned and row 1 with the ring bonus.
  for (std::int32_t n = 0;; ++n) {
    auto row = FindAs<WidgetContainer>(rewardsPanel.get(), kiv::SafeFormat("mc_item_%d", n).CStr());
    if (!row) break;
    rewardItems.push_back(std::make_unique<UResultScreenRewardItem>(row));
  }
  const std::shared_ptr<WidgetContainer> goals = FindAs<WidgetContainer>(scene_.get(), "mc_goals");
  const std::shared_ptr<WidgetContainer> buttons = FindAs<WidgetContainer>(scene_.get(), "mc_buttons");
  retryButton = FindAs<ButtonContainer>(buttons.get(), "btn_retry");
  nextButton = FindAs<ButtonContainer>(buttons.get(), "btn_next");

  if (titleLabel) {
    const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
    const char* key = success ? "STR_MENU_RESULTS_SUCCESS" : "STR_MENU_RESULTS_FAILURE";
    titleLabel->SetText(texts ? texts->Table().Lookup(key) : kiv::TextTable::MissingText());
  }

  // The entries pair by index with grindItems and highlighted: 0 rings, 1 enemies, 2 distance.
  // Reordering them also means changing the switch in FillStarRows.
  struct RowFill {
    std::int32_t kind;
    bool doubleRate;
    const char* format;
  };
  static constexpr RowFill kRows[3] = {{MgrStatistics::kRingsCollected, false, "STR_FORMAT_STRING_GENERIC"},
                                       {MgrStatistics::kEnemies, true, "STR_FORMAT_COUNTER_GENERIC"},
                                       {MgrStatistics::kDistance, false, "STR_FORMAT_COUNTER_METERS"}};
  for (std::size_t i = 0; i < grindItems.size() && i < 3; ++i) {
    UResultScreenGrindItem& item = *grindItems[i];
    item.value = StatCount(stats, kRows[i].kind);
    // Enemies get twice their value as rate, so 25 of them give value 25 and rate 50. The other
    // two rows use the value itself.
    item.rate = kRows[i].doubleRate ? SaturatingDouble(item.value) : item.value;
    item.formatKey = kiv::String(kRows[i].format);
    // Each row begins in its plain look, as the star goals are not read yet; the loop after
    // FillStarRows swaps the labels where needed.
    if (item.root) {
      SetShown(item.selectedBackground.get(), false);
      SetShown(item.selectedValueLabel.get(), false);
      SetShown(item.valueLabel.get(), true);
    }
  }
  // Starting waits until value, rate and formatKey are set. Rows past the third are started too,
  // though nothing here fills them.
  for (const auto& item : grindItems) item->Start();

  rewards.clear();
  if (RewardsManager* packs = RewardsManager::Instance()) {
    for (const std::unique_ptr<RewardPack>& pack : packs->Packs()) {
      // Names are compared without regard to case, and the first match ends the search, so a
      // second pack of the same name is not rolled. Without a level no pack matches and rewards
      // stays empty.
      if (!pack || !level || !kiv::TextEqualsNoCase(pack->name.CStr(), level->rewardPack.CStr())) continue;
      // Each reward keeps its row: two soft-currency rewards stay two.
      RewardLogic::RollAll(pack->logics, rewards, false);
      break;
    }
  }
  // The rewards are given on entry, and neither button grants anything later. Running this twice
  // for one run would pay twice.
  RewardData::Grant(rewards);
  if (stats) stats->FoldRunIntoTotals();
  // Follows the fold, so the totals already include this run when the achievements are checked.
  if (AchievementNotifier* achievements = AchievementNotifier::Instance()) achievements->CheckNewlyCompleted();

  std::uint32_t earned = 0;
  bool hasSoft = false;
  for (const RewardData& reward : rewards) {
    if (reward.type != RewardData::kSoftCurrencyKind) continue;
    // The first soft-currency reward supplies the amount shown. A negative amount becomes 0, since
    // the cast would turn it into a huge count.
    earned = reward.amount > 0 ? static_cast<std::uint32_t>(reward.amount) : 0;
    hasSoft = true;
    break;
  }
  std::uint32_t bonus = 0;
  if (InventoryMgr* inventory = InventoryMgr::Instance()) {
    const std::int32_t amount = inventory->GetRunInfo().bonusLevelRings.amount;
    bonus = amount > 0 ? static_cast<std::uint32_t>(amount) : 0;
  }
  if (!rewardItems.empty()) {
    UResultScreenRewardItem& rings = *rewardItems[0];
    // Zero is the default that stays when the pack gave no soft currency.
    rings.SetRingValue(0, false);
    rings.rate = 0;
    if (hasSoft) {
      // The bonus is shown in a row of its own; a bonus above the reward leaves 0 here.
      const std::uint32_t ownRings = earned > bonus ? earned - bonus : 0;
      // With 120 earned and a bonus of 50 this row shows 70 and the bonus row 50. earned itself
      // stays 120 for the tracking signal and the log.
      rings.SetRingValue(ownRings, false);
      rings.rate = ownRings;
    }
    rings.Start();
  }
  FillRingRows(rewardsPanel.get(), bonus);

  bool highlighted[3] = {false, false, false};
  // Besides filling highlighted, this sets starsCount, which the tracking signal and the log below
  // depend on.
  FillStarRows(goals.get(), stars, highlighted);
  for (std::size_t i = 0; i < grindItems.size() && i < 3; ++i) {
    UResultScreenGrindItem& item = *grindItems[i];
    // Shows the selected background and swaps the plain value label for the selected one, so a
    // single value label is visible.
    if (!highlighted[i] || !item.root) continue;
    SetShown(item.selectedBackground.get(), true);
    SetShown(item.selectedValueLabel.get(), true);
    SetShown(item.valueLabel.get(), false);
  }

  MusicChannel* music = MusicChannel::Instance();
  const kiv::String successTrack = GlobalSoundParams::SoundName("resultScreen");
  if (success) {
    if (music && !successTrack.IsEmpty()) music->Play(successTrack, 0.0f);
    if (ProfileManager* profiles = ProfileManager::Instance()) {
      if (PlayerProfile* profile = profiles->GetProfile()) {
        ++profile->rateGame.runsSincePrompt;
        // The mark only moves up, so replaying mission 3 after mission 8 leaves it at 8. The sign
        // is tested first because a negative mission cast to unsigned would look very large.
        if (mission > 0 && static_cast<std::uint32_t>(mission) > profile->rateGame.missionMark)
          profile->rateGame.missionMark = static_cast<std::uint32_t>(mission);
      }
    }
  } else if (music) {
    const kiv::String current = music->GetCurrentTrack();
    const kiv::String failureTrack = GlobalSoundParams::SoundName("tryAgainScreen");
    // A result track that is already playing is left running, even though this run failed.
    if (!kiv::TextEqualsNoCase(current.CStr(), successTrack.CStr()) && !failureTrack.IsEmpty())
      music->Play(failureTrack, 0.0f);
  }
  if (TrackingMgr* hub = Hub()) {
    // The signal takes a signed value, so an amount above INT32_MAX is capped rather than turned
    // negative.
    hub->sigMissionResult.Emit(success, static_cast<std::int32_t>(std::min<std::uint32_t>(earned, INT32_MAX)),
                               starsCount);
    hub->sigScreenEnter.Emit(kTrackingScreen);
  }
  // Serves a screen constructed with the intro already skipped. It has to wait until here, because
  // it works on the sequences and rows that were found and started above.
  if (introSkipped) SkipIntro();
  if (SoundMgr* sounds = SoundMgr::Instance()) {
    // Names that resolve to nothing are left out, and an empty list makes no request.
    std::vector<kiv::String> preload;
    for (const char* key : {"ui_countLoop", "ui_countFinish"})
      if (const kiv::String name = GlobalSoundParams::SoundName(key); !name.IsEmpty()) preload.push_back(name);
    if (!preload.empty()) sounds->PreloadSounds(preload, kPreloadPriority);
  }
  if (LayerManager* layers = Layers()) {
    layers->SetLayerContent(kLayer, root_);
    layers->ShowLayer(kLayer, true, false);
  }
  KIV_LOG(kiv::kLogInfo, "[GS_ResultScreen] mission %d: %s, %d stars, %u soft currency earned", mission,
          success ? "success" : "failure", starsCount, earned);
}

void GS_ResultScreen::FillRingRows(const WidgetContainer* rewardsPanel, std::uint32_t bonus) {
  // The bonus has a place only if the scene supplies a second reward row.
  if (rewardItems.size() < 2) return;
  UResultScreenRewardItem& bonusRow = *rewardItems[1];
  if (bonus != 0) {
    bonusRow.SetRingValue(bonus, true);
    bonusRow.rate = bonus;
    SetShown(bonusRow.root.get(), true);
    bonusRow.Start();
  } else {
    // A bonus of 0 hides the row together with its heading and never starts it. Update ignores
    // hidden rows, so this one cannot keep the count sound from ending.
    SetShown(bonusRow.root.get(), false);
    SetShown(FindAs<WidgetContainer>(rewardsPanel, "mc_title_1").get(), false);
  }
}

void GS_ResultScreen::FillStarRows(const WidgetContainer* goals, std::uint64_t stars, bool (&highlighted)[3]) {
  MissionManager* missions = MissionManager::Instance();
  const std::int32_t mission = missions ? missions->GetCurrentMission() : 0;
  const LevelDefinition* level = missions ? missions->GetMissionDefinition(mission) : nullptr;
  if (!level && missions) level = missions->GetCurrentLevelDefinition();
  SetShown(FindAs<WidgetContainer>(goals, "mc_objectives_2").get(), false);
  const std::shared_ptr<WidgetContainer> objectives = FindAs<WidgetContainer>(goals, "mc_objectives_3");
  SetShown(objectives.get(), true);
  // Count and rows are rebuilt from nothing, so filling again does not add to earlier results.
  starsCount = 0;
  goalRows.clear();
  for (std::int32_t i = 0; i < 3; ++i) {
    const auto container = FindAs<WidgetContainer>(objectives.get(), kiv::SafeFormat("mc_item_%d", i).CStr());
    if (!container) continue;
    // Bit i belongs to row i: stars = 5 is binary 101, so rows 0 and 2 are earned, row 1 stays
    // locked and starsCount becomes 2.
    const bool earned = (stars >> i & 1u) != 0;
    if (earned) ++starsCount;
    MissionGoalRow row;
    row.Bind(container, i + 1);
    // A level may define fewer than three star goals. This bound keeps the index inside the
    // defined ones, and a null level has none.
    const bool hasGoal = level && static_cast<std::uint32_t>(i) < level->starGoalCount;
    if (hasGoal) row.SetGoal(level->starGoals[i]);
    if (row.item) {
      SetShown(row.completedMark.get(), earned);
      SetShown(row.indexBox.get(), false);
      goalRows.push_back(row);
    }
    // A star goal highlights the counted row it is about.
    if (hasGoal) {
      // The highlight depends on the goal's type, not on whether its star was earned. Two goals of
      // one kind mark the same row.
      switch (level->starGoals[i].type) {
        case kGoalCollect:
        case kGoalCollectAll:
          highlighted[0] = true;
          break;
        case kGoalDefeat:
          highlighted[1] = true;
          break;
        case kGoalDistance:
          highlighted[2] = true;
          break;
        default:
          break;
      }
    }
    // The two star pictures are always set to opposite states, so one replaces the other.
    SetShown(Descendant(container.get(), "mc_star").get(), earned);
    SetShown(Descendant(container.get(), "mc_star_locked").get(), !earned);
  }
}

// Looks at the counted rows alone; reward rows that are still counting do not hold the buttons
// back.
bool GS_ResultScreen::RowsBusy() const {
  for (const auto& item : grindItems)
    if (item->state != UResultScreenGrindItem::kIdle && item->state != UResultScreenGrindItem::kDone) return true;
  return false;
}

void GS_ResultScreen::Update(std::uint32_t ms) {
  for (const auto& item : grindItems) item->Update(ms);
  // Starts true and is cleared by a visible reward row that is not done. Hidden or off-screen rows
  // are skipped, as waiting for them could keep the sound looping.
  bool allFinished = true;
  for (const auto& item : rewardItems) {
    item->Update(ms);
    const bool shown = item->root && item->root->IsOnScreen() && item->root->IsVisible();
    if (item->state != UResultScreenGrindItem::kDone && shown) allFinished = false;
  }
  for (const auto& item : rewardItems) {
    // A row counting to 0 makes no sound. The first row that qualifies is enough, since all reward
    // rows share one looping sound.
    if (item->state != UResultScreenGrindItem::kCounting || item->value == 0) continue;
    if (!countSoundPlaying) {
      // Set even if no sound can be played, so the start is tried once rather than on each update.
      countSoundPlaying = true;
      SoundMgr* sounds = SoundMgr::Instance();
      const kiv::String name = GlobalSoundParams::SoundName("ui_countLoop");
      if (sounds && !name.IsEmpty()) countSound = GameSound::Play(*sounds, name, nullptr, 0.0f);
    }
    break;
  }
  if (allFinished && countSoundPlaying) StopCountSound();
  // The initial -1 also passes this test, so the first update connects the buttons. An answer of 2
  // does the same and nothing more, which brings back the buttons OnRetry had disconnected.
  if (*restartAnswer != 0) {
    BindButtons();
    if (*restartAnswer == kYes) {
      // The run info is cleared before the restart is requested, so the ring bonus of this run
      // does not carry over.
      if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->GetRunInfo().Reset();
      if (TrackingMgr* hub = Hub()) hub->sigMissionRestart.Emit();
      InLevelHooks::Get().RequestRestart();
      RequestClose();
    }
    *restartAnswer = 0;
  }
}

void GS_ResultScreen::StopCountSound() {
  // Update and OnExit both call this; the flag makes the stop and the finishing sound happen once
  // per loop.
  if (!countSoundPlaying) return;
  countSoundPlaying = false;
  pell::PellEngine* engine = pell::GetPellEngine();
  // The emitter may no longer exist, so the handle is checked before use and then replaced with an
  // empty one.
  if (engine && engine->IsValid(countSound)) engine->Stop(countSound, 0.0f);
  countSound = pell::EmitterHandle();
  PlaySound("ui_countFinish");
}

void GS_ResultScreen::BindButtons() {
  // Old connections go first; otherwise each further call would make one click run its handler
  // again.
  connections.DisconnectAll();
  ConnectClick(retryButton, [this] { OnRetry(); });
  ConnectClick(nextButton, [this] { StartLoading(); });
}

void GS_ResultScreen::OnRetry() {
  if (RowsBusy() || CloseRequested()) return;
  PlaySound("ui_select");
  const PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(kiv::String(PopUpConfirmationDesc::kScene),
                                                                       kiv::String("$STR_RESTART_GAME_TITLE"),
                                                                       kiv::String("$STR_RESTART_GAME_BODY"), true);
  // The pop-up shares ownership of restartAnswer, so the value stays alive as long as either side
  // holds it. Update picks the answer up from there.
  auto popUp = std::make_shared<GS_PopUpConfirmation>(desc, restartAnswer, kRestartPopUpKind);
  // The buttons stop reacting until the answer has been applied.
  connections.DisconnectAll();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp, kConfirmationPriority, kPopUpLayer);
}

void GS_ResultScreen::StartLoading() {
  if (RowsBusy() || CloseRequested()) return;
  PlaySound("ui_select");
  // Summed in 64 bits so that several large rewards cannot overflow; the sum is capped at
  // INT32_MAX when it is handed on.
  std::int64_t earned = 0;
  for (const RewardData& reward : rewards)
    if (reward.type == RewardData::kSoftCurrencyKind && reward.amount > 0) earned += reward.amount;
  // The run info is reset before saving, while earned was already taken from rewards and is not
  // affected.
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->GetRunInfo().Reset();
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
  KIV_LOG(kiv::kLogInfo, "[GS_ResultScreen] next: the menu loads for the level select");
  GS_TopBar::Services().StartLoad(kMenuScene, GS_Loading::kLevelSelect,
                                  static_cast<std::int32_t>(std::min<std::int64_t>(earned, INT32_MAX)));
  // The load takes every screen of layer 0 away; this one asks at once, so it leaves only once.
  RequestClose();
}

bool GS_ResultScreen::PressMainButton() {
  // Repeats StartLoading's own test because that method returns nothing, and the caller has to
  // learn whether the press did anything.
  if (RowsBusy() || CloseRequested()) return false;
  StartLoading();
  return true;
}

void GS_ResultScreen::SkipIntro() {
  // A reversed sequence plays towards 0, so its end is 0 rather than its duration.
  for (const std::shared_ptr<SequenceContainer>& sequence : sequences)
    if (sequence) sequence->SetElapsed(sequence->IsReversed() ? 0 : sequence->GetDuration());
  for (const auto& item : grindItems) item->FinishEntry();
  for (const auto& item : rewardItems) item->FinishEntry();
}

void GS_ResultScreen::Show() {
  // The scene plays forwards if the screen is still marked queued and backwards otherwise. Hide
  // reverses it when a close was requested.
  if (root_) root_->SetReversed((lifeFlags & kQueued) == 0);
  ReportAppModeFlag(AppModeFlag::kMenu, true);
  if (LayerManager* layers = Layers()) {
    layers->SetLayerContent(kLayer, root_);
    layers->ShowLayer(kLayer, true, false);
  }
  GameBridge::SetAllowRotation(true, true);
  if (TrackingMgr* hub = Hub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

void GS_ResultScreen::Hide() {
  if (root_) root_->SetReversed((lifeFlags & kCloseRequested) != 0);
  ReportAppModeFlag(AppModeFlag::kMenu, false);
  // The layer is hidden but keeps its content; OnExit is what empties it.
  if (LayerManager* layers = Layers()) layers->ShowLayer(kLayer, false, false);
}

void GS_ResultScreen::OnExit() {
  SetLevelPause(false);
  GameAudio::ResumeGroups(kSoundFadeS);
  if (MusicChannel* music = MusicChannel::Instance()) music->StopAll(kMusicFadeS);
  // Leaving in mid-count must end the loop here, because Update will not run again to do it.
  StopCountSound();
  if (LayerManager* layers = Layers()) {
    layers->SetLayerContent(kLayer, nullptr);
    layers->ShowLayer(kLayer, false, false);
  }
  if (TrackingMgr* hub = Hub()) hub->sigScreenLeave.Emit(kTrackingScreen);
}
