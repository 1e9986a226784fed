#pragma once
// AbilityJump: the jump on a press. It starts a ballistic arc of the definition's "height", takes
// off within 200 ms (or ends in a run when the character never left the ground), and in the air
// hands a press on to the character's super ability. Landing ends it in a run.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityJump : public AbilityMove, public TakeOff {
  DECLARE_TYPE_IDENTITY(AbilityJump, "AbilityJump", AbilityMove)
 public:
  static constexpr std::uint32_t kJumpEffectFlags = 14;

  AbilityJump(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  void Start() override;
  void Stop(AbilityRequest request) override;
  // The super ability, unless stopped; ignored when the character has none.
  void OnPress() override;
  // Ground ahead: the jump effect goes and the visual falls.
  bool HandleEvent(AbilityEventRequest& request) override;
  void CheckTransitions() override;

  // What the ground-ahead event does: the jump effect hidden, the visual's "fall" label.
  void ShowGroundAhead();

  NewAbilityDef::EffectSlot jumpEffect;
  NewAbilityDef::EffectSlot takeOffEffect;
  std::uint8_t startedOnGround = 0;
};
