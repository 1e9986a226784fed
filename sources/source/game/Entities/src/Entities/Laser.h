#pragma once
// Laser: a beam drawn between two entities (record type "Laser"). Fired, it grows from its start
// point to its end point over the shoot time, holds for the hang time with its far end fixed where
// it reached the end, and then reports done (state 3) while it keeps drawing. Its look comes from a
// laser definition (the record's "LaserDef", else the one copied from its prototype): the first
// material of "Materials" and the "Width" of one camera-facing quad drawn with the game's 2-D
// painter, and the "EventEffects" played at the ends ("StartPointEffect" when fired,
// "EndPointEffect" when the beam reaches the end). Effects attach to the node names "StartPoint"
// and "EndPoint".
//
// Until it is fired the laser has no points: it draws nothing and answers no node query.
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "Entities/ParticleSystem/EffectContainer.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"

class LaserDef;

class Laser : public GameEntity, public BaseRenderable, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(Laser, "Laser", GameEntity, BaseRenderable, BaseUpdatable)
 public:
  static const kiv::String kRecordType;        // "Laser"
  static const kiv::String kStartPointEffect;  // "StartPointEffect"
  static const kiv::String kEndPointEffect;    // "EndPointEffect"
  enum State : std::int32_t { kIdle = 0, kShooting = 1, kHanging = 2, kDone = 3 };

  explicit Laser(const EntityTemplate& entityTemplate);

  // GameEntity's step, then the definition ("LaserDef" when it names one) and its effect table.
  void SyncTransformFromNode() override;
  // "StartPoint" and "EndPoint" (letter case ignored): the position of that point once fired. A
  // laser never fired, or a node that is neither point, answers false.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;

  // GameEntity's copy of the prototype, then its definition.
  virtual void CopyFrom(Laser* prototype);
  // CopyFrom, then the record's definition and effects.
  virtual void InitFrom(Laser* prototype);
  // The beam as one quad facing the level's camera; nothing without a definition, material,
  // painter or points.
  void Render() override;
  bool IsRenderEnabled() const override { return true; }
  // Shooting: the end reached (progress 1) plays "EndPointEffect", fixes the far end and starts
  // the hang. Hanging: the frame time counts the hang down to done.
  using Entity::Update;
  void Update() override;
  bool IsUpdateEnabled() const override { return true; }

  // Starts the beam from start to end: shoot and hang durations in seconds.
  void Fire(Entity* start, Entity* end, float shootSeconds, float hangSeconds);
  // How far the beam has grown, 0 to 1 (1 at once for a shoot time of 0).
  float Progress() const;

  Entity* startPoint = nullptr;  // not owned
  Entity* endPoint = nullptr;    // not owned
  float endOffset[3] = {0, 0, 0};
  float shootDurationMs = 0.0f;
  float hangDuration = 0.0f;  // seconds left while hanging
  std::int64_t startTime = 0;
  LaserDef* definition = nullptr;  // not owned
  EffectContainer effects;
  std::int32_t state = kIdle;
};
