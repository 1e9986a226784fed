#pragma once
// BoosterControl: what the level, its entities, the characters and the game mode ask of the boosters
// (the booster manager and the consumables data). The boosters library serves it; the level holds it
// from its construction (GameLevel::Boosters). A game composed without boosters hands the level a
// NullBoosterControl, which says so once in the log and answers as if no booster ever ran.
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/KivString.h"

class DataEntity;

class BoosterControl {
 public:
  // The booster types the level's own entities ask about: entity generators show their copies only
  // while a Spring booster runs; the collectibles' booster timer stands still during a Time Freeze.
  static constexpr std::int32_t kSpring = 1;
  static constexpr std::int32_t kTimeFreeze = 3;
  // A spawnable booster type with the sprite path of its chunk icon.
  using Icon = std::pair<std::int32_t, kiv::String>;

  virtual ~BoosterControl() = default;

  // The booster manager's per-frame update (gameplay levels in application modes 1 and 4).
  virtual void Update(std::uint32_t ms) = 0;
  // Whether a booster of the type runs.
  virtual bool HasActiveBooster(std::int32_t type) const = 0;
  // Whether the consumables data marks the booster type as activated "Manual".
  virtual bool IsManualBooster(std::int32_t type) const = 0;
  // The spawnable boosters ("Spawn" "Yes"), in file order, with their "IconChunk" paths.
  virtual std::vector<Icon> SpawnableBoosterIcons() const = 0;
  // The booster type of a text ("Magnet" 0 … "InvincibilityMagnet" 6; 8 and false for any other
  // text). Without boosters the type stays as it was and the answer is false.
  virtual bool ParseBoosterType(const kiv::String& text, std::int32_t& type) const = 0;
  // A character definition's "Skill" entity: when it is a booster definition, its booster type and
  // true; false for any other entity.
  virtual bool SkillBoosterType(DataEntity& entity, std::int32_t& type) const = 0;
  // A picked-up booster unit.
  virtual void AddEquippedBooster(std::int32_t type, bool free) = 0;
  // Starts a booster (source: the booster manager's activation source).
  virtual void ActivateBooster(std::int32_t type, std::int32_t source, float duration) = 0;
  // The most recently started Spring booster uses one of its charges.
  virtual void UseSpringCharge() = 0;
  // The revive's invincibility (a forced Invincible booster) is stopped and started anew for that
  // many seconds.
  virtual void RenewReviveInvincibility(float seconds) = 0;
  // The running boosters of a stop mode end (0: those marked "RemoveAfterDie").
  virtual void StopBoosters(std::int32_t mode) = 0;
  // The booster manager's enabled flag; on, it runs one update of 0 ms.
  virtual void SetBoostersEnabled(bool enabled) = 0;
  // The booster manager forgets its skill prototype.
  virtual void ClearSkill() = 0;
};

// The boosters left out: no booster runs, none is started or parsed. The first call says so in the
// log ("no booster service: boosters off"), once per object.
class NullBoosterControl : public BoosterControl {
 public:
  void Update(std::uint32_t) override { Absent(); }
  bool HasActiveBooster(std::int32_t) const override { return Absent(); }
  bool IsManualBooster(std::int32_t) const override { return Absent(); }
  std::vector<Icon> SpawnableBoosterIcons() const override {
    Absent();
    return {};
  }
  bool ParseBoosterType(const kiv::String&, std::int32_t&) const override { return Absent(); }
  bool SkillBoosterType(DataEntity&, std::int32_t&) const override { return Absent(); }
  void AddEquippedBooster(std::int32_t, bool) override { Absent(); }
  void ActivateBooster(std::int32_t, std::int32_t, float) override { Absent(); }
  void UseSpringCharge() override { Absent(); }
  void RenewReviveInvincibility(float) override { Absent(); }
  void StopBoosters(std::int32_t) override { Absent(); }
  void SetBoostersEnabled(bool) override { Absent(); }
  void ClearSkill() override { Absent(); }

 private:
  // Logs the absence the first time; always false.
  bool Absent() const;
  mutable std::atomic<bool> logged_ = false;
};
