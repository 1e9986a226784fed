#pragma once
// Fakes of the roles, for tests: the level's boosters (a harness's levels take one through
// LevelHarness::UseBoosters), the HUD and buddies a booster manager is made with, and the run's
// rules passed through to the game's with what a test fakes (LevelHarness::UseMode). Each answers
// as a game without that part would, without the null objects' log line; tests override or read
// what they need.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/RunMode.h"

namespace testkit {

// Boosters that never run: no booster is active, manual or spawnable, no text names a type, and
// what the level asks of them changes nothing.
class QuietBoosters : public BoosterControl {
 public:
  void Update(std::uint32_t) override {}
  bool HasActiveBooster(std::int32_t) const override { return false; }
  bool IsManualBooster(std::int32_t) const override { return false; }
  std::vector<Icon> SpawnableBoosterIcons() const override { return {}; }
  bool ParseBoosterType(const kiv::String&, std::int32_t&) const override { return false; }
  bool SkillBoosterType(DataEntity&, std::int32_t&) const override { return false; }
  void AddEquippedBooster(std::int32_t, bool) override {}
  void ActivateBooster(std::int32_t, std::int32_t, float) override {}
  void UseSpringCharge() override {}
  void RenewReviveInvincibility(float) override {}
  void StopBoosters(std::int32_t) override {}
  void SetBoostersEnabled(bool) override {}
  void ClearSkill() override {}
};

// The HUD's booster buttons, timer and end fade, recorded instead of shown; a run gets no HUD
// (tests that want one override MakeGameModeGui), and the fade is opaque when fadeOpaque says so.
class RecordingHud : public HudControl {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&) override { return nullptr; }
  void RefreshBoosterButtons() override { ++refreshes; }
  void UpdateBoosterButtons(bool allowed) override { buttonsAllowed.push_back(allowed); }
  void BeginEndFade() override { ++endFades; }
  bool IsFadeOpaque() const override { return fadeOpaque; }
  void ShowBossHealth(std::uint32_t health, std::uint32_t lives) override { bossHealth.emplace_back(health, lives); }
  void SetBoosterTimerVisible(bool visible) override { timerVisible = visible; }
  void SetBoosterTimer(const float position[3], float progress) override {
    std::copy(position, position + 3, timerPosition);
    timerProgress = progress;
  }

  int refreshes = 0;
  bool timerVisible = false;
  float timerProgress = -1.0f;
  float timerPosition[3] = {0, 0, 0};
  std::vector<bool> buttonsAllowed;
  int endFades = 0;
  bool fadeOpaque = false;
  // The boss bar's health and lives, in the order shown.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bossHealth;
};

// A HUD whose runs each get a new T (a test's LevelGameModeGui, made without arguments); the latest
// is `made`, whose boss bar is built anew as the game's HUD builds it.
template <class T>
class HudMaking : public RecordingHud {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&) override {
    auto hud = std::make_unique<T>();
    made = hud.get();
    return hud;
  }
  void ShowBossHealth(std::uint32_t health, std::uint32_t lives) override {
    RecordingHud::ShowBossHealth(health, lives);
    if (made)
      made->RebuildBossLifeBar(static_cast<std::uint8_t>(std::min(health, 255u)),
                               static_cast<std::uint8_t>(std::min(lives, 255u)));
  }

  T* made = nullptr;
};

// Buddies that lengthen a booster by lengthenSeconds with the ability `lengthening` (null: none
// fires), recording the ability types asked for and the abilities released.
class RecordingBuddies : public BuddyControl {
 public:
  BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) override {
    asked.push_back(abilityType);
    if (lengthening) seconds = lengthenSeconds;
    return lengthening;
  }
  void ReleaseBuddyAbility(BuddyAbility* ability) override { released.push_back(ability); }

  BuddyAbility* lengthening = nullptr;
  float lengthenSeconds = 0.0f;
  std::vector<std::int32_t> asked;
  std::vector<BuddyAbility*> released;
};

