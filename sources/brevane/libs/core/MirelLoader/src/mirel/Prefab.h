#pragma once
// An entity that carries a group of child entities: placed once in the level editor with its own
// transform, animation, attachment and parameters, its children come with it. In a file a prefab
// is an entity record whose children block is not empty. The children are not registered with
// the project; they are reached through their prefab (its child list, FindChild, the project's
// path lookup), and the prefab passes initialisation, the per-frame update and its state bits on
// to them.
//
// The children are shared: a prefab made a copy of another (CloneFrom) holds the same children,
// and a child is released with the last prefab that holds it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "mirel/Entity.h"

class Prefab : public virtual Entity {
  DECLARE_TYPE_IDENTITY(Prefab, "Prefab", Entity)
 public:
  explicit Prefab(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  ~Prefab() override;

  // The child at index; null at or past the number of children.
  virtual DataEntity* ChildAt(std::uint32_t index) const;
  virtual std::uint16_t ChildCount() const;
  // The first entity of that name among the descendants, depth first in list order: a nested
  // prefab is the answer itself when its name matches, else its descendants are searched before
  // the later children. Plain records are not looked at.
  virtual Entity* FindChild(const kiv::String& name) const;

  // Nothing when already initialised (bit 0; bit 1 for PostInit); otherwise the entity's own
  // pass, then each child's, in list order.
  void Init() override;
  void PostInit() override;
  // Reads the body as an entity does, then the children block.
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;
  // Clears each child's parameters and lets the children go, then releases the own parameters.
  void ClearParams() override;
  // Updates every child that is an Entity.
  void Update(std::uint32_t elapsedMs) override;
  // A change of the bit is passed on to every child; setting the bit it already has does nothing.
  void SetUpdateEnabled(bool on) override;
  void SetRenderEnabled(bool on) override;
  void SetStateBit6(bool on) override;
  // Takes other's parameters, template, transform and animation binding (the name becomes
  // "<other's name>_<this instance id>"); the current children get ClearParams and the child list
  // becomes other's: the same objects, held by both.
  virtual void CloneFrom(Prefab* other);
  // CloneFrom, then Init and PostInit.
  virtual void CloneAndInit(Prefab* other);
  // Entity's copies from any entity stay callable beside the prefab's own.
  using Entity::CloneAndInit;
  using Entity::CloneFrom;
  // Reads a children block: each 'e' record whose template exists and which the factory makes is
  // loaded and kept; others are skipped with their own children. The children are neither
  // registered nor given an owner.
  virtual void LoadChildren(kiv::scene::CheckedReader& reader, mirel::Project& project);
  // Steps over a children block, logging with this prefab's name; false when the data ends first.
  virtual bool SkipChildren(kiv::scene::CheckedReader& reader);

 private:
  void PassOn(std::uint8_t bit, bool on, void (DataEntity::*set)(bool));

  std::vector<std::shared_ptr<DataEntity>> children_;
};
