#pragma once
// Fakes of the roles, for tests: the level's boosters, buddies and runner (a harness's levels take
// them through LevelHarness::UseBoosters, UseBuddies and UseRunner), and the HUD and buddies a
// booster manager is made with. Each answers as a game without that part would, without the null
// objects' log line; tests override or read what they need.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Enemies/BossAnimator.h"
#include "Entities/Runner.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/HudControl.h"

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
};

// A HUD whose runs each get a new T (a test's LevelGameModeGui, made without arguments); the latest
// is `made`.
template <class T>
class HudMaking : public RecordingHud {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&) override {
    auto hud = std::make_unique<T>();
    made = hud.get();
    return hud;
  }

  T* made = nullptr;
};

// Buddies that are never there: no ability is active or fires, no clone class, no shield, and the
// level's buddies steps do nothing. Tests override what they need.
class QuietBuddies : public BuddyControl {
 public:
  void PrepareBuddies() override {}
  void UpdateBuddies(std::uint32_t) override {}
  void ActivateTeamBuddies() override {}
  void SetBuddiesFollowing(bool) override {}
  kiv::TypeId BuddyCloneType() const override { return nullptr; }
  bool IsAbilityEffective(std::int32_t) override { return false; }
  bool TryShield(Character&, GameEntity*) override { return false; }
  bool ActiveAbility(std::int32_t, GameEntity*&, bool&, Entity*&) override { return false; }
  void ShowMagnetEffect(GameEntity*, bool) override {}
  bool MagnetRadiusAbility(float&, std::function<void()>&) override { return false; }
  bool EndRunningLastDash() override { return false; }
  BuddyAbility* LengthenBooster(std::int32_t, float&) override { return nullptr; }
  void ReleaseBuddyAbility(BuddyAbility*) override {}
};

// Buddies that lengthen a booster by lengthenSeconds with the ability `lengthening` (null: none
// fires), recording the ability types asked for and the abilities released.
class RecordingBuddies : public QuietBuddies {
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

// A runner without a main character: every question answers as if there were none, and every
// request is dropped. Tests override what their fake runner answers or records.
class NoRunner : public Runner {
 public:
  GameEntity* MainCharacter() const override { return nullptr; }
  bool X(float&) const override { return false; }
  bool Position(float[3]) const override { return false; }
  bool Speed(float&) const override { return false; }
  bool Velocity(float[3]) const override { return false; }
  bool ForwardSpeed(float&, bool&) const override { return false; }
  bool JumpTargetOffset(float[3]) const override { return false; }
  State CurrentState() const override { return State::kNone; }
  void PlaceAtStart() override {}
  void SetChunkWow(bool) override {}
  void SetChunkHasBreakables(bool) override {}
  void SetEnemiesInChunk(bool) override {}
  bool ArmRunCountdown() override { return false; }
  bool IsImmune() const override { return false; }
  void RequestContact(std::unique_ptr<Parameters>, std::uint8_t) override {}
  void ConnectLife(std::function<void()>, std::function<void()>, kiv::ScopedConnectionList&) override {}
  std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity&, const kiv::String&, const kiv::String&) override {
    return nullptr;
  }
  void RequestAbility(std::int32_t) override {}
  void RequestPathRide(std::int32_t, const PathRide&) override {}
  void RequestLaunch(std::int32_t, const Launch&) override {}
  void RequestBounce(std::int32_t, std::unique_ptr<Parameters>) override {}
  void RequestCannon(std::int32_t, const Cannon&) override {}
  bool IsDying(GameEntity&) const override { return false; }
  void RequestBreak(GameEntity&, std::unique_ptr<BreakableParameters>) override {}
  bool BreakerSpeeds(GameEntity&, float&, float&) const override { return false; }
};

// A runner that only has an x (the point the chunk streaming, the collectibles and the enemies
// follow): the value of the float it is made with, read at each question.
class RunnerAtX : public NoRunner {
 public:
  explicit RunnerAtX(const float& x) : x_(x) {}
  bool X(float& at) const override {
    if (!present) return false;
    at = x_;
    return true;
  }

  // Whether there is a main character to answer for.
  bool present = true;

 private:
  const float& x_;
};

// A bare level for tests of entities and managers made without a harness that reach the level's
// roles: the runner and buddies given (quiet buddies when none), quiet boosters and a recording HUD.
// It is the current level from its construction to its destruction.
class BareLevel {
 public:
  explicit BareLevel(Runner& runner) : BareLevel(runner, quietBuddies_) {}
  BareLevel(Runner& runner, BuddyControl& buddies)
      : level_(std::make_unique<GameLevel>(LevelServices{boosters_, hud_, buddies, runner}, nullptr, true)) {}

  GameLevel& Level() { return *level_; }

 private:
  QuietBoosters boosters_;
  RecordingHud hud_;
  QuietBuddies quietBuddies_;
  std::unique_ptr<GameLevel> level_;
};

}  // namespace testkit
