/*
 * Keeps an entity's activated and active bytes, its render and update bits and its place in the
 * current level's lists in step. These meet in SetActiveState: activation, deactivation, the range
 * check, Reset and SetActive all go through it, and it touches the lists only while the entity is
 * activated. Creation copies the prototype, takes the base transform from the entity's own
 * transform, then runs OnCreated, which may activate.
 */
#include "Entities/Base/GameEntity.h"

#include <algorithm>
#include <cmath>

#include "GameLevel/GameLevel.h"
#include "core/Quaternion.h"
#include "mirel/SceneTree.h"

namespace {
// Model parts, effects and attached entities follow the node's position, rotation and scale in
// its frame.
constexpr std::uint32_t kUnlinkAttachFlags = 46;
}  // namespace

GameEntity::GameEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), ScriptEntity(entityTemplate), handle_(GameEntityHandle::Acquire(this)) {
  SetRenderFlag(true);
  SetUpdateFlag(true);
}

GameEntity::~GameEntity() {
  GameEntityHandle::Release(handle_);
  if (parent) parent->RemoveChild(this, true);
  parent = nullptr;
  // Runs whatever the activation state, so an entity destroyed without Deactivate does not stay
  // listed as a dangling pointer.
  if (GameLevel* level = GameLevel::Current()) level->RemoveEntity(this);
}

void GameEntity::Destroy() { delete this; }

bool GameEntity::TeardownStep(std::int32_t&) { return true; }

bool GameEntity::IsPoolable() const { return true; }

void GameEntity::SyncTransformFromNode() {
  Entity::Init();
  const float* position = GetPosition();
  const float* rotation = GetRotation();
  const float* scale = GetScale();
  std::copy(position, position + 3, basePosition);
  std::copy(rotation, rotation + 4, baseRotation);
  std::copy(scale, scale + 3, baseScale);
}

void GameEntity::OnCreated() {
  Entity::PostInit();
  if (startActive && GetOwner() && !(GetFlags() & kFlagLibrary)) Activate();
}

void GameEntity::OnSpawned() {}

void GameEntity::Reset(std::uint8_t) {
  rangeControlled = initialRangeControlled;
  // An entity that is range-controlled again keeps its present state here until the next range
  // check decides it.
  if (!rangeControlled && activated) SetActiveState(true, false);
}

void GameEntity::InitFromRecord(GameEntity* prototype) {
  if (!prototype) return;
  CloneFrom(prototype, kiv::String());
  const float* position = prototype->GetPosition();
  const float* rotation = prototype->GetRotation();
  const float* scale = prototype->GetScale();
  // Within Create these base values are written again by SyncTransformFromNode, from this entity's
  // own transform; they last only when InitFromRecord is called alone.
  std::copy(position, position + 3, basePosition);
  std::copy(rotation, rotation + 4, baseRotation);
  std::copy(scale, scale + 3, baseScale);
  rangeControlled = prototype->rangeControlled;
  distanceCulled = prototype->distanceCulled;
  startActive = prototype->startActive;
}

void GameEntity::Create(GameEntity* prototype) {
  InitFromRecord(prototype);
  SyncTransformFromNode();
  OnCreated();
}

void GameEntity::SetUpdateEnabled(bool on) {
  if (((GetFlags() & kFlagUpdate) != 0) == on) return;
  SetUpdateFlag(on);
  // Otherwise only the bit changes, and it holds until SetActiveState next gets past its early
  // return, which sets both bits to the active state.
  if (activated && active) {
    if (GameLevel* level = GameLevel::Current()) level->SetUpdateRegistration(this, on);
  }
}

void GameEntity::SetRenderEnabled(bool on) {
  if (((GetFlags() & kFlagRender) != 0) == on) return;
  SetRenderFlag(on);
  if (activated && active) {
    if (GameLevel* level = GameLevel::Current()) level->SetRenderRegistration(this, on);
  }
}

