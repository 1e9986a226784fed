/*
 * Drives a mini-game through its phases. Begin runs Setup and enters the intro or the run, Update
 * advances the current phase by the frame time, and End enters the outro or finishes at once.
 * Fades and titles go through the mini-games manager and timers through the HUD; either may be
 * absent, and the phases still advance.
 */
#include "GameModes/MiniGameBase.h"

#include "Characters/MgrCharacterMain.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGamesManager.h"
#include "Sound/MusicChannel.h"

namespace {

LevelGameModeGui* Hud() {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetGameModeGui() : nullptr;
}

}  // namespace

// The configuration is kept by reference, so it must outlive the mini-game.
MiniGameBase::MiniGameBase(const MiniGameConfigEntity& config) : config_(config) {
  // The check keeps a negative limit out of the unsigned conversion. Fractions are cut off, so 0.5
  // becomes 0 and counts as no limit.
  timeLimitMs = config.timeLimit > 0.0f ? static_cast<std::uint32_t>(config.timeLimit) : 0u;
  if (timeLimitMs == 0) {
    if (LevelGameModeGui* hud = Hud()) hud->ShowTimer(false);
  }
}

GameModeNormalSP* MiniGameBase::Mode() { return GameModeNormalSP::Instance(); }

Character* MiniGameBase::MainCharacter() {
  MgrCharacterMain* characters = MgrCharacterMain::Instance();
  return characters ? characters->character.get() : nullptr;
}

// A mini-game still created or in its intro is not finished here, so whatever its Setup took must
// be released by its destructor.
void MiniGameBase::Destroy() {
  if (state == kRunning || state == kOutro) Finish();
}

void MiniGameBase::OnStart() {
  if (LevelGameModeGui* hud = Hud()) {
    hud->ShowTimer(false);
    hud->SetBoosterTimerVisible(false);
  }
  MiniGamesManager* manager = MiniGamesManager::Instance();
  if (config_.useTitleText && manager)
    manager->ShowTitle(config_.titleText, static_cast<std::uint32_t>(config_.titleDisplayDuration));
}

void MiniGameBase::Finish() {
  // The HUD shows its timer as it did before the mini-game (the countdown of a run that has one),
  // and the booster timer again.
  if (LevelGameModeGui* hud = Hud()) {
    const GameModeNormalSP* mode = Mode();
    hud->ShowTimer(mode && mode->timeLimitS > 0.0f);
    hud->SetBoosterTimerVisible(true);
  }
}

void MiniGameBase::PlayMusic() const {
  if (config_.music.IsNull() || config_.music.Length() == 0) return;
  if (MusicChannel* channel = MusicChannel::Instance()) channel->Play(config_.music, 0.0f);
}

void MiniGameBase::Begin() {
  runningTimeMs = 0;
  // Setup comes before any state change, so a derived class has its objects ready when OnIntroDone
  // or the first UpdateRunning arrives.
  Setup();
  if (config_.useIntroTransition) {
    state = kIntro;
    phaseDurationMs = static_cast<std::uint32_t>(config_.introFadeDuration);
    phaseElapsedMs = 0;
    if (MiniGamesManager* manager = MiniGamesManager::Instance())
      manager->StartFade(MiniGamesManager::kIntro, config_.introFadeColor, phaseDurationMs);
  } else {
    state = kRunning;
    MiniGamesManager* manager = MiniGamesManager::Instance();
    if (config_.useTitleText && manager)
      manager->ShowTitle(config_.titleText, static_cast<std::uint32_t>(config_.titleDisplayDuration));
    // The state is already running when this is called. After an intro fade, Update changes only
    // the state and does not make this call.
    OnIntroDone();
  }
  PlayMusic();
}

void MiniGameBase::Update(std::uint32_t ms) {
  switch (state) {
    case kIntro:
      if (phaseElapsedMs < phaseDurationMs) {
        phaseElapsedMs += ms;
      } else {
        state = kRunning;
        phaseElapsedMs = 0;
      }
      break;
    case kRunning:
      // The limit is tested before the frame's time is added. With a limit of 1000 and frames of
      // 16 ms, the 63rd update reaches 1008; the 64th sets it back to 1000 and ends the run
      // without an UpdateRunning.
      if (timeLimitMs > 0 && runningTimeMs >= timeLimitMs) {
        runningTimeMs = timeLimitMs;
        End();
        break;
      }
      if (countingTime) runningTimeMs += ms;
      UpdateRunning(ms);
      break;
    case kOutro:
      if (phaseElapsedMs < phaseDurationMs) {
        phaseElapsedMs += ms;
        // The mini-game keeps moving under the fade but not in the frame that completes it: with
        // 100 ms and 40 ms frames, updates one and two do work, the third reaches 120 and does
        // none, and the fourth sets done.
        if (phaseElapsedMs < phaseDurationMs) UpdateRunning(ms);
      } else {
        state = kDone;
        phaseElapsedMs = 0;
      }
      break;
    default:
      break;
  }
}

void MiniGameBase::End() {
  if (config_.useOutroTransition) {
    state = kOutro;
    phaseDurationMs = static_cast<std::uint32_t>(config_.outroFadeDuration);
    phaseElapsedMs = 0;
    if (MiniGamesManager* manager = MiniGamesManager::Instance())
      manager->StartFade(MiniGamesManager::kOutro, config_.outroFadeColor, phaseDurationMs);
  } else {
    // Finish runs before the state becomes done, so a later Destroy does not finish a second time.
    Finish();
    state = kDone;
  }
  PlayMusic();
}
