#pragma once
// AbilityCannon: a cannon catches the character and shoots it. The character hops into the barrel
// (hidden once inside), the barrel swings between its two angles until the player touches, and the
// touch shoots the character along the barrel for the shot's length and time; then it falls (a
// private fall ability of its own) until it lands or the player jumps. A hit during the shot costs
// rings once, without a stumble, and the ride then swallows every later hit and enemy.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"
#include "Characters/MoveHelper.h"
#include "Characters/NewAbilityDef.h"
#include "core/KivString.h"

class AbilityFall;
class GameEntity;
class MagnetDef;

class AbilityCannon : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityCannon, "AbilityCannon", AbilityMove)
 public:
  enum State : std::int32_t { kJumpIn = 0, kAim = 1, kShot = 2, kFall = 3 };

  // The launch of a cannon: the cannon, the shot's time (milliseconds) and length, the hop into the
  // barrel, the swing's period and angles (radians), the magnet of a buddy ability that goes with it
  // (the magnet and the ability, neither owned) and the shot's sound.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    GameEntity* cannon = nullptr;
    std::uint32_t outOfControlTime = 0;
    float jumpLength = 0.0f;
    std::uint32_t jumpInDuration = 0;
    float jumpInHeight = 0.0f;
    std::uint32_t rotationPeriod = 0;
    float rotationStart = 0.0f;
    float rotationEnd = 0.0f;
    MagnetDef* magnet = nullptr;
    GameEntity* buddyAbility = nullptr;
    kiv::String shootSound;
  };

  AbilityCannon(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  virtual void SetParameters(const Parameters& given) { parameters = given; }

  // The private fall, made from the character's first "Fall" definition (none without one).
  void Init() override;
  // The course of the current state.
  void Update() override;
  void Start() override;
  void Stop(AbilityRequest request) override;
  // Aiming: the shot; falling: a jump.
  void OnPress() override;
  bool HandleEvent(AbilityEventRequest& request) override;
  // Falling: the forward speed approaches the chunk's.
  void CheckTransitions() override;

  // The barrel's angle at aim time u (milliseconds): from the start angle to the end angle in the
  // first half period, then swinging between them.
  float AimAngleAt(std::int64_t u) const;

  Parameters parameters;
  std::int32_t state = kJumpIn;
  bool hitDuringShot = false;
  std::shared_ptr<LineMoveHelper> move;
  Stopwatch aimTimer;
  float cannonAngles[3] = {0, 0, 0};
  float aimAngle = 0.0f;
  float shotRotation[4] = {0, 0, 0, 1};
  NewAbilityDef::EffectSlot effect;
  std::shared_ptr<AbilityFall> fall;

 private:
  void Shoot();
  // The sequence camera released, unless a cinematic runs.
  void ReleaseSequenceCamera();
  void SetArrowShown(bool shown);
};
