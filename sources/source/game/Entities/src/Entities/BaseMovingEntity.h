#pragma once
// BaseMovingEntity: the face of level entities that move by themselves (the moving containers and
// the boss). A move takes two passes of the level's frame: in the physics-client pass
// (UpdateSweep) the entity computes where it will be after this frame, keeps it as its stored
// position and publishes the four boxes it sweeps on the way there, which the runner's contact
// query tests; in the update pass (Update) it actually moves there. The physics world steps after
// both.
//
// A moving entity starts still: its creation and every reset make the stored position its position
// and the sweep its bounds (ResetMotion).
#include <cstdint>
#include <vector>

#include "Math/Aabb.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/PhysicsClient.h"

class GameEntity;

class BaseMovingEntity : public BaseUpdatable, public PhysicsClient {
  DECLARE_TYPE_IDENTITY(BaseMovingEntity, "BaseMovingEntity", BaseUpdatable, PhysicsClient)
 public:
  // The physics-client order of every moving entity (trigger volumes use 1000).
  static constexpr std::int32_t kPhysicsOrder = 2000;
  // The sweep's steps are multiples of this float third.
  static constexpr float kThird = 0.33333334f;

  BaseMovingEntity() { physicsOrder = kPhysicsOrder; }

  bool IsUpdatable() const override { return true; }
  // The update pass: ApplyStoredPosition.
  void Update() override { ApplyStoredPosition(); }
  // Creation: ResetMotion.
  virtual void OnCreated() { ResetMotion(); }
  // The physics-client pass: Move advances the stored position, then the sweep becomes the bounds
  // at the current position moved by 0, 1/3, 2/3 and all of the way to the stored position.
  virtual void UpdateSweep();
  void OnPhysicsUpdate() override { UpdateSweep(); }
  // The entity's position store followed by its transform-changed handling (local while attached).
  virtual void SetPosition(const float position[3], std::uint32_t flags = 0) = 0;
  // The entity's position (world).
  virtual const float* GetPosition() const = 0;
  // The entity's world box.
  virtual Aabb GetWorldBounds() const = 0;
  // The point in the space of the node the entity is attached to; the point itself when detached.
  virtual void WorldToLocal(const float point[3], float out[3]) = 0;
  // Stored position := position (the boxes stay): after placing the entity by other means.
  virtual void SyncStoredPosition();
  // Reset: ResetMotion.
  virtual void Reset(std::uint8_t argument);
  // Advances the given position by this frame's movement.
  virtual void Move(float position[3]) = 0;

  // Stored position := position; the sweep becomes exactly one box, the world bounds.
  void ResetMotion();
  // Moves the entity to its stored position (converted into its attachment's space), no flags.
  void ApplyStoredPosition();

  // Appends the boxes the runner's contact query tests for an entity: a moving entity's sweep; for
  // an entity carried (directly or further up its chain of attachments) by a moving entity, its
  // world bounds moved by 0, 1/3, 2/3 and all of the nearest carrier's displacement this frame;
  // otherwise its world bounds.
  static void GetSweepBoxes(const GameEntity& entity, std::vector<Aabb>& out);

  float storedPosition[3] = {0, 0, 0};
  std::vector<Aabb> sweepBoxes;

 protected:
  BaseMovingEntity(const BaseMovingEntity&) = default;
  BaseMovingEntity& operator=(const BaseMovingEntity&) = default;
};