// Run rules without game modes: no game mode, camera manager, mini-game or boss; what the level
// tells them changes nothing; the pause menu may open (a level without any of it).
class QuietMode : public RunMode {
 public:
  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override { return nullptr; }
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel&) override { return nullptr; }
  bool MiniGameAllowsDepthOfField() const override { return true; }
  bool RunEndPending() const override { return false; }
  void DeclineRevive(std::int32_t) override {}
  std::int32_t AddTimerFreeze() override { return 0; }
  void RemoveTimerFreeze(std::int32_t) override {}
  void ResetRunGenerator() override {}
  void ActivateGameplayCamera() override {}
  bool GameModeSlotEnabled() const override { return true; }
  std::int32_t GoalsMode() const override { return 0; }
  bool IsLevelCameraEnabled(std::int32_t) const override { return false; }
  void SetLevelCamera(std::int32_t, bool, std::int32_t) override {}
  void StopSideCameraFollow() override {}
  void ResetSideCameraFollow() override {}
  bool MiniGameState(std::int32_t&) const override { return false; }
  bool MiniGameRunning() const override { return false; }
  bool FlyBonusLevelRunning() const override { return false; }
  void StartFlyBonusLevel() override {}
  void HideMiniGameFade() override {}
  BossEnemyEntity* CurrentBoss() const override { return nullptr; }
  bool BossHealth(std::uint32_t&, std::uint32_t&) const override { return false; }
  void BossDying() override {}
  void BossDefeated() override {}
};

// The run's rules of the game (the mode it wraps, e.g. a harness's Services().Mode()), passed
// through call by call; a test overrides what it fakes or records and the rest stays the game's.
class PassThroughMode : public RunMode {
 public:
  explicit PassThroughMode(RunMode& game) : game_(game) {}

  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override { return game_.MakeCameraObserver(); }
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) override { return game_.MakeGameMode(level); }
  bool MiniGameAllowsDepthOfField() const override { return game_.MiniGameAllowsDepthOfField(); }
  bool RunEndPending() const override { return game_.RunEndPending(); }
  void DeclineRevive(std::int32_t kind) override { game_.DeclineRevive(kind); }
  std::int32_t AddTimerFreeze() override { return game_.AddTimerFreeze(); }
  void RemoveTimerFreeze(std::int32_t token) override { game_.RemoveTimerFreeze(token); }
  void ResetRunGenerator() override { game_.ResetRunGenerator(); }
  void ActivateGameplayCamera() override { game_.ActivateGameplayCamera(); }
  bool GameModeSlotEnabled() const override { return game_.GameModeSlotEnabled(); }
  std::int32_t GoalsMode() const override { return game_.GoalsMode(); }
  bool IsLevelCameraEnabled(std::int32_t level) const override { return game_.IsLevelCameraEnabled(level); }
  void SetLevelCamera(std::int32_t level, bool enabled, std::int32_t blendMs) override {
    game_.SetLevelCamera(level, enabled, blendMs);
  }
  void StopSideCameraFollow() override { game_.StopSideCameraFollow(); }
  void ResetSideCameraFollow() override { game_.ResetSideCameraFollow(); }
  bool MiniGameState(std::int32_t& state) const override { return game_.MiniGameState(state); }
  bool MiniGameRunning() const override { return game_.MiniGameRunning(); }
  bool FlyBonusLevelRunning() const override { return game_.FlyBonusLevelRunning(); }
  void StartFlyBonusLevel() override { game_.StartFlyBonusLevel(); }
  void HideMiniGameFade() override { game_.HideMiniGameFade(); }
  BossEnemyEntity* CurrentBoss() const override { return game_.CurrentBoss(); }
  bool BossHealth(std::uint32_t& full, std::uint32_t& left) const override { return game_.BossHealth(full, left); }
  void BossDying() override { game_.BossDying(); }
  void BossDefeated() override { game_.BossDefeated(); }

 protected:
  RunMode& game_;
};

// The game's run rules but for the game mode of each run: `make` makes it (a maker answering null:
// the run has none; no maker: no run has one).
class GameModeMaking : public PassThroughMode {
 public:
  using Maker = std::function<std::unique_ptr<LevelGameMode>(GameLevel& level)>;
  GameModeMaking(RunMode& game, Maker make) : PassThroughMode(game), make_(std::move(make)) {}
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) override { return make_ ? make_(level) : nullptr; }

 private:
  Maker make_;
};

}  // namespace testkit
