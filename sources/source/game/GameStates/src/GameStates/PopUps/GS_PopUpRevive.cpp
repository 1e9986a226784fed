/*
 * Takes hold of a run when the offer enters, settles the run by the answer, and lets go when the
 * pop-up leaves. The offer's kind steers each step: it sets ringsMissing, which picks the buttons
 * and decides whether a hint is looked for, and it selects what a revive restores. OnEnter must
 * run before the other steps, since it sets the flags and builds the panel that OnActivate and
 * OnExit rely on. The HUD's objectives panel is on loan, tracked by objectives_, objectivesParent
 * and objectivesMoved, and OnExit returns it only while objectivesMoved is still set.
 */
#include "GameStates/PopUps/GS_PopUpRevive.h"

#include <string>
#include <utility>
#include <vector>

#include "Cameras/CameraManager.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/GlobalParams.h"
#include "GUI/HUD/GameModeGUIBase.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GameAudio.h"
#include "GameStates/InLevelHooks.h"
#include "GameStates/WidgetFind.h"
#include "Goals/MgrGoals.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "core/Log.h"

namespace {

constexpr std::int32_t kStatCollected = 2, kStatCollectAllHave = 3, kStatCollectAllTotal = 4, kStatDistance = 11,
                       kStatTime = 13, kStatDefeated = 14, kStatPerfectRunA = 16, kStatPerfectRunB = 17;
// Goal types.
constexpr std::int32_t kCollect = 0, kPerfectRun = 1, kPerfectBoss = 2, kDistance = 3, kDefeat = 5, kCollectAll = 7,
                       kBossDefeated = 8;
// Wildcards in a star goal: 4 accepts any character type or team, 10 accepts any character id.
constexpr std::int32_t kAny = 4, kAnyCharacter = 10;

// Kind 2 passes both tests, so OnAccept runs both of its branches for it. Kinds 3 and 4 pass
// neither, which is how OnAccept refuses them.
bool TimeMode(std::int32_t mode) { return mode == 1 || mode == 2; }
bool DeathMode(std::int32_t mode) { return mode == 0 || mode == 2; }

// Without a statistics manager every statistic reads 0, so goals show no progress.
float Stat(std::int32_t kind) {
  const MgrStatistics* stats = MgrStatistics::Instance();
  return stats ? stats->GetStat(kind) : 0.0f;
}

// Without a localisation manager the key itself serves as the text.
kiv::String Localized(const char* key) {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  return texts ? texts->Table().Lookup(key) : kiv::String(key);
}

kiv::String FormatInt(std::int32_t value) {
  kiv::String text;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    texts->Formats().QuantityFormat().FormatInt(text, value);
  else
    text = kiv::SafeFormat("%d", value);
  return text;
}

// The goal's name in the hint keys; CollectAll speaks as Collect.
const char* GoalName(std::int32_t type) {
  // Types 2 and 8, the boss goals, fall to the empty name; ShowObjectiveHint gives them a text of
  // their own and never asks for their name.
  switch (type) {
    case kCollect:
    case kCollectAll:
      return "Collect";
    case kPerfectRun:
      return "PerfectRun";
    case kDistance:
      return "Distance";
    case 4:
      return "FinishLine";
    case kDefeat:
      return "Defeat";
    case 6:
      return "BonusLevelTriggered";
    default:
      return "";
  }
}

// The goal's progress: what is done and what is asked.
void GoalProgress(const StarGoal& goal, float& current, float& target) {
  // Types without a case below keep 0 done out of goal.n, so they count as not begun.
  current = 0.0f;
  target = static_cast<float>(goal.n);
  switch (goal.type) {
    case kCollect:
      current = Stat(kStatCollected);
      break;
    case kPerfectRun:
    case kDistance:
      current = Stat(kStatDistance);
      break;
    case kPerfectBoss:
    case kBossDefeated: {
      std::uint32_t full = 0, left = 0;
      GameLevel* level = GameLevel::Current();
      // Progress is the damage done: a boss with 5 health and 2 left gives 3 of 5. When no boss
      // health can be read, 0 of goal.n stands.
      if (level && level->Mode().BossHealth(full, left)) {
        current = static_cast<float>(full - left);
        target = static_cast<float>(full);
      }
      break;
    }
    case kDefeat:
      current = Stat(kStatDefeated);
      break;
    case kCollectAll:
      // Here the target comes from the statistics instead of goal.n, and it can be 0, so the
      // caller must guard its division.
      current = Stat(kStatCollectAllHave);
      target = Stat(kStatCollectAllTotal);
      break;
    default:
      break;
  }
}

// Whether the running character meets the goal's runner requirement.
bool RunnerMatches(const StarGoal& goal) {
  const CharactersManager* roster = CharactersManager::Instance();
  const std::int32_t id = roster ? roster->GetCurrentCharacterId() : 0;
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(id) : nullptr;
  // An unknown character gets type and team -1: a goal that asks for type 2 then fails, while the
  // wildcard 4 still passes.
  const std::int32_t type = info ? info->type : -1, team = info ? info->team : -1;
  return (goal.characterType == kAny || goal.characterType == type) && (goal.team == kAny || goal.team == team) &&
         (goal.characterId == kAnyCharacter || goal.characterId == id);
}

}  // namespace

