#pragma once
// Fakes of the roles, for tests: the level's boosters (a harness's levels take one through
// LevelHarness::UseBoosters), and the HUD and buddies a booster manager is made with. Each answers
// as a game without that part would, without the null objects' log line; tests override or read
// what they need.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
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

}  // namespace testkit
