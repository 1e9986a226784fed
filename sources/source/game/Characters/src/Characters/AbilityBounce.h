#pragma once
// AbilityBounce: the bounce off an enemy touched without harm, or off a damaging jump panel (through
// AbilityStumbleJumpPanel). With an offset it follows a half-ellipse arc to the offset from where it
// started, in a time that grows with the offset's length; without one it is a plain hop that ends
// in a run on the ground. A press hands on to the character's super ability.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class Entity;

class AbilityBounce : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityBounce, "AbilityBounce", AbilityMove)
 public:
  enum Mode : std::int32_t { kHop = 0, kArc = 1 };
  static constexpr std::uint32_t kEffectFlags = 46;

  // The launch data of an enemy or a panel: the target relative to the character's position at the
  // start, and whether cancelling the jump arc clears it.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    Entity* enemy = nullptr;
    float offset[3] = {0, 0, 0};
    std::uint8_t clearArcOnCancel = 0;
  };

  AbilityBounce(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // The bounce's parameter setter; the target is none when the kind found another ability. An offset
  // with any non-zero component makes an arc; an all-zero one leaves the bounce a hop.
  static void SetParameters(AbilityBounce* target, const Parameters& parameters);

  void Start() override;
  void Stop(AbilityRequest request) override;
  // The super ability.
  void OnPress() override;
  // Ground ahead: the effect goes and the visual falls.
  bool HandleEvent(AbilityEventRequest& request) override;
  // Only an arc whose parameters ask for it leaves the ballistic arc.
  void CancelJumpArc() override;
  void CheckTransitions() override;

  // The bounce's effect on the character, and off again; the visual's state while bouncing.
  virtual void AttachEffect();
  virtual void DetachEffect();
  virtual void ShowBounceState();

  std::int32_t mode = kHop;
  float offset[3] = {0, 0, 0};
  std::uint8_t clearArcOnCancel = 0;
  float startPosition[3] = {0, 0, 0};
  float duration = 0.0f;  // seconds
  float arcHeight = 0.0f;
  float elapsed = 0.0f;  // seconds
  NewAbilityDef::EffectSlot effect;
};
