#pragma once
// RingsHitDef: the burst of lost rings after a hit (record type "HitRings"). One per level; when it
// is created it becomes the main-character manager's rings-hit effect, which starts a burst on a
// hit (MgrCharacterMain::ScatterRings). A fan of ring models (decorations made from the record's
// "Model") flies up and away from the runner in mirrored pairs, falls under "Gravity", bounces once
// on the ground and vanishes after "ActiveTime" seconds. The rings are decoration only: nothing
// collects or counts them.
//
// The fan: ring i leaves at speed 10 and an angle from the run direction towards up, starting at
// pi/2 + pi/16 with x negated for odd i, each further pair pi/8 lower; after ring maxRings / 2 the
// fan restarts at half speed. A burst shows at most maxRings rings.
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"

class Deco;

class RingsHitDef : public GameEntity, public BaseUpdatable, public BaseRenderable {
  DECLARE_TYPE_IDENTITY(RingsHitDef, "RingsHitDef", GameEntity, BaseUpdatable, BaseRenderable)
 public:
  static const kiv::String kRecordType;            // "HitRings"
  static constexpr float kStartAngle = 1.767146f;  // pi/2 + pi/16
  static constexpr float kAngleStep = 0.3926991f;  // pi/8
  static constexpr float kSpeed = 10.0f;
  static constexpr float kSlowSpeed = 5.0f;
  // Rays of the bounce test: group and mask of the solid ground.
  static constexpr std::uint16_t kRayGroup = 1;
  static constexpr std::uint16_t kRayMask = 1;
  // "MaxRings" above this makes this many ring models (with an error line): level data cannot make
  // the effect allocate without bound.
  static std::uint32_t ringModelCap;

  struct Ring {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    std::uint8_t bounced = 0;
  };

  explicit RingsHitDef(const EntityTemplate& entityTemplate);
  // Destroys the ring models and stops being the manager's effect.
  ~RingsHitDef() override;

  // GameEntity's initialisation and transform copy, then "ActiveTime", "Gravity" and "MaxRings".
  void Init() override;
  // The post-creation hook: makes maxRings ring models from the "Model" record (exactly one entry is
  // used; a missing or a multiple entry is logged and makes none), becomes the main-character
  // manager's rings-hit effect, then GameEntity's creation.
  void OnCreated() override;
  // Starts a burst of min(count, maxRings) rings at the position (the fan above). The manager then
  // restarts the clock, activates the entity and sets playing.
  void Start(const float position[3], std::uint32_t count);
  // Each frame by the unscaled frame time: gravity, the one bounce, the motion, the ring models
  // following their rings; once more than activeTime has passed the burst ends and the entity
  // deactivates itself. (The scene entity's per-frame hook stays as it is.)
  using Entity::Update;
  void Update() override;
  // While playing: every ring model is drawn (those beyond the burst's count where they last stood).
  void Render() override;
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }

  const std::vector<Deco*>& GetRingModels() const { return ringModels_; }

  float activeTime = 0.0f;
  float gravity = 0.0f;  // downward, units per second squared
  std::uint32_t maxRings = 0;
  float elapsed = 0.0f;
  std::uint8_t playing = 0;  // set while a burst plays
  std::vector<Ring> rings;

 private:
  void DestroyRingModels();

  std::vector<Deco*> ringModels_;  // owned
};
