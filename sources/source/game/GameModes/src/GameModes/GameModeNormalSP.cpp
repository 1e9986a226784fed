/*
 * Runs one single-player run from start to finish. Start clears the statistics and sets the clock;
 * Update advances the clock each frame and then checks the end conditions, most of which lead to
 * EndRun. EndRun records the result and starts a fade, a revive flight or the result screen. When
 * a fade was started, later Updates wait until it is opaque and then choose what follows, once.
 * The members state, endReason and endFadePending carry the run through these stages, while the
 * freeze tokens only stop the clock.
 */
#include "GameModes/GameModeNormalSP.h"

#include <cmath>
#include <strings.h>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Cameras/CameraManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "GameModes/PopUpGate.h"
#include "Goals/MgrGoals.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"

namespace {

GameModeNormalSP* g_instance = nullptr;

// Run statistics the game mode writes and reads.
constexpr std::int32_t kStatTime = 13;
constexpr std::int32_t kStatBonusLevels = 15;
constexpr std::int32_t kStatRunResult = 18;
constexpr std::int32_t kStatFinishLine = 19;
constexpr float kEpsilon = 1.1920929e-07f;  // 2^-23
constexpr std::int32_t kPopUpLayer = 2;
constexpr std::int32_t kSoundPreloadMode = 2;

void SetStat(MgrStatistics* stats, std::int32_t kind, float value) {
  if (!stats) return;
  // Resetting first makes this a plain write: a second call replaces the value where AddStat alone
  // would add to it.
  stats->ResetStat(kind);
  stats->AddStat(kind, value);
}

std::uint32_t BonusLevelsTriggered() {
  const MgrStatistics* stats = MgrStatistics::Instance();
  const float value = stats ? stats->GetStat(kStatBonusLevels) : 0.0f;
  // The test keeps a negative or NaN value away from the cast to unsigned, which would be
  // undefined.
  return value > 0.0f ? static_cast<std::uint32_t>(value) : 0u;
}

// The fly bonus level's music is loaded while the character flies up into it.
void PreloadFlyBonusLevelSounds() {
  SoundMgr* sounds = SoundMgr::Instance();
  const MiniGameConfigEntity* config = MiniGamesManager::FindConfig(kiv::String("FlyBonusLevelConfig"));
  if (!sounds || !config) return;
  kiv::String music;
  if (!config->GetString(kiv::String("Music"), &music) || music.IsNull() || music.View().empty() ||
      strcasecmp(music.CStr(), "none") == 0)
    return;
  sounds->PreloadSoundSet({music}, kSoundPreloadMode);
}

std::int32_t TimeFromLimit(float seconds) {
  // A limit of 90.5 s becomes 90500 ms; one within kEpsilon of zero becomes exactly 0.
  if (std::fabs(seconds) <= kEpsilon) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds * 1000.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GameMode

GameMode::GameMode(GameLevel& level) : level_(level) { level_.AddListener(this); }

GameMode::~GameMode() {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->gameModeFlag = true;
  // Undoes the constructor's AddListener, so that the level does not call a destroyed mode. The
  // level has to outlive the mode.
  level_.RemoveListener(this);
}

void GameMode::Begin() {
  OnBegin();
  hud = level_.GetGameModeGui();
}

void GameMode::Update(std::uint32_t ms) {
  if (!IsCountdownActive()) return;
  countdownMs -= static_cast<std::int32_t>(ms);
  if (countdownMs <= 0) {
    // The counter is refilled in full and the overshoot is dropped: 10 ms left and a 16 ms frame
    // give kCountdownMs, not 6 ms less.
    countdownMs = kCountdownMs;
    countdownExpired = true;
  }
}

void GameMode::Start() {
  started = true;
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->gameModeFlag = false;
}

// ---------------------------------------------------------------------------------------------
// GameModeNormalSP

GameModeNormalSP::GameModeNormalSP(GameLevel& level) : GameModeSP(level) { g_instance = this; }

GameModeNormalSP::~GameModeNormalSP() {
  lastRoadSignPassed.reset();
  runOver.reset();
  freezeTokens.clear();
  // A newer mode may have been created before this one is destroyed; its registration must stay.
  if (g_instance == this) g_instance = nullptr;
}

GameModeNormalSP* GameModeNormalSP::Instance() { return g_instance; }

std::int32_t GameModeNormalSP::MissionType() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* definition = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  return definition ? definition->levelType : LevelDefinition::kFinite;
}

bool GameModeNormalSP::HasCountdown() {
  const MgrGoals* goals = MgrGoals::Instance();
  return goals && goals->mode != MgrGoals::kNoCountdown;
}

void GameModeNormalSP::Begin() {
  GameMode::Begin();
  endFadePending = false;
  graceMs = kGraceMs;
  // A neutral start value: none of Update's tests for death, a declined revive or the finish line
  // react to it, and it is the reason passed on when goals end an infinite level.
  endReason = kObjectiveMet;
}

void GameModeNormalSP::Start() {
  const MgrCharacterMain* characters = MgrCharacterMain::Instance();
  // Without a character, state is left as it was, and neither the statistics nor the clock are
  // touched.
  if (!characters || !characters->character) {
    KIV_LOG(kiv::kLogError, "[GameModeNormalSP] the level has no main character: no run");
    return;
  }
  state = kRunning;
  if (MgrStatistics* stats = MgrStatistics::Instance()) {
    stats->Clear();
    stats->counting = true;
  }
  Level().Mode().ResetRunGenerator();
  Level().Mode().ActivateGameplayCamera();
  const MgrGoals* goals = MgrGoals::Instance();
  timeLimitS = goals ? goals->timeLimitS : 0.0f;
  elapsedMs = 0;
  // The clock starts at the limit and then runs down or up, depending on HasCountdown; without a
  // limit it starts at 0.
  remainingMs = TimeFromLimit(timeLimitS);
}

void GameModeNormalSP::Update(std::uint32_t frameMs) {
  GameMode::Update(frameMs);
  const MiniGamesManager* miniGames = MiniGamesManager::Instance();
  const bool miniGameHolds = miniGames && miniGames->HoldsRun();
  auto ms = static_cast<std::int32_t>(frameMs);

  if (state != kRunning) {
    // Elapsed time goes on after the run has ended for as long as a mini game holds it; the
    // displayed timer does not.
    if (miniGameHolds && ms > 0) elapsedMs += ms;
    if (!endFadePending || !hud || !hud->IsFadeOpaque()) return;
    // Cleared before anything else so that the follow-up below happens in one frame only.
    endFadePending = false;
    // For the finish line, runOver is emitted only now, with the screen covered; EndRun emits it
    // at once for the other reasons.
    if (endReason == kFinishLine && runOver) runOver->Emit();
    GameLevel* level = GameLevel::Current();
    if (MissionType() == LevelDefinition::kTutorial) {
      if (level) level->Time().SetOverlayPause();
      hud->PauseTimerBlink(true);
      PopUpGate* gate = PopUpGate::Instance();
      std::shared_ptr<ScreenBase> popUp = gate && level ? level->Screens().MakeTutorialBasicFlowPopUp() : nullptr;
      if (popUp) gate->AddPopUp(std::move(popUp), 0, kPopUpLayer);
    } else if (BonusLevelsTriggered() != 0) {
      if (level) level->Boosters().ClearSkill();
      if (MiniGamesManager* manager = MiniGamesManager::Instance()) manager->SelectFlyBonusLevel();
    } else if (MgrCharacterMain* characters = MgrCharacterMain::Instance();
               characters && characters->character && characters->character->abilities) {
      characters->character->abilities->RequestAbility(AbilityEvent::LevelWon);
    }
    return;
  }

  if (ms > 0) elapsedMs += ms;
  if (timerEnabled) {
    // A freeze or a pause also holds the grace time, which therefore is not used up while the
    // clock stands.
    if (freezeTokens.empty() && !timerPaused) {
      // The grace time at the start of a run takes the frame first.
      if (graceMs < static_cast<std::uint32_t>(ms)) {
        // With 10 ms of grace left, a 16 ms frame counts 6 ms on the clock.
        ms -= static_cast<std::int32_t>(graceMs);
        graceMs = 0;
      } else {
        graceMs -= static_cast<std::uint32_t>(ms);
        ms = 0;
      }
      if (ms > 0) {
        if (HasCountdown()) {
          remainingMs -= ms;
          if (remainingMs < 0) remainingMs = 0;
        } else {
          remainingMs += ms;
        }
        if (MgrStatistics* stats = MgrStatistics::Instance())
          stats->AddStat(kStatTime, static_cast<float>(ms) / 1000.0f);
      }
    }
    if (!hud) {
      hud = Level().GetGameModeGui();
      if (hud) hud->ShowTimer(HasCountdown());
    }
    // The added 999 makes a division by 1000 round up: 1 ms left becomes 1000, while 0 becomes 999
    // and still gives 0 seconds.
    if (hud) hud->SetTimer(remainingMs + 999, !freezeTokens.empty());
  }
  // The clock has already moved by now; only the end conditions below are held back during the fly
  // bonus level.
  if (miniGameHolds && kiv::IsKindOf<MiniGameFlyBonusLevel>(miniGames->GetActive())) return;

  const MgrGoals* goals = MgrGoals::Instance();
  const bool allGoals = goals && goals->status == MgrGoals::kAllCompleted;
  // The order of the tests decides when several hold in one frame: death or a declined revive,
  // then time running out, then the finish line, then the goals.
  if (endReason == kDeath || endReason == kReviveDeclined) {
    EndRun(false, endReason);
  } else if (HasCountdown() && remainingMs == 0) {
    // The HasCountdown test keeps an upward clock, which can start at 0, from counting as run out.
    // EndRun is not called, so no result is written here; leaving kRunning keeps the popup from
    // being requested again in the next frame.
    state = kEnded;
    GameLevel* level = GameLevel::Current();
    if (!(level && level->Buddies().EndRunningLastDash())) {
      if (MgrCharacterMain* characters = MgrCharacterMain::Instance())
        characters->ShowRevivePopup(MgrCharacterMain::kReviveNoTime);
    }
  } else if (endReason == kFinishLine) {
    EndRun(allGoals, kFinishLine);
  } else if (allGoals && MissionType() == LevelDefinition::kInfinite) {
    // Goals alone end a run only in an infinite level; on other types it goes on until another
    // condition holds.
    EndRun(true, endReason);
  }
}

void GameModeNormalSP::StartEndFade() {
  endFadePending = true;
  if (hud) hud->BeginEndFade();
}

void GameModeNormalSP::EndRun(bool goalsMet, std::int32_t reason) {
  state = kEnded;
  endReason = reason;
  // Indexed by the reason, so the order must follow the reason constants. The range check in the
  // log call takes kReviveDeclined as the last entry.
  static constexpr const char* kReasons[] = {"the goals are met", "the finish line is crossed", "the runner died",
                                             "the revive was declined"};
  const MgrStatistics* runStats = MgrStatistics::Instance();
  KIV_LOG(kiv::kLogInfo, "[GameModeNormalSP] the run ends: %s (%.0f m, %.0f s)",
          reason >= 0 && reason <= kReviveDeclined ? kReasons[reason] : "unknown reason",
          runStats ? runStats->GetStat(MgrStatistics::kDistance) : 0.0f,
          runStats ? runStats->GetStat(kStatTime) : 0.0f);
  // A tutorial leaves here, before any result is written, counting is switched off or runOver is
  // emitted.
  if (MissionType() == LevelDefinition::kTutorial) {
    StartEndFade();
    return;
  }
  MgrStatistics* stats = MgrStatistics::Instance();
  if (reason == kFinishLine) SetStat(stats, kStatFinishLine, 1.0f);
  // Crossing the finish line scores 2 even with goals left open; otherwise 2 needs the goals, and
  // everything else gives 1.
  SetStat(stats, kStatRunResult, reason == kFinishLine || goalsMet ? 2.0f : 1.0f);
  if (stats) stats->counting = false;
  if (BonusLevelsTriggered() != 0) {
    ResumeAfterRevive();
    // After a death the character flies on to the bonus level. No fade is started on this path, so
    // Update's follow-up, which would also select that level, stays idle.
    if (reason == kDeath) {
      MgrCharacterMain* characters = MgrCharacterMain::Instance();
      if (characters && characters->character && characters->character->abilities) {
        auto parameters = std::make_unique<AbilityReviveFlight::Parameters>();
        parameters->toBonusLevel = 1;
        characters->character->abilities->RequestAbility(AbilityEvent::ReviveFlight, std::move(parameters));
      }
    } else {
      StartEndFade();
    }
    PreloadFlyBonusLevelSounds();
  } else if (reason == kFinishLine || goalsMet) {
    StartEndFade();
  } else {
    const GameLevel* level = GameLevel::Current();
    ScreenManager* screens = ScreenManager::Instance();
    std::shared_ptr<ScreenBase> result = level && screens ? level->Screens().MakeResultScreen(false) : nullptr;
    if (result) screens->QueueScreen(std::move(result), 0);
  }
  if (reason != kFinishLine && runOver) runOver->Emit();
}

std::int32_t GameModeNormalSP::AddTimerFreeze() {
  // One above the largest token in use: {1, 3} gives 4. Once the set is empty numbering restarts
  // at 1, so a token must not be used after its release.
  const std::int32_t token = freezeTokens.empty() ? 1 : *freezeTokens.rbegin() + 1;
  freezeTokens.insert(token);
  return token;
}

bool GameModeNormalSP::IsFrozenByOthers(std::int32_t token) const {
  // With {1, 2} token 1 gets true, with {1} it gets false; a token not in the set gets true
  // whenever any freeze is held.
  if (freezeTokens.count(token) != 0) return freezeTokens.size() > 1;
  return !freezeTokens.empty();
}

void GameModeNormalSP::ResumeAfterRevive() {
  MgrCharacterMain* characters = MgrCharacterMain::Instance();
  if (characters && characters->character) characters->character->SetRenderEnabled(true);
  if (CameraManager* cameras = Level().GetCameraManager()) cameras->SetGameplayFreeze(false);
}

void GameModeNormalSP::RestoreTimeAfterRevive() {
  elapsedMs = 0;
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  // A timed run continues with the configured seconds, not its original limit: 30 gives 30000 ms.
  // A run without a limit goes back to 0. The time statistic is left as it is.
  remainingMs = std::fabs(timeLimitS) <= kEpsilon ? 0 : (config ? config->secondsTimeReseted : 0) * 1000;
}
