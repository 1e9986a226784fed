#pragma once
// AbilityJump: the jump on a press. It starts a ballistic arc of the definition's "height", takes
// off within 200 ms (or ends in a run when the character never left the ground), and in the air
// hands a press on to the character's super ability. Landing ends it in a run.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityJump : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityJump, "AbilityJump", AbilityMove)
 public:
  enum Phase : std::int32_t { kTakingOff = 0, kAirborne = 1, kStopped = 2 };
  // How long the character may stay on the ground after the start before the jump gives up.
  static constexpr std::int64_t kTakeOffMs = 200;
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

  Stopwatch stopwatch;
  std::int32_t phase = kStopped;
  NewAbilityDef::EffectSlot jumpEffect;
  NewAbilityDef::EffectSlot takeOffEffect;
  std::uint8_t startedOnGround = 0;
};
