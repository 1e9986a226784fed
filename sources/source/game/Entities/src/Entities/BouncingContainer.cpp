#include "Entities/BouncingContainer.h"

#include <algorithm>
#include <cmath>

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/MovingContainerRecords.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/PhysicsWorld.h"

namespace {

constexpr float kTiny = 1.1920929e-7f;  // 2^-23

const char* NameOf(const DataEntity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// The physics world's gravity; none without a level world.
void WorldGravity(float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  GameLevel* level = GameLevel::Current();
  if (PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr) world->GetGravity(out);
}

// The ground height under x: the chunk streaming's cached height of the current chunk (0 without
// chunk streaming).
float GroundAt(float x) {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks ? chunks->GetCurrentChunkOffset(x) : 0.0f;
}

}  // namespace

BouncingContainer::BouncingContainer(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), EntityContainer(entityTemplate) {}

void BouncingContainer::OnCreated() {
  if (!(GetFlags() & kFlagLibrary)) {
    ReadFloat(*this, "RestitutionFactorX", restitutionX);
    ReadFloat(*this, "RestitutionFactorZ", restitutionZ);
    ReadFloat(*this, "GravityFactor", gravityFactor);
    bool set = false;
    if (ReadBool(*this, "IsOverrideSize", set)) overrideSizeSet = set ? 1 : 0;
    if (overrideSizeSet) ReadFloat(*this, "OverrideSize", overrideSize);
    ReadFloat(*this, "MaxBouncingHeight", maxBouncingHeight);
  }
  ResetMotion();
  // Made in a scene rather than spawned, it is launched from where it stands.
  std::copy(storedPosition, storedPosition + 3, launchOrigin);
  EntityContainer::OnCreated();
}

void BouncingContainer::OnSpawned() {
  // The stored position is where the container stood when it was last reset or created; the
  // launch starts where the spawner has just placed it.
  SyncStoredPosition();
  bouncing = 1;
  std::copy(storedPosition, storedPosition + 3, launchOrigin);
  elapsed = 0.0f;
}

void BouncingContainer::Reset(std::uint8_t argument) {
  CompoundEntity::Reset(argument);
  ResetSelf(argument);
}

void BouncingContainer::Update() {
  EntityContainer::Update();
  ApplyStoredPosition();
}

void BouncingContainer::ResetSelf(std::uint8_t argument) {
  ResetMotion();
  EntityContainer::ResetSelf(argument);
  bouncing = 0;
  std::fill(launchOrigin, launchOrigin + 3, 0.0f);
  std::fill(velocity, velocity + 3, 0.0f);
  static const float kOrigin[3] = {0, 0, 0}, kIdentity[4] = {0, 0, 0, 1}, kUnit[3] = {1, 1, 1};
  ForEachChild([](GameEntity* child) { child->SetTransform(kOrigin, kIdentity, kUnit); });
}

GameEntity* BouncingContainer::Template(bool log) const {
  return ResolveEntityReference(*this, "BouncingContainer", NameOf(*this), log);
}

void BouncingContainer::CollectSpawnRecords(std::vector<SpawnRecord>& records) {
  if (GameEntity* entity = Template(true)) {
    SpawnRecord record;
    record.definition = entity;
    records.push_back(record);
  }
}

void BouncingContainer::CountPooledEntities(PooledCounts& counts) { CountPooledEntity(Template(false), counts); }

void BouncingContainer::Move(float position[3]) {
  if (!bouncing) return;
  float gravity[3];
  WorldGravity(gravity);
  const float g3[3] = {gravityFactor * gravity[0], gravityFactor * gravity[1], gravityFactor * gravity[2]};
  float step = LevelFrameState::Instance().frameTimeS;
  for (int reflections = 0;;) {
    elapsed += step;
    const float t = elapsed;
    float n[3];
    for (int k = 0; k < 3; ++k) n[k] = launchOrigin[k] + velocity[k] * t + 0.5f * g3[k] * t * t;
    const float bottom = overrideSizeSet ? -overrideSize : GetLocalBounds().min[2];
    const float ground = GroundAt(n[0]);
    if (n[2] + bottom > ground) {
      std::copy(n, n + 3, position);
      return;
    }

    // The ground is met: where along this frame's line the bottom crosses the ground height.
    const float previousBottom = position[2] + bottom;
    const float newBottom = n[2] + bottom;
    float contactX = n[0];
    if (newBottom != previousBottom)
      contactX = position[0] + (n[0] - position[0]) * (ground - previousBottom) / (newBottom - previousBottom);
    const float contact[3] = {contactX, n[1], ground - bottom};

    // When the arc reached the contact height.
    float tc = 0.0f;
    const float rise = contact[2] - launchOrigin[2];
    if (std::fabs(rise) > kTiny) {
      const float vz = velocity[2], gz = g3[2];
      if (gz == 0.0f) {
        // Without gravity the arc is a line.
        tc = vz != 0.0f ? rise / vz : 0.0f;
      } else {
        const float d = vz * vz - 2.0f * gz * (launchOrigin[2] - contact[2]);
        if (d < 0.0f) {
          tc = 0.0f;
        } else if (d == 0.0f) {
          tc = -vz / gz;
        } else {
          const float root = std::sqrt(d);
          tc = std::max((root - vz) / gz, (-vz - root) / gz);
        }
      }
    }

    // The velocity at the contact, reflected on the ground's normal (0, 0, 1).
    const float v[3] = {velocity[0] + g3[0] * tc, velocity[1] + g3[1] * tc, velocity[2] + g3[2] * tc};
    const float r[3] = {v[0], v[1], -v[2]};
    const float cap = std::sqrt(-2.0f * g3[2] * maxBouncingHeight);
    const float next[3] = {restitutionX * r[0], r[1], std::min(restitutionZ * r[2], cap)};
    const float speed = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
    std::copy(contact, contact + 3, position);
    if (speed <= kTiny) {
      bouncing = 0;
      return;
    }
    std::copy(next, next + 3, velocity);
    bouncing = 1;
    std::copy(contact, contact + 3, launchOrigin);
    elapsed = 0.0f;
    // A contact before the launch: the move goes on from the contact for the time it was early.
    if (tc >= 0.0f || ++reflections >= kMaxReflectionsPerMove) return;
    step = -tc;
  }
}