// The base is initialised before offer_, so title, body and price are read while the offer is
// still whole; only then is it moved into the member. The price becomes the accept button's label.
GS_PopUpRevive::GS_PopUpRevive(ReviveOffer offer)
    : GS_PopUpConfirmation(PopUpConfirmationDesc::InitExtended(
                               kiv::String(kScene), kiv::String(offer.title.c_str()), kiv::String(offer.body.c_str()),
                               kiv::SafeFormat("%d", offer.price), kiv::String(kRingImage), false),
                           nullptr, kPopUpKind),
      offer_(std::move(offer)) {
  closeOnBackgroundTap = false;
}

// Asks the offer's kind and not ringsMissing, because OnEnter sets that flag only after the base
// entry has run.
std::int32_t GS_PopUpRevive::TrackingScreen() const {
  return offer_.kind == 3 || offer_.kind == 4 ? kTrackingScreenRingsShort : kTrackingScreenOffer;
}

void GS_PopUpRevive::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpRevive] the revive offer shows");
  GS_PopUpConfirmation::OnEnter(covered);
  GameLevel* level = GameLevel::Current();
  if (CameraManager* cameras = level ? level->GetCameraManager() : nullptr) cameras->SetGameplayFreeze(true);
  objectivesMoved = false;
  // Must be set before BuildRevivePanel, which chooses the buttons, the balance label and the hint
  // by it.
  ringsMissing = offer_.kind == 3 || offer_.kind == 4;
  // Without a scene only the panel is skipped; the pause and the change of music still happen.
  if (scene_) BuildRevivePanel();
  SetLevelPause(true);
  GameAudio::PauseGroups(kFadeS);
  if (MusicChannel* music = MusicChannel::Instance()) {
    music->StopAll(kFadeS);
    music->Play(GlobalSoundParams::SoundName("respawnPopup"), 0.0f);
  }
}

void GS_PopUpRevive::BuildRevivePanel() {
  const CurrencyManager* currencies = CurrencyManager::Instance();
  const auto balance =
      static_cast<std::int32_t>(currencies ? currencies->GetAmount(CurrencyManager::kSoftCurrency) : 0);
  const kiv::String balanceText = FormatInt(balance);
  const WidgetContainer* scene = scene_.get();
  if (const auto values = FindAs<LabelWidget>(scene, "ring_values")) {
    values->SetText(balanceText);
    values->SetVisible(!ringsMissing);
  }
  if (const auto red = FindAs<SequenceContainer>(scene, "red_container")) {
    red->SetVisible(ringsMissing);
    if (ringsMissing) {
      red->Stop();
      red->Play();
      if (const auto redValues = FindAs<LabelWidget>(red.get(), "ring_values_red")) redValues->SetText(balanceText);
    }
  }
  // These two buttons and the OK button below are mirror images: with rings enough the pair is
  // live and OK is hidden, otherwise the reverse. A button missing from the scene is passed over.
  for (ButtonContainer* button : {acceptButton_.get(), FindAs<ButtonContainer>(scene, "btn_close").get()}) {
    if (!button) continue;
    button->SetEnabled(!ringsMissing);
    button->SetVisible(!ringsMissing);
  }
  okButton = FindAs<ButtonContainer>(scene, "btn_OK");
  if (okButton) {
    okButton->SetEnabled(ringsMissing);
    okButton->SetVisible(ringsMissing);
  }
  const auto sc = FindAs<WidgetContainer>(scene, "sc");
  const std::shared_ptr<Widget> textArea = sc ? sc->FindDescendant(kiv::String("TextArea")) : nullptr;
  if (sc && textArea) {
    // The text area comes out of the layout first, so nothing of it stays when there is no hint.
    // ShowObjectiveHint adds it again after the objectives panel, which puts it behind the panel
    // in the child order; the shared pointer keeps it alive in between.
    if (WidgetContainer* holder = textArea->GetParentPointer()) holder->RemoveChild(textArea);
    if (!ringsMissing) ShowObjectiveHint(*sc, textArea);
  }
}

