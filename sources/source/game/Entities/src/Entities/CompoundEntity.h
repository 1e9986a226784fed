#pragma once
// CompoundEntity: a game entity that owns child entities. It passes activation, visibility, reset
// and the activity window on to its children, and keeps a local box (relative to its own
// position) that covers them. Destroying a compound destroys its children first.
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "GameLevel/EntityList.h"
#include "Math/Aabb.h"

class CompoundEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(CompoundEntity, "CompoundEntity", GameEntity)
 public:
  explicit CompoundEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}
  // Destroys every child (removal requests are ignored meanwhile).
  ~CompoundEntity() override;

  // The GameEntity reset of the compound, then every child's with the same argument.
  void Reset(std::uint8_t argument) override;
  // A change of the bit reaches every child first, then the compound.
  void SetUpdateEnabled(bool on) override;
  void SetRenderEnabled(bool on) override;
  // Activates the compound, then (when that activated it) every child.
  bool Activate() override;
  // When activated: inactive (forced), no longer activated, then every child deactivated.
  bool Deactivate() override;
  // The compound's own box decides its state. Inside the window: with childrenRangeTested each
  // child tests the window itself, otherwise the children are shown when the compound was not active
  // before; leaving the window hides every child (not forced). Not range-controlled: the active
  // state, unchanged.
  bool UpdateActivityByRange(float minX, float maxX) override;
  const Aabb& GetLocalBounds() const override { return bounds; }
  // The compound recomputes its bounds (and its parent's).
  void UpdateParentBounds() override { RecomputeBounds(); }
  // Passes the removal on to the parent; removes the child here when asked and removals are taken.
  void RemoveChild(GameEntity* child, bool removeHere) override;
  // The compound's state, then every child's SetActive.
  void SetActive(bool active, bool force) override;

  // Takes a child: its parent, update and render bits and range control follow the compound's; its
  // box joins the bounds (it replaces them when it is the only child); an activated compound
  // activates it.
  void AddChild(GameEntity* child);
  // Lets a child go (its bounds stay counted until the next recomputation); an activated child is
  // deactivated.
  void DetachChild(GameEntity* child);
  // The first child's box (moved by its position relative to the compound) sets the bounds, the
  // others grow them; without children the bounds stay. Then the parent recomputes its own.
  virtual void RecomputeBounds();
  // Calls visit(child) for every child (a walk of the child list).
  template <class Visit>
  void ForEachChild(Visit&& visit) {
    children.ForEach(visit);
  }

  EntityList<GameEntity> children;
  std::uint8_t acceptsRemovals = 1;
  Aabb bounds = Aabb::Unit();
  std::uint8_t childrenRangeTested = 0;

 protected:
  // The child's local box moved by its position relative to the compound's.
  Aabb ChildBox(const GameEntity& child) const;
};
