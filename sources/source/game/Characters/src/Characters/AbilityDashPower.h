#pragma once
// AbilityDashPower: a super ability that dashes forward through the air without gravity, breaking
// through what it meets. It holds a jump and a fall of its own (made from the character's first
// "Jump" and "Fall" definitions). The dash lasts "dashPowerTime" seconds, each enemy or obstacle it
// meets starting that time again; ground close below ends it into running or falling, a low
// obstacle ahead at its end into a stumble jump, otherwise into its own fall; a press jumps out.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityFall;
class AbilityJump;

class AbilityDashPower : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityDashPower, "AbilityDashPower", AbilityMove)
 public:
  enum Phase : std::int32_t { kDashing = 0, kFalling = 1, kJumpedOut = 2 };
  static constexpr std::uint32_t kEffectFlags = 14;
  // The rays' reach ahead of the character beyond the step's own move.
  static constexpr float kLookAhead = 0.4f;

  AbilityDashPower(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // Makes its jump and its fall from the character's first "Jump" and "Fall" definitions.
  void Init() override;
  void Start() override;
  void Stop(AbilityRequest request) override;
  // Jumps out of the dash, unless it already did.
  void OnPress() override;
  bool HandleEvent(AbilityEventRequest& request) override;
  void CheckTransitions() override;

  // On: no gravity, breaking through, the chunk's speed times "dashPowerSpeedFactor", the dash
  // effect. Off: gravity back, the chunk's speed, trail stopped, effect hidden.
  void SetDashing(bool on);
  std::shared_ptr<AbilityJump> GetJump() const { return jump_.lock(); }
  std::shared_ptr<AbilityFall> GetFall() const { return fall_.lock(); }

  std::int32_t phase = kDashing;
  float elapsed = 0.0f;  // seconds of dash
  NewAbilityDef::EffectSlot dashEffect;
  NewAbilityDef::EffectSlot jumpOutEffect;

 private:
  std::weak_ptr<AbilityJump> jump_;
  std::weak_ptr<AbilityFall> fall_;
};
