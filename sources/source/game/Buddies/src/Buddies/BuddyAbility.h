#pragma once
// BuddyAbility: an ability a buddy brings to the team (record type "BuddyAbility"). For now the
// least of it that the magnets and the jump panels use: its type, its value, whether its effect is
// active, the charges that effect has left and the magnet its effect produces.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class MagnetDef;

class BuddyAbility : public GameEntity {
  DECLARE_TYPE_IDENTITY(BuddyAbility, "BuddyAbility", GameEntity)
 public:
  static constexpr std::int32_t kIncreaseMagnetRadius = 11;
  static constexpr std::int32_t kProduceMagnetEffectFromJumpPanel = 5;
  static constexpr std::int32_t kProduceMagnetEffectFromJumpPanelAndCannon = 7;

  explicit BuddyAbility(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  std::int32_t GetType() const { return abilityType; }
  float GetValue() const { return value; }
  bool HasActiveEffect() const { return effectActive; }
  // With an effect: its remaining count falls by 1 when it is not 0; at 0 the effect is switched
  // off.
  void ConsumeCharge();

  std::int32_t abilityType = 22;  // none
  float value = 0.0f;
  bool hasEffect = false;
  bool effectActive = false;
  std::int32_t remainingCharges = 0;
  // The description of the magnet its effect produces ("Magnet"), not owned.
  MagnetDef* magnet = nullptr;
};