void GameEntity::LocalToWorld(const float position[3], const float rotation[4], const float scale[3]) {
  // Starts from the base, not the current transform, so repeated calls do not accumulate. Base
  // (10, 0, 0) with offset (1, 2, 0) gives (11, 2, 0), however the base is rotated.
  const float p[3] = {basePosition[0] + position[0], basePosition[1] + position[1], basePosition[2] + position[2]};
  float r[4];
  kiv::Quaternion::Multiply(baseRotation, rotation, r);
  const float s[3] = {baseScale[0] * scale[0], baseScale[1] * scale[1], baseScale[2] * scale[2]};
  SetTransform(p, r, s, 0);
}

void GameEntity::GetTargetPosition(float out[3]) const {
  const float* position = GetPosition();
  std::copy(position, position + 3, out);
}

void GameEntity::GetTargetRotation(float out[4]) const {
  const float* rotation = GetRotation();
  std::copy(rotation, rotation + 4, out);
}

float GameEntity::GetTargetRadius() const {
  const float* s = GetScale();
  // A scale of (1, 2, 2) has length 3 and gives a radius of 1.5.
  return 0.5f * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

void GameEntity::GetTargetAimPosition(float out[3]) const { GetTargetPosition(out); }

bool GameEntity::Activate() {
  if (activated) return false;
  if (parent && !parent->activated) return false;
  // Set before SetActiveState, which returns ahead of the level registration while this is 0. The
  // call is forced because active may already hold the wanted value.
  activated = 1;
  SetActiveState(parent ? parent->active != 0 : true, true);
  return true;
}

bool GameEntity::Deactivate() {
  if (!activated) return false;
  // The reverse order of Activate: activated must still be set here for the entity to be taken off
  // the level's lists.
  SetActiveState(false, true);
  activated = 0;
  return true;
}

bool GameEntity::UpdateActivityByRange(float minX, float maxX) {
  if (!rangeControlled) return false;
  // With the default bounds, an entity at x = 10 spans 9.75 to 10.25, so a window starting at
  // 10.25 still counts it as inside.
  const Aabb box = GetWorldBounds();
  // Written so that a comparison with a NaN leaves the entity outside.
  const bool inside = box.max[0] >= minX && box.min[0] <= maxX;
  SetActiveState(inside, false);
  return active != 0;
}

const Aabb& GameEntity::GetLocalBounds() const {
  static const Aabb kDefaultBounds(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);
  return kDefaultBounds;
}

void GameEntity::UpdateParentBounds() {
  if (parent) parent->UpdateParentBounds();
}

void GameEntity::RemoveChild(GameEntity* child, bool) {
  if (parent) parent->RemoveChild(child, false);
}

void GameEntity::RefreshTexts() {}

void GameEntity::SetActive(bool on, bool force) { SetActiveState(on, force); }

bool GameEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  return Entity::GetNodeTransform(nodeName, outPosition, outRotation);
}

void GameEntity::SetActiveState(bool on, bool force) {
  if ((active != 0) == on && !force) return;
  active = on ? 1 : 0;
  SetRenderFlag(on);
  SetUpdateFlag(on);
  // State and bits are stored even without activation; a later Activate chooses the state afresh
  // and registers then.
  if (!activated) return;
  if (GameLevel* level = GameLevel::Current()) {
    if (on)
      level->AddEntity(this);
    else
      level->RemoveEntity(this);
  }
}

void GameEntity::SetUpdateFlag(bool on) { SetFlag(kFlagUpdate, on); }
void GameEntity::SetRenderFlag(bool on) { SetFlag(kFlagRender, on); }

void GameEntity::Unlink() {
  if (parent) {
    parent->RemoveChild(this, true);
    // Cleared so that the destructor, if Destroy runs below, does not ask the parent to remove
    // this child again.
    parent = nullptr;
  }
  Deactivate();
  AttachToNode(nullptr, kiv::String(), kUnlinkAttachFlags);
  // Either branch may end this object's life, so no member may be touched after it.
  if (releaseHandler)
    releaseHandler(this);
  else
    Destroy();
}

Aabb GameEntity::GetWorldBounds() const {
  Aabb box = GetLocalBounds();
  const float* position = GetPosition();
  for (int i = 0; i < 3; ++i) {
    box.min[i] += position[i];
    box.max[i] += position[i];
  }
  return box;
}
