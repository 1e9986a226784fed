#pragma once
// The idle states: the character stands still on the ground (AbilityIdle) or in the air
// (AbilityIdleAerial) with the character's idle flag set, which holds the ride abilities on their
// paths. Presses do nothing; only a request from outside ends them.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityIdle : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityIdle, "AbilityIdle", AbilityMove)
 public:
  static constexpr std::uint32_t kEffectFlags = 14;

  AbilityIdle(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  void Start() override;
  void Stop(AbilityRequest request) override;
  // The definition's "PSSlot" effect on the character, and off again.
  void ShowEffect();
  void HideEffect();

  NewAbilityDef::EffectSlot effect;
};

class AbilityIdleAerial : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityIdleAerial, "AbilityIdleAerial", AbilityMove)
 public:
  static constexpr std::uint32_t kEffectFlags = 14;

  AbilityIdleAerial(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  void Start() override;
  void Stop(AbilityRequest request) override;
  void ShowEffect();
  void HideEffect();

  NewAbilityDef::EffectSlot effect;
};
