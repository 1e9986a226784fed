#pragma once
// TriggerBase: an invisible volume of the level's physics world (a ghost object) that notices when
// entities of the kinds it names in its clients mask enter and leave it. The level's pair filter
// lets only those kinds pair with the ghost; the trigger collects the ghost's contacts during each
// physics step and, in its physics-client update after the step, reports an entity as entering on
// the update after the one that first saw its contact and as leaving on the update after the first
// one without it.
//
// The ghost is in the world exactly while the entity is activated and its update bit is set;
// taking it out reports everyone inside as leaving. While an asynchronous physics step runs the
// world must not change: additions, removals and the exits that follow them are postponed to the
// next update, and a trigger switched off meanwhile stays a physics client until that update has
// run them. Destroying a trigger waits for a running step.
//
// Entities inside are held by handles: one destroyed inside is dropped without an exit, and an
// entity made later at the same address is a stranger.
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/LevelPhysicsLink.h"
#include "Physics/PhysicsWorld.h"
#include "mirel/PhysicsClient.h"

class PhysicsGhost;
class PhysicsShape;

class TriggerBase : public GameEntity, public PhysicsClient {
  DECLARE_TYPE_IDENTITY(TriggerBase, "TriggerBase", GameEntity, PhysicsClient)
 public:
  // The kinds a trigger reacts to (bits of the clients mask).
  enum Client : std::uint8_t { kClientCharacter = 1, kClientCamera = 2, kClientBuddyClone = 4 };
  static constexpr std::uint16_t kGhostGroup = 2;
  static constexpr std::uint16_t kGhostMask = 20;
  static constexpr std::int32_t kPhysicsOrder = 1000;

  // One entity that has touched the volume.
  struct OverlapEntry {
    GameEntityHandle owner;
    std::uint8_t inside = 0;
    std::uint8_t seen = 0;
  };
  // One contact of the ghost during a step: the object touched and its owner's handle, taken while
  // the owner surely lived.
  struct ContactRecord {
    const PhysicsObject* object = nullptr;
    GameEntityHandle owner;
  };

  // Collects the ghost's contacts during the step; the world asks it to clear them before the next
  // step, which it does only once the trigger has read them.
  class ContactCollector : public PhysicsListener {
   public:
    ContactCollector() { records.reserve(8); }
    void PreStep(float dt) override;
    void OnContact(ContactInfo& contact) override;
    std::vector<ContactRecord> records;
    bool consumed = false;
  };

  explicit TriggerBase(const EntityTemplate& entityTemplate);
  // Waits for a running step, takes the ghost out of the world and destroys it with its shape.
  ~TriggerBase() override;

  // Every trigger answers the template "triggerBase": the level collects its triggers by it.
  const kiv::String& GetTemplateName() const override;

  // GameEntity's step, then the volume built from "Shape" and the scale.
  void SyncTransformFromNode() override;
  // The world transform as GameEntity places it; the ghost leaves the world, moves and comes back.
  void LocalToWorld(const float position[3], const float rotation[4], const float scale[3]) override;
  bool Activate() override;
  bool Deactivate() override;
  void SetActiveState(bool active, bool force) override;
  void SetUpdateFlag(bool on) override;
  // The collision shape's box; the default box without a ghost.
  const Aabb& GetLocalBounds() const override;
  // A moved trigger drags its volume along.
  void TransformChangedHook(std::uint32_t flags) override;
  void OnPhysicsUpdate() override { UpdateOverlaps(); }

  // The update after each physics step: reports changes, marks what the step touched, then runs
  // the postponed world operations.
  virtual void UpdateOverlaps();
  virtual void SyncGhostTransform();
  virtual void OnEnter(GameEntity* entity) = 0;
  virtual void OnExit(GameEntity* entity) = 0;

  // Reports every entity inside as leaving (postponed while a step runs: see the flags).
  void ExitAll();
  void RemoveFromWorld();

  PhysicsGhost* GetGhost() const { return ghost_; }
  bool IsInWorld() const { return inWorld_ != 0; }
  const std::vector<OverlapEntry>& Overlaps() const { return overlaps_; }

  std::uint8_t clientsMask = 0;

 protected:
  // Builds the volume of a shape kind (0 box, 1 sphere, 2 capsule, 3 cylinder, -1 the collision
  // definition named by "ShapeDefName") sized by the scale; takes it down again.
  void BuildVolume(int kind, const float scale[3]);
  void DestroyVolume();
  // Into or out of the world now, or as a pending operation while a step runs. A pending operation
  // cancels the opposite one that has not run yet.
  void RequestAdd();
  void RequestRemove();
  void RequestExitAll();
  void AddToWorld();
  // The ghost is in the world, or is to be once the pending operations have run.
  bool GhostWanted() const { return pendingAdd_ || (inWorld_ && !pendingRemove_); }
  bool HasPendingWork() const { return pendingAdd_ || pendingRemove_ || pendingExitAll_ || pendingMove_; }
  // A trigger not listed by the level (switched off) with postponed work is listed as a physics
  // client until its update has run it.
  void KeepForPendingWork();
  void PlaceGhost();
  // Drops the entries whose owners are gone (never while the list is being walked).
  void DropGoneOwners();

  PhysicsGhost* ghost_ = nullptr;
  PhysicsShape* shape_ = nullptr;
  std::vector<OverlapEntry> overlaps_;
  ContactCollector collector_;
  std::uint8_t inWorld_ = 0;
  std::uint8_t pendingAdd_ = 0;
  std::uint8_t pendingRemove_ = 0;
  std::uint8_t pendingExitAll_ = 0;
  std::uint8_t pendingMove_ = 0;     // the ghost moves after the step
  std::uint8_t keptForPending_ = 0;  // listed by KeepForPendingWork
  LevelPhysicsLink physics_;
  std::int32_t walking_ = 0;
};