// Borrows the panel from the HUD. Returns false, with nothing moved, when there is no HUD or no
// panel; the callers then show the hint text alone.
bool GS_PopUpRevive::MoveObjectivesInto(WidgetContainer& sc) {
  const GameModeGUIBase* hud = GameModeGUIBase::Instance();
  objectives_ = hud && hud->GetRoot() ? hud->GetRoot()->FindDescendant(kiv::String("mc_objectives")) : nullptr;
  if (!objectives_) return false;
  // The parent must be noted before the removal, as OnExit needs it to put the panel back.
  // objectives_ holds the widget while it has no parent.
  objectivesParent = objectives_->GetParent();
  if (objectivesParent) objectivesParent->RemoveChild(objectives_);
  sc.AddChild(objectives_);
  objectivesMoved = true;
  return true;
}

// Compares the stars held before the run with those it would have now, then picks one of two hints
// or none. Each early return leaves the text area out of the scene and hintText_ untouched.
void GS_PopUpRevive::ShowObjectiveHint(WidgetContainer& sc, const std::shared_ptr<Widget>& textArea) {
  const MissionManager* missions = MissionManager::Instance();
  if (!missions) return;
  const std::int32_t n = missions->GetCurrentMission();
  const MissionState* state = missions->GetMissionState(n);
  const LevelDefinition* level = missions->GetMissionDefinition(n);
  if (!level) return;
  const std::uint64_t before = state ? state->stars : 0;
  const MgrGoals* goals = MgrGoals::Instance();
  const std::uint64_t now =
      missions->GetStarsWithCurrentRun(n, goals ? goals->FinishedGoals() : std::vector<MissionManager::FinishedGoal>());
  // Bits 0 to 2 are the three stars; with all of them held before the run there is nothing left to
  // hint at.
  if ((before & 7u) == 7u) return;
  auto* area = kiv::Cast<TextAreaWidget>(textArea.get());
  // Example: before is binary 001 and now is 011, so this run has earned the second star and only
  // needs to be finished to keep it.
  if (level->levelType < LevelDefinition::kInfinite && now != before) {
    MoveObjectivesInto(sc);
    sc.AddChild(textArea);
    hintText_ = kiv::String("$STR_REVIVE_POP_UP_YOU_SHOULD_FINISH_LEVEL");
    if (area) area->SetText(hintText_);
    return;
  }
  // The loop below reads exactly three goals, so a level with another count gets no hint.
  if (level->levelType >= LevelDefinition::kTutorial || level->starGoalCount != 3) return;
  const StarGoal* chosen = nullptr;
  float chosenFraction = 0.0f, chosenRemaining = 0.0f;
  for (std::uint32_t i = 0; i < 3; ++i) {
    const StarGoal& goal = level->starGoals[i];
    // Bit i of now marks goal i as met: with now at binary 010 the second goal is skipped. Goals
    // the running character can't fulfil are skipped as well.
    if ((now >> i & 1u) != 0 || !RunnerMatches(goal)) continue;
    // Once either statistic is non-zero a perfect goal is out of reach for this run, however far
    // it has come.
    if ((goal.type == kPerfectRun || goal.type == kPerfectBoss) &&
        (Stat(kStatPerfectRunA) != 0.0f || Stat(kStatPerfectRunB) != 0.0f))
      continue;
    float current = 0.0f, target = 0.0f;
    GoalProgress(goal, current, target);
    // Goals of different units compare by fraction: 30 of 40 (0.75) beats 450 of 1000 (0.45) and
    // leaves 10 to go. A zero target counts as 0 and avoids the division; the test for no choice
    // yet still lets a goal at 0 be picked.
    const float fraction = target == 0.0f ? 0.0f : current / target;
    if (!chosen || fraction > chosenFraction) {
      chosen = &goal;
      chosenFraction = fraction;
      chosenRemaining = target - current;
    }
  }
  if (!chosen) return;
  MoveObjectivesInto(sc);
  // The cast drops the fraction, so 149.7 left is shown as 149.
  const auto remaining = static_cast<std::int32_t>(chosenRemaining);
  if (chosen->type == kPerfectBoss || chosen->type == kBossDefeated) {
    // The boss text takes the count as an integer, unlike the goal texts below, which take an
    // already formatted string; translations must keep to that.
    hintText_ = kiv::SafeFormat(Localized("STR_REVIVE_POP_UP_HIT_BOSS_COUNT").CStr(), remaining);
  } else {
    // The goal name is upper-cased into the key: PerfectRun gives
    // STR_REVIVE_POP_UP_GOAL_PERFECTRUN. That text receives the number, and the result is then set
    // into the surrounding sentence.
    const kiv::String key = kiv::SafeFormat("STR_REVIVE_POP_UP_GOAL_%s", GoalName(chosen->type)).ToUpper();
    const kiv::String goalText = kiv::SafeFormat(Localized(key.CStr()).CStr(), FormatInt(remaining).CStr());
    hintText_ = kiv::SafeFormat(Localized("STR_REVIVE_POP_UP_ONLY_LEFT_TO_NEXT").CStr(), goalText.CStr());
  }
  sc.AddChild(textArea);
  if (area) area->SetText(hintText_);
}

