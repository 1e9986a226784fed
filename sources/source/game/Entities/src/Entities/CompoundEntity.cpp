/*
 * Passes state changes of a compound down to its children and changes of its box up to its parent.
 * AddChild brings a new child in line with the compound's flags and activation, and from then on
 * the overrides keep the children following. Box changes climb through UpdateParentBounds, one
 * compound at a time.
 */
#include "Entities/CompoundEntity.h"

#include <vector>

CompoundEntity::~CompoundEntity() {
  acceptsRemovals = 0;
  // The children are walked in a copy, with the list emptied and each parent link cut first, so a
  // child being destroyed finds no way back into this compound.
  const std::vector<GameEntity*> doomed = children.Entries();
  children.Clear();
  for (GameEntity* child : doomed) {
    child->parent = nullptr;
    child->Destroy();
  }
  acceptsRemovals = 1;
}

void CompoundEntity::Reset(std::uint8_t argument) {
  GameEntity::Reset(argument);
  ForEachChild([argument](GameEntity* child) { child->Reset(argument); });
}

void CompoundEntity::SetUpdateEnabled(bool on) {
  // Only the compound's own bit is compared, so a child that was switched separately is not
  // corrected by a repeated call.
  if (((GetFlags() & kFlagUpdate) != 0) == on) return;
  ForEachChild([on](GameEntity* child) { child->SetUpdateEnabled(on); });
  GameEntity::SetUpdateEnabled(on);
}

void CompoundEntity::SetRenderEnabled(bool on) {
  if (((GetFlags() & kFlagRender) != 0) == on) return;
  ForEachChild([on](GameEntity* child) { child->SetRenderEnabled(on); });
  GameEntity::SetRenderEnabled(on);
}

bool CompoundEntity::Activate() {
  if (!GameEntity::Activate()) return false;
  ForEachChild([](GameEntity* child) { child->Activate(); });
  return true;
}

bool CompoundEntity::Deactivate() {
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  ForEachChild([](GameEntity* child) { child->Deactivate(); });
  return true;
}

bool CompoundEntity::UpdateActivityByRange(float minX, float maxX) {
  if (!rangeControlled) return active != 0;
  const bool wasActive = active != 0;
  GameEntity::UpdateActivityByRange(minX, maxX);
  if (active) {
    if (childrenRangeTested) {
      ForEachChild([minX, maxX](GameEntity* child) { child->UpdateActivityByRange(minX, maxX); });
    } else if (!wasActive) {
      // Done only on entry, so a child hidden on its own while the compound stays inside the
      // window is not shown again each frame.
      ForEachChild([](GameEntity* child) { child->SetActive(true, false); });
    }
  } else if (wasActive) {
    ForEachChild([](GameEntity* child) { child->SetActive(false, false); });
  }
  return active != 0;
}

void CompoundEntity::RemoveChild(GameEntity* child, bool removeHere) {
  // The ancestors hear of the removal with false, so a compound above leaves its own list alone.
  if (parent) parent->RemoveChild(child, false);
  if (acceptsRemovals && removeHere) children.Remove(child);
}

void CompoundEntity::SetActive(bool on, bool force) {
  SetActiveState(on, force);
  ForEachChild([on, force](GameEntity* child) { child->SetActive(on, force); });
}

Aabb CompoundEntity::ChildBox(const GameEntity& child) const {
  Aabb box = child.GetLocalBounds();
  const float* at = child.GetPosition();
  const float* own = GetPosition();
  for (int i = 0; i < 3; ++i) {
    // With the child at x = 12 and the compound at 10, a box from -1 to 1 becomes 1 to 3.
    const float offset = at[i] - own[i];
    box.min[i] += offset;
    box.max[i] += offset;
  }
  return box;
}

void CompoundEntity::AddChild(GameEntity* child) {
  if (!child) return;
  children.Add(child);
  child->parent = this;
  child->SetUpdateEnabled((GetFlags() & kFlagUpdate) != 0);
  child->SetRenderEnabled((GetFlags() & kFlagRender) != 0);
  child->rangeControlled = rangeControlled;
  if (!child->rangeControlled && child->activated) child->SetActiveState(true, false);
  const Aabb box = ChildBox(*child);
  // The child is already in the list, so a count of 1 means it is the first and the initial unit
  // box must not be merged in.
  if (children.Count() == 1)
    bounds = box;
  else
    bounds.Merge(box);
  if (parent) parent->UpdateParentBounds();
  if (activated) child->Activate();
}

void CompoundEntity::DetachChild(GameEntity* child) {
  if (!child) return;
  children.Remove(child);
  child->parent = nullptr;
  if (parent) parent->UpdateParentBounds();
  if (child->activated) child->Deactivate();
}

void CompoundEntity::RecomputeBounds() {
  bool first = true;
  ForEachChild([&](GameEntity* child) {
    const Aabb box = ChildBox(*child);
    if (first)
      bounds = box;
    else
      bounds.Merge(box);
    first = false;
  });
  if (parent) parent->UpdateParentBounds();
}
