#pragma once
// BoosterControlService: the boosters library's side of BoosterControl, what the level, its
// entities, the characters and the game mode ask of the boosters. It answers through the booster
// manager and the consumables data of the moment (none: no booster runs). The game's composition
// makes one and hands it to every level.
#include "GameLevel/BoosterControl.h"

class BoosterControlService : public BoosterControl {
 public:
  void Update(std::uint32_t ms) override;
  bool HasActiveBooster(std::int32_t type) const override;
  bool IsManualBooster(std::int32_t type) const override;
  std::vector<Icon> SpawnableBoosterIcons() const override;
  bool ParseBoosterType(const kiv::String& text, std::int32_t& type) const override;
  bool SkillBoosterType(DataEntity& entity, std::int32_t& type) const override;
  void AddEquippedBooster(std::int32_t type, bool free) override;
  void ActivateBooster(std::int32_t type, std::int32_t source, float duration) override;
  void UseSpringCharge() override;
  void RenewReviveInvincibility(float seconds) override;
  void StopBoosters(std::int32_t mode) override;
  void SetBoostersEnabled(bool enabled) override;
  void ClearSkill() override;
};

// The level's record type of the boosters ("BoosterDef") joins the entity factory.
void RegisterBoosterRecordTypes();
