#include "Entities/DirectionalMovingContainer.h"

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/MovingContainerRecords.h"
#include "GameLevel/LevelFrameState.h"

namespace {

const char* NameOf(const DataEntity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

}  // namespace

DirectionalMovingContainer::DirectionalMovingContainer(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), EntityContainer(entityTemplate) {}

void DirectionalMovingContainer::OnCreated() {
  if (!(GetFlags() & kFlagLibrary)) {
    ReadVec3(*this, "InitialOffset", initialOffset);
    float speedFactor = 1.0f;
    ReadFloat(*this, "SpeedFactor", speedFactor);
    ReadVec3(*this, "Direction", direction_);
    for (float& d : direction_) d *= speedFactor;
    // A container that no chunk is building (one placed in a plain scene) moves at its own speed.
    const ChunkGridNode* chunk = BuildingChunk();
    const float runSpeed = chunk ? chunk->defaultSpeed : 1.0f;
    for (int k = 0; k < 3; ++k) velocity[k] = direction_[k] * runSpeed;
    // Made in a scene rather than spawned, it starts where it stands; a spawner places it again.
    StartHere();
  }
  ResetMotion();
  EntityContainer::OnCreated();
}

void DirectionalMovingContainer::OnSpawned() {
  // A pooled container made before its chunk (the pools are filled while the level loads), or
  // used by an earlier chunk, runs at the speed of the chunk spawning it now, as a new one would.
  const ChunkGridNode* chunk = BuildingChunk();
  if (chunk && !(GetFlags() & kFlagLibrary)) {
    for (int k = 0; k < 3; ++k) velocity[k] = direction_[k] * chunk->defaultSpeed;
  }
  StartHere();
}

const ChunkGridNode* DirectionalMovingContainer::BuildingChunk() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks ? chunks->GetBuildingChunk() : nullptr;
}

void DirectionalMovingContainer::StartHere() {
  elapsed = 0.0f;
  const float* p = GetPosition();
  for (int k = 0; k < 3; ++k) startPoint[k] = p[k] + initialOffset[k];
  float local[3];
  WorldToLocal(startPoint, local);
  SetPosition(local, 0);
  // The next move starts from here, not from where the container stood before it was placed.
  SyncStoredPosition();
}

void DirectionalMovingContainer::Reset(std::uint8_t argument) {
  CompoundEntity::Reset(argument);
  ResetSelf(argument);
}

void DirectionalMovingContainer::Update() {
  EntityContainer::Update();
  ApplyStoredPosition();
}

void DirectionalMovingContainer::ResetSelf(std::uint8_t argument) {
  ResetMotion();
  EntityContainer::ResetSelf(argument);
}

void DirectionalMovingContainer::CollectSpawnRecords(std::vector<SpawnRecord>& records) {
  if (GameEntity* entity = ResolveEntityReference(*this, "DirectionalMovingContainer", NameOf(*this), true)) {
    SpawnRecord record;
    record.definition = entity;
    records.push_back(record);
  }
}

void DirectionalMovingContainer::CountPooledEntities(PooledCounts& counts) {
  CountPooledEntity(ResolveEntityReference(*this, "DirectionalMovingContainer", NameOf(*this), false), counts);
}

void DirectionalMovingContainer::Move(float position[3]) {
  elapsed += LevelFrameState::Instance().frameTimeS;
  for (int k = 0; k < 3; ++k) position[k] = startPoint[k] + velocity[k] * elapsed;
}
