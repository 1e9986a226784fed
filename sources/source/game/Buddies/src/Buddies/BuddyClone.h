#pragma once
// BuddyClone: a temporary copy of a buddy's model that flies forward in place of the main character
// during a last dash. It has a box body (group 16, mask 2) that sets off the level triggers naming
// buddy clones among their clients, and a collector that takes rings only. While the physics world
// steps its body waits for the clone's next update to join or leave the world.
#include <cstdint>
#include <memory>

#include "Entities/Collectibles/Collector.h"
#include "Entities/Deco.h"
#include "Entities/LevelPhysicsLink.h"
#include "Entities/SideCameraTarget.h"

class ActorAnimator;
class BuddyEntity;
class PhysicsBody;
class PhysicsShape;

class BuddyClone : public Deco, public SideCameraTarget, public Collector, public PositionXPredictor {
  DECLARE_TYPE_IDENTITY(BuddyClone, "BuddyClone", Deco, SideCameraTarget, Collector, PositionXPredictor)
 public:
  // An empty clone of the template (no source).
  explicit BuddyClone(const EntityTemplate& entityTemplate);
  // A copy of the source buddy's model, made at once: its record, parameters and creation.
  explicit BuddyClone(BuddyEntity& source);
  // The body out of the world (deferred while it steps), body and shape destroyed, the collector
  // out of the collectibles manager's list.
  ~BuddyClone() override;

  // The decoration's parameters; the ring-only collector joins the collectibles manager; the body.
  void SyncTransformFromNode() override;
  // The animator (when the source's ability names a state set), then the decoration's creation.
  void OnCreated() override;
  // The decoration's update, the animator by the unscaled frame time, one pending physics request.
  void Update() override;
  using Entity::Update;
  // The body follows the clone.
  void TransformChangedHook(std::uint32_t flags) override;

  // Where the clone will be after t seconds.
  void PredictPosition(float seconds, float out[3]) const;
  void GetPosition(float lookAheadSeconds, float out[3]) override { PredictPosition(lookAheadSeconds, out); }
  // The side camera's target: the entity's position, no velocity, never on the ground.
  void GetPosition(float out[3]) const override;
  void GetVelocity(float out[3]) const override;
  bool IsOnGround() const override { return false; }
  bool HasSecondContact() const override { return false; }
  bool IsColliding() const override { return false; }
  float PredictX() const override;
  using Entity::GetPosition;

  // Takes the body out of the world now, or at the clone's next update while the world steps.
  void RemoveBodyFromWorld();

  PhysicsBody* GetBody() const { return body_; }
  bool IsBodyInWorld() const { return inWorld_; }
  bool IsAddPending() const { return addPending_; }
  BuddyEntity* GetSource() const { return source_; }

  float velocity[3] = {0, 0, 0};

 private:
  void BuildBody();
  // Adds the body now, or marks the add pending while the world steps.
  void RequestAdd();

  BuddyEntity* source_ = nullptr;
  std::unique_ptr<ActorAnimator> animator_;
  LevelPhysicsLink physics_;
  PhysicsShape* shape_ = nullptr;
  PhysicsBody* body_ = nullptr;
  bool inWorld_ = false;
  bool addPending_ = false;
  bool removePending_ = false;
};
