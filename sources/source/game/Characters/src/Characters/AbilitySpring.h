#pragma once
// AbilitySpring: the launch of a jump spring, of a pit spring (while a spring booster runs) or of a
// jump panel touched in time. The character flies in a straight line along the launcher's up axis
// for the flight's time, then hops the fall height and lands in a run. A launch close enough to
// straight up ("verticalModeAngleLimit") lands at the chunk's speed times the launcher's factor;
// any other keeps the flight's forward speed. A flight that ends behind its start keeps the
// character turned round for the whole ability.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/MoveHelper.h"

class GameEntity;
class MagnetDef;

class AbilitySpring : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilitySpring, "AbilitySpring", AbilityMove)
 public:
  enum Mode : std::uint32_t { kJumpSpring = 0, kPitSpring = 1, kJumpPanel = 2 };
  // The character stays in the spring at least this long before landing ends it.
  static constexpr std::uint32_t kMinLandingMs = 201;

  // The launch: the launch point, the launcher's rotation (its up axis is the direction), the
  // straight flight, the hop after it and the forward-speed factor of a vertical launch, the magnet
  // of a buddy ability that goes with it (the magnet and the ability, neither owned) and the kind of
  // launcher.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float flyLength = 0.0f;
    std::uint32_t flyDuration = 0;  // milliseconds
    float fallHeight = 0.0f;
    float fallHorizontalSpeedMultiplier = 0.0f;
    MagnetDef* magnet = nullptr;
    GameEntity* buddyAbility = nullptr;
    std::uint32_t mode = kJumpSpring;
  };

  using AbilityMove::AbilityMove;

  virtual void SetParameters(const Parameters& given) { parameters = given; }

  void Start() override;
  void Stop(AbilityRequest request) override;
  // Nothing while the straight flight lasts; a jump after it.
  void OnPress() override;
  // An enemy before the fall is swallowed; after it only the buddies' shield swallows one.
  bool HandleEvent(AbilityEventRequest& request) override;
  // The whole course, once per physics step.
  void CheckTransitions() override;

  Parameters parameters;
  std::shared_ptr<LineMoveHelper> move;
  bool launching = false;
  bool falling = false;
  bool backwards = false;
  bool verticalLaunch = false;
  float savedRotation[4] = {0, 0, 0, 1};

 private:
  // The forward speed once the flight is over.
  void SetLandingSpeed();
  // The sequence camera released and the side-view camera's smoothing started afresh.
  void ReleaseCameras();
};
