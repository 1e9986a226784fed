#pragma once
// The base of every object that lives in a level. Its parts, from the object's start: the
// ScriptEntity part (a table pointer only), the CameraTarget part, the members below; the further
// bases of a class under it come next, then that class's members, and last the one Entity part,
// which the most-derived class builds first and which is destroyed last (ScriptEntity.h). Code
// that holds an Entity reaches a game class only through Cast.
//
// The scene database initialises a game entity through the Entity operations it answers:
// Entity::Init runs SyncTransformFromNode, Entity::PostInit runs OnCreated, and the update and
// render switches of the record run SetUpdateEnabled and SetRenderEnabled.
//
// Activation: an entity is registered with the current level's lists (GameLevel::AddEntity) only
// while it is both activated and active. Activate needs an activated parent (when it has one) and
// takes the parent's active state; while activated, the active state follows the activity window
// (range-controlled entities), the parent or explicit SetActive calls. Unlink takes the entity out of
// the level and hands it to its release handler (its pool) or destroys it; an entity that is
// destroyed drops whatever the level still lists of it.
#include <cstdint>
#include <functional>

#include "Entities/Base/GameEntityHandle.h"
#include "Math/Aabb.h"
#include "core/KivString.h"
#include "mirel/CameraTarget.h"
#include "mirel/ScriptEntity.h"

class GameEntity : public ScriptEntity, public CameraTarget {
  DECLARE_TYPE_IDENTITY(GameEntity, "GameEntity", ScriptEntity, CameraTarget)
 public:
  // Builds the members with their defaults, then sets the render and update bits through its own
  // SetRenderFlag and SetUpdateFlag (a class below GameEntity is not reached from here).
  explicit GameEntity(const EntityTemplate& entityTemplate);
  // Leaves its parent's child list and the level's lists.
  ~GameEntity() override;

  // The Entity operations a game entity answers with its own.
  void Init() override { SyncTransformFromNode(); }
  void PostInit() override { OnCreated(); }

  // Deletes the entity through its deleting destructor.
  virtual void Destroy();
  // One step of the level's time-sliced release, given the microseconds left this frame. True: the
  // entity needs no further step (the budget is left alone). Classes whose children and attached
  // entities are released piece by piece within the budget answer false.
  virtual bool TeardownStep(std::int32_t& budgetUs);
  // Whether an entity pool may keep this entity; true.
  virtual bool IsPoolable() const;
  // Entity::Init, then the base transform becomes the entity's position, rotation and scale.
  // Classes read their record parameters here after calling it.
  virtual void SyncTransformFromNode();
  // Entity::PostInit, then Activate when the entity is to start active, was loaded from a scene
  // root and its folder does not disable it.
  virtual void OnCreated();
  // Called when a container has spawned the entity; nothing here.
  virtual void OnSpawned();
  // rangeControlled returns to initialRangeControlled; when that leaves it 0 while activated, the
  // entity is shown at once (SetActiveState true, not forced). The argument (1 from the pools) is
  // for classes below.
  virtual void Reset(std::uint8_t argument);
  // Becomes a copy of the prototype: its Entity part (named "<prototype>_<id>"), its transform as the
  // base transform, and its rangeControlled, distanceCulled and startActive.
  virtual void InitFromRecord(GameEntity* prototype);
  // InitFromRecord, SyncTransformFromNode, OnCreated: how the factory and the pools make a live
  // entity from a prototype.
  virtual void Create(GameEntity* prototype);
  // Write the update (render) bit when it changes; an activated, active entity also joins or leaves
  // the level's update (render) list.
  void SetUpdateEnabled(bool on) override;
  void SetRenderEnabled(bool on) override;
  // Sets the Entity transform (not forced) to base position + position (not rotated), base
  // rotation x rotation (Hamilton product, base on the left) and base scale x scale per axis.
  virtual void LocalToWorld(const float position[3], const float rotation[4], const float scale[3]);

  // The camera-target queries, read from the Entity part through its virtual getters.
  void GetTargetPosition(float out[3]) const override;
  void GetTargetRotation(float out[4]) const override;
  // Half the length of the scale: 0.5 x sqrt(x^2 + y^2 + z^2).
  float GetTargetRadius() const override;
  void GetTargetAimPosition(float out[3]) const override;

  // False when already activated or when the parent is not activated; otherwise activates with the
  // parent's active state (true without a parent), registering the entity when active.
  virtual bool Activate();
  // When activated: inactive (forced) and no longer activated; answers whether it was activated.
  virtual bool Deactivate();
  // Range-controlled entities: active while the world box meets [minX, maxX] (both ends inclusive;
  // a NaN counts as outside). Answers the resulting active state; false, changing nothing, when the
  // entity is not range-controlled.
  virtual bool UpdateActivityByRange(float minX, float maxX);
  // The local box: (-0.25, -0.25, -0.25) to (0.25, 0.25, 0.25) unless a class knows better.
  virtual const Aabb& GetLocalBounds() const;
  // Asks the parent to recompute its bounds.
  virtual void UpdateParentBounds();
  // Passes the removal on to the parent (not removing there).
  virtual void RemoveChild(GameEntity* child, bool removeHere);
  // Called when the game's language changes; nothing here.
  virtual void RefreshTexts();
  // SetActiveState (compounds pass it on to their children).
  virtual void SetActive(bool active, bool force);
  // The Entity answer, unchanged (classes with models answer for their nodes).
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;
  // Nothing when the state is the same and not forced; otherwise stores it, writes the render and
  // update bits to it and, while activated, joins or leaves the level's lists.
  virtual void SetActiveState(bool active, bool force);
  // Write the update (render) bit of the entity flags when it differs.
  virtual void SetUpdateFlag(bool on);
  virtual void SetRenderFlag(bool on);

  // The entity's handle: it answers null once the entity is destroyed.
  const GameEntityHandle& GetHandle() const { return handle_; }

  // Takes the entity out of the running level: out of its parent, deactivated, detached from any
  // node, then handed to the release handler, or destroyed when there is none.
  void Unlink();
  // The local box moved by the entity's position (no rotation or scale).
  Aabb GetWorldBounds() const;

  std::uint8_t rangeControlled = 1;  // the activity window decides the active state
  float basePosition[3] = {0, 0, 0};
  float baseRotation[4] = {0, 0, 0, 1};
  float baseScale[3] = {1, 1, 1};
  std::uint8_t activated = 0;
  std::uint8_t active = 0;
  std::uint8_t distanceCulled = 0;
  std::uint8_t startActive = 0;  // set by the constructor of a class that starts active
  std::uint8_t initialRangeControlled = 1;
  GameEntity* parent = nullptr;  // the compound entity holding this one, not owned
  // Called instead of destroying the entity when it leaves the level (entity pools set it).
  std::function<void(GameEntity*)> releaseHandler;

 private:
  GameEntityHandle handle_;
};
