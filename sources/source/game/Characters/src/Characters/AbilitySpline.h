#pragma once
// The spline abilities: the rides along a gimmick's path (dash ring, rainbow ring, rail, terrain
// piece). While riding, gravity is off, touches are ignored and enemy contacts are swallowed; each
// step aims the character's velocity at the point of the path the ride speed reaches, and turns it
// with the path's rotations. At the path's end a chained ride queued during this one (rails,
// terrain pieces) starts in the same step with the time left over; otherwise the ride finishes and
// the character leaves along the path's last segment at the unscaled ride speed.
//
// The end of the path is reached in the step that lands on the last point, or in a step that moves
// nothing (a ride speed of 0, which hands on no time).
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/NewAbilityDef.h"
#include "core/Signal.h"

class MagnetDef;
class PathEntity;

class AbilitySpline : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilitySpline, "AbilitySpline", AbilityMove)
 public:
  // The request of a ring, a terrain gimmick or a rail.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    std::shared_ptr<PathEntity> path;  // the path ridden
    float speedFactor = 0.0f;          // multiplies the ride speed; 0 leaves it unscaled
    std::uint8_t endState = 0;         // state label set at the end; 0: none
    std::uint8_t startState = 0;       // state label set at the start; 0: none
    std::int32_t segment = 0;
    float param = 0.0f;
    float speed = 1.0f;        // the ride speed with useOwnSpeed
    bool useOwnSpeed = false;  // else the definition's "speed"
    float magnetStart = 0.0f;  // fraction of the path's length after which the magnet is handed over
    MagnetDef* magnet = nullptr;
    // Continues a ride already under way (queued by the running spline ability itself).
    bool chained = false;
  };

  // The dash ring's turn relative to the path: a quarter turn about x.
  static constexpr float kDashRingTurn[4] = {-0.70710677f, 0.0f, 0.0f, 0.70710677f};
  // The speed kept by a chained terrain ride, before its own factor.
  static constexpr float kChainedSpeedDamping = 0.84f;

  AbilitySpline(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // The time in state, the sub-abilities, then one step by the frame time.
  void Update() override;
  // Input off, the start label, the ride effect, gravity off, then the first step.
  void Start() override;
  // Input on, the magnet released, rideEnded, the saved rotation back, the exit velocity along the
  // path's last segment, gravity on, the end label, the effect off, then the stop protocol.
  void Stop(AbilityRequest request) override;
  void OnPress() override {}
  void OnRelease() override {}
  // Enemy contacts are swallowed.
  bool HandleEvent(AbilityEventRequest& request) override;

  // The first step of a ride: by the stored carry time, or the frame time when none is stored.
  virtual void StartStep();
  // One step's velocity and rotation handed to the character.
  virtual void ApplyMove(const float velocity[3], const float rotation[4]);
  // Copies a ride's parameters in; restart keeps the current speed (damped by the factor).
  virtual void Setup(const Parameters& parameters, bool restart);
  // The path's end: the queued chained ride starts with the leftover time, or the ride finishes.
  virtual void OnPathEnd(float leftoverTime);

  // Moves the ride forward by dt seconds (nothing for dt <= 0 or while the character is idle).
  void Advance(float dt);

  Parameters ride;
  float savedRotation[4] = {0, 0, 0, 1};
  float travelled = 0.0f;
  float pathLength = 0.0f;
  bool magnetHandedOver = false;
  NewAbilityDef::EffectSlot rideEffect;
  std::unique_ptr<Parameters> queued;
  float carryTime = 0.0f;
  kiv::Signal<> rideEnded;

 protected:
  // A chained request of the ability's own event replaces the queued ride; unchained ones are dropped.
  bool QueueChained(AbilityEventRequest& request, AbilityEvent own);
};

// The dash ring's ride: its sound, the labels "dash_ring" and "fall" by default, the centre offset
// off while riding, the quarter turn, and obstacles touched on the way are not harmful.
class AbilityDashRing : public AbilitySpline {
  DECLARE_TYPE_IDENTITY(AbilityDashRing, "AbilityDashRing", AbilitySpline)
 public:
  using AbilitySpline::AbilitySpline;
  void Start() override;
  void Stop(AbilityRequest request) override;
  bool HandleEvent(AbilityEventRequest& request) override;
  void ApplyMove(const float velocity[3], const float rotation[4]) override;
};

// The rainbow ring rides as the dash ring; its gimmick may hand over a magnet.
class AbilityDashRingRainbow : public AbilityDashRing {
  DECLARE_TYPE_IDENTITY(AbilityDashRingRainbow, "AbilityDashRingRainbow", AbilityDashRing)
 public:
  using AbilityDashRing::AbilityDashRing;
};

// The rail: the buddies stop following and the collision probes are off while riding; chained rails
// are queued.
class AbilityRail : public AbilitySpline {
  DECLARE_TYPE_IDENTITY(AbilityRail, "AbilityRail", AbilitySpline)
 public:
  using AbilitySpline::AbilitySpline;
  void Start() override;
  void Stop(AbilityRequest request) override;
  bool HandleEvent(AbilityEventRequest& request) override;
};

// The terrain run: as the rail; a chained ride keeps the speed and damps it (0.84 x its factor), and
// the character counts as on the ground at each end of the path.
class AbilityTerrainGimmickRun : public AbilitySpline {
  DECLARE_TYPE_IDENTITY(AbilityTerrainGimmickRun, "AbilityTerrainGimmickRun", AbilitySpline)
 public:
  using AbilitySpline::AbilitySpline;
  void Start() override;
  void Stop(AbilityRequest request) override;
  bool HandleEvent(AbilityEventRequest& request) override;
  void OnPathEnd(float leftoverTime) override;
};