void GS_PopUpRevive::OnActivate(std::int32_t uncovered) {
  GS_PopUpConfirmation::OnActivate(uncovered);
  // The only way on when the rings are short (a phone has no key for it).
  if (ringsMissing) ConnectClick(okButton, [this] { OnDecline(); });
}

void GS_PopUpRevive::OnAccept() {
  const std::int32_t mode = offer_.kind;
  if (Closed() || (!TimeMode(mode) && !DeathMode(mode))) return;
  CurrencyManager* currencies = CurrencyManager::Instance();
  // Any result but 0 means that nothing was bought: the method returns before the base accept, so
  // the offer stays open and the run stays held. The purchase signal and everything after it
  // depend on this payment.
  if (!currencies || currencies->Spend(CurrencyManager::kSoftCurrency, offer_.price, kSpendReason, false) != 0) return;
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigReviveBought.Emit(mode, offer_.price);
  PlaySound(GlobalSoundParams::SoundName("ui_buy"));
  GS_PopUpConfirmation::OnAccept();
  GameModeNormalSP* run = GameModeNormalSP::Instance();
  if (run) run->ResumeAfterRevive();
  if (TimeMode(mode)) {
    if (MgrStatistics* stats = MgrStatistics::Instance()) {
      stats->ResetStat(kStatTime);
      stats->AddStat(kStatTime, 0.0f);
    }
    // The time is restored before the state goes back to running.
    if (run) {
      run->RestoreTimeAfterRevive();
      run->state = GameModeNormalSP::kRunning;
    }
  }
  if (DeathMode(mode)) {
    MgrCharacterMain* characters = MgrCharacterMain::Instance();
    if (characters && characters->character && characters->character->abilities)
      characters->character->abilities->RequestAbility(AbilityEvent::ReviveFlight);
  }
}

void GS_PopUpRevive::OnDecline() {
  // The OK button, the back key and the main-button key can all lead here; the check keeps a
  // second press from handing the same run's end to the game mode twice.
  if (Closed()) return;
  GS_PopUpConfirmation::OnDecline();
  if (GameLevel* level = GameLevel::Current()) level->Mode().DeclineRevive(offer_.kind);
  // The objectives panel stays with the pop-up.
  objectivesMoved = false;
}

// Returns true when the key was used, false once the pop-up is closed.
bool GS_PopUpRevive::PressMainButton() {
  if (Closed()) return false;
  OnDecline();
  return true;
}

void GS_PopUpRevive::OnExit() {
  GS_PopUpConfirmation::OnExit();
  SetLevelPause(false);
  // The revive music fades out before the run's own track starts. Without a gameplay screen no
  // track follows; the sound groups come back in every case.
  if (MusicChannel* music = MusicChannel::Instance()) {
    music->StopAll(kFadeS);
    GameAudio::ResumeGroups(kFadeS);
    if (const GS_GamePlay* gameplay = GS_GamePlay::Instance()) music->Play(gameplay->musicTrack, 0.0f);
  } else {
    GameAudio::ResumeGroups(kFadeS);
  }
  // Reached with the flag set after an accepted offer, since OnDecline clears it. The panel leaves
  // its present holder before it joins its old parent again.
  if (objectivesMoved && objectives_ && objectivesParent) {
    if (WidgetContainer* holder = objectives_->GetParentPointer()) holder->RemoveChild(objectives_);
    objectivesParent->AddChild(objectives_);
  }
  objectivesMoved = false;
}
