#pragma once
// BuddyAbility: an ability a buddy brings to the team (record type "BuddyAbility"). For now the
// least of it that the magnets use: its type, its value, whether its effect is active and the
// charges that effect has left.
#include <cstdint>

#include "Entities/Base/GameEntity.h"

class BuddyAbility : public GameEntity {
  DECLARE_TYPE_IDENTITY(BuddyAbility, "BuddyAbility", GameEntity)
 public:
  static constexpr std::int32_t kIncreaseMagnetRadius = 11;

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
};
