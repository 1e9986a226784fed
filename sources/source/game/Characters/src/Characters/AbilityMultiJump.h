#pragma once
// AbilityMultiJump: a super ability of extra jumps in the air. It holds a jump of its own (made from
// the character's first "Jump" definition); its start makes the first extra jump and each press one
// more, "jumpsCount" in all, while the forward speed returns to the chunk's run speed. The landing of
// its jump ends it in a run.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityJump;

class AbilityMultiJump : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityMultiJump, "AbilityMultiJump", AbilityMove)
 public:
  static constexpr std::uint32_t kEffectFlags = 14;

  AbilityMultiJump(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // Makes its jump from the character's first "Jump" definition (none without one).
  void Init() override;
  void Start() override;
  void Stop(AbilityRequest request) override;
  void OnPress() override { ExtraJump(); }
  bool HandleEvent(AbilityEventRequest& request) override;
  void CheckTransitions() override;

  // A new jump arc from where the character is, while jumps are left.
  void ExtraJump();
  std::shared_ptr<AbilityJump> GetJump() const { return jump_.lock(); }

  std::uint8_t jumpsLeft = 0;
  NewAbilityDef::EffectSlot firstEffect;
  NewAbilityDef::EffectSlot secondEffect;

 private:
  std::weak_ptr<AbilityJump> jump_;
};
