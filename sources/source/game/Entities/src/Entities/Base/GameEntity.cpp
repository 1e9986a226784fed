#include "Entities/Base/GameEntity.h"

#include <algorithm>
#include <cmath>

#include "mirel/SceneTree.h"

GameEntity::GameEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), ScriptEntity(entityTemplate) {
  SetRenderFlag(true);
  SetUpdateFlag(true);
}

GameEntity::~GameEntity() = default;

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
void GameEntity::Reset(std::uint8_t) {}
void GameEntity::InitFromRecord(GameEntity*) {}
void GameEntity::Create(GameEntity*) {}

void GameEntity::SetUpdateEnabled(bool on) {
  if (((GetFlags() & kFlagUpdate) != 0) != on) SetUpdateFlag(on);
}

void GameEntity::SetRenderEnabled(bool on) {
  if (((GetFlags() & kFlagRender) != 0) != on) SetRenderFlag(on);
}

void GameEntity::LocalToWorld(const float*, const float*, const float*) {}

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
  return 0.5f * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

void GameEntity::GetTargetAimPosition(float out[3]) const { GetTargetPosition(out); }

bool GameEntity::Activate() { return false; }
bool GameEntity::Deactivate() { return false; }
bool GameEntity::UpdateActivityByRange(float, float) { return false; }

const Aabb& GameEntity::GetLocalBounds() const {
  static const Aabb kDefaultBounds(-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f);
  return kDefaultBounds;
}

void GameEntity::UpdateParentBounds() {}
void GameEntity::RemoveChild(GameEntity*, bool) {}
void GameEntity::RefreshTexts() {}
void GameEntity::SetActive(bool, bool) {}

bool GameEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  return Entity::GetNodeTransform(nodeName, outPosition, outRotation);
}

void GameEntity::SetActiveState(bool, bool) {}

void GameEntity::SetUpdateFlag(bool on) { SetFlag(kFlagUpdate, on); }
void GameEntity::SetRenderFlag(bool on) { SetFlag(kFlagRender, on); }
