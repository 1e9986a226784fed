/*
 * Reads a chunk's grid record, expands its used cells into spawn records and sorts the spawned
 * children into lists and maps for quick lookup. Cell coordinates become local offsets by
 * multiplying with the cell size, and the entry and exit points derived this way serve both to
 * join chunks and to define the guide line. Children enter through OnChildAdded and leave through
 * OnChildRemoved, which must apply matching conditions. The maps are keyed by world x, so a move
 * of the chunk makes their keys stale and forces a rebuild.
 */
#include "Entities/Chunks/ChunkGridNode.h"

#include <algorithm>
#include <cmath>

#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/EntityGenerator.h"
#include "Entities/PathEntity.h"
#include "Entities/RespawnPoint.h"
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace {

const kiv::String kNodes = "Nodes";
const kiv::String kSize = "Size";
const kiv::String kMinActivityBoundX = "MinActivityBoundX";
const kiv::String kMaxActivityBoundX = "MaxActivityBoundX";
const kiv::String kDefaultSpeed = "DefaultSpeed";
const kiv::String kAttachIn = "AttachIn";
const kiv::String kAttachOut = "AttachOut";
const kiv::String kIsWarmUp = "IsWarmUp";
const kiv::String kIsWow = "IsWow";
const kiv::String kUseCamSpline = "UseCamSpline";
const kiv::String kRingsScore = "RingsScore";
const kiv::String kRingsCollectible = "RingsCollectible";
const kiv::String kNodesUsed = "NodesUsed";
const kiv::String kLocation = "Location";
const kiv::String kNodeEntities = "NodeEntities";

// A run position: the world position projected on the run axis (the world x).
float RunPosition(const Entity& entity) { return entity.GetPosition()[0]; }

// The fraction of x between a and b, clamped to [0, 1]; 0 (the start) when the span has no
// length, where the division would give no number.
float Fraction(float x, float a, float b) {
  const float span = b - a;
  if (span == 0.0f) return 0.0f;
  // std::clamp needs its bounds in order, while the span may run backwards. With a = 10, b = 0 and
  // x = 4 the result is (4 - 10) / -10 = 0.6.
  const float t = (std::clamp(x, std::min(a, b), std::max(a, b)) - a) / span;
  return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

ChunkGridNode::ChunkGridNode(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), EntityContainer(entityTemplate) {}

ChunkGridNode::~ChunkGridNode() = default;

void ChunkGridNode::ReadParameters() {
  GameEntity::SyncTransformFromNode();
  GetVec2f(kNodes, nodes);
  GetVec2f(kSize, size);
  GetFloat(kMinActivityBoundX, &minActivityBoundX);
  GetFloat(kMaxActivityBoundX, &maxActivityBoundX);
  // A negative speed means not yet set. Once a value of 0 or more is in place, reading the record
  // again keeps it.
  if (defaultSpeed < 0.0f) GetFloat(kDefaultSpeed, &defaultSpeed);
  GetVec2f(kAttachIn, attachIn);
  GetVec2f(kAttachOut, attachOut);
  GetU8(kIsWarmUp, &isWarmUp);
  GetU8(kIsWow, &isWow);
  // An attach point of (0, 2) with cells of (10, 5) gives the local point (0, 0, 10): the second
  // grid axis maps to z, and y stays 0.
  entryPoint[0] = attachIn[0] * size[0];
  entryPoint[1] = 0.0f;
  entryPoint[2] = attachIn[1] * size[1];
  exitPoint[0] = attachOut[0] * size[0];
  exitPoint[1] = 0.0f;
  exitPoint[2] = attachOut[1] * size[1];
  GetU8(kUseCamSpline, &useCamSpline);
  // The record can be read more than once, so points of an earlier read are dropped first.
  camLine.clear();
  if (useCamSpline) {
    // The chunk's own record carries the path keys: a temporary path entity reads them.
    auto* line = new PathEntity(GetTemplate());
    line->Create(this);
    if (const Path* path = line->GetPath()) {
      const float* p = GetPosition();
      for (std::int32_t i = 0; i < path->PointCount(); ++i) {
        const float* q = path->Point(i);
        // Stored relative to the chunk, so the line follows when the chunk is placed elsewhere;
        // EvaluateAt adds the current position back.
        camLine.push_back({q[0] - p[0], q[1] - p[1], q[2] - p[2]});
      }
    }
    line->Unlink();
  }
  GetU32(kRingsScore, &ringsScore);
  GetU32(kRingsCollectible, &ringsCollectible);
}

void ChunkGridNode::CollectChildren(std::vector<SpawnRecord>& records) {
  const std::shared_ptr<EntityParam> used = FindParam(kNodesUsed);
  if (!used) return;  // the lookup logged it; a chunk without used cells spawns nothing
  mirel::Project* project = mirel::Project::Instance();
  for (std::uint32_t i = 0; i < used->GetCount(); ++i) {
    const DataEntity* cell = used->GetEntityAt(i);
    if (!cell) continue;
    float location[2] = {0, 0};
    cell->GetVec2f(kLocation, location);
    // Location (3, 2) with cells of (10, 5) puts the spawn at x 30, z 10, local to the chunk.
    const float u = location[0] * size[0], v = location[1] * size[1];
    const std::shared_ptr<EntityParam> paths = cell->FindParam(kNodeEntities);
    if (!paths) continue;
    for (std::uint32_t k = 0; k < paths->GetCount(); ++k) {
      const mirel::Path* path = paths->GetPathAt(k);
      // A bad reference costs only its own entry: it is logged with the cell's offset and the
      // cell's other entities are still collected.
      if (!path || path->components.Empty()) {
        KIV_LOG(kiv::kLogError, "[%s] Reference to entity is empty. Grid node - '%s' at position [%.2f; %.2f]",
                "ChunkGridNode", GetName().CStr(), u, v);
        continue;
      }
      // Without a project no reference can be resolved, so each one is reported as not found.
      GameEntity* definition = project ? kiv::Cast<GameEntity>(project->FindEntity(*path)) : nullptr;
      if (!definition) {
        KIV_LOG(kiv::kLogError, "[%s] Can't find entity by path - '%s'. Grid node - '%s' at position [%.2f; %.2f]",
                "ChunkGridNode", path->ToText().c_str(), GetName().CStr(), u, v);
        continue;
      }
      // Two references to the same definition yield two records, one for each entity to spawn.
      SpawnRecord record;
      record.definition = definition;
      record.position[0] = u;
      record.position[2] = v;
      records.push_back(record);
    }
  }
}

// Goes through the same records that spawning uses, so a definition listed in three cells is
// counted three times. Nothing is spawned here.
void ChunkGridNode::CountPooledEntities(PooledCounts& counts) {
  std::vector<SpawnRecord> records;
  CollectChildren(records);
  for (const SpawnRecord& record : records) CountPooledEntity(record.definition, counts);
}

// The base container takes the child in first; then the child is sorted into the lists, and last
// into the position maps.
void ChunkGridNode::OnChildAdded(GameEntity* child) {
  EntityContainer::OnChildSpawned(child);
  ClassifyChild(child);
  RegisterPointChild(child);
}

// Descends through nested containers and sorts only their leaves, so a container itself is never
// listed. Each leaf is handled by the first type that fits. Since a child can arrive twice, the
// branches that store pointers have to cope with repeats.
void ChunkGridNode::ClassifyChild(GameEntity* child) {
  if (auto* container = kiv::Cast<EntityContainer>(child)) {
    container->ForEachChild([this](GameEntity* grandChild) { ClassifyChild(grandChild); });
    return;
  }
  if (auto* collectible = kiv::Cast<CollectibleEntity>(child)) {
    const CollectibleDef* definition = collectible->GetDefinition();
    // A container's rings reach the chunk with the container and again one by one.
    if (definition && definition->type == CollectibleTypeDef::kRing &&
        std::find(collectibles.begin(), collectibles.end(), collectible) == collectibles.end()) {
      collectibles.push_back(collectible);
    }
    return;
  }
  if (auto* enemy = kiv::Cast<BaseEnemyEntity>(child)) {
    MgrEnemies* enemies = MgrEnemies::Instance();
    if (!enemies) return;
    // Fixed by the first enemy and then kept, so that all enemies of the chunk are registered and
    // unregistered under one track even if the current track changes meanwhile. Without a chunk
    // manager the track is 0.
    if (enemiesTrack < 0) {
      MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
      enemiesTrack = chunks ? static_cast<std::int32_t>(chunks->GetCurrentTrackIndex()) : 0;
    }
    // A container's enemies may reach the chunk with the container and again one by one.
    enemies->UnregisterEnemy(enemiesTrack, this, enemy);
    enemies->RegisterEnemy(enemiesTrack, this, enemy);
    return;
  }
  // The runner's rays look for breakables only in a chunk that holds one.
  if (kiv::IsKindOf<BreakableEntity>(child)) {
    hasBreakables = 1;
    return;
  }
  if (auto* generator = kiv::Cast<EntityGenerator>(child)) {
    // Generators with a nonzero override are left out of the list. OnChildRemoved makes the same
    // test before it removes one.
    if (generator->activationOverride == 0 &&
        std::find(generators.begin(), generators.end(), generator) == generators.end()) {
      generators.push_back(generator);
    }
  }
}

void ChunkGridNode::RegisterPointChild(GameEntity* child) {
  if (auto* container = kiv::Cast<EntityContainer>(child)) {
    container->ForEachChild([this](GameEntity* grandChild) { RegisterPointChild(grandChild); });
    return;
  }
  if (auto* respawn = kiv::Cast<RespawnPoint>(child)) {
    // Two respawn points at the same x share one key and the later one replaces the earlier,
    // whereas the multimap below keeps both posts.
    respawnPoints[RunPosition(*respawn)] = respawn;
  } else if (auto* checkpole = kiv::Cast<GimmickEntityCheckpole>(child)) {
    checkpoles.emplace(RunPosition(*checkpole), checkpole);
  }
}

// Rebuilds from scratch, because the keys are positions and an entry filed under an old x cannot
// simply be updated in place.
void ChunkGridNode::RegisterChildren() {
  respawnPoints.clear();
  checkpoles.clear();
  ForEachChild([this](GameEntity* child) { RegisterPointChild(child); });
}

void ChunkGridNode::TransformChangedHook(std::uint32_t flags) {
  EntityContainer::TransformChangedHook(flags);
  // The children follow the chunk only after this hook; they are brought along first so that the
  // maps are keyed by where they now stand.
  RefreshLinks(2);
  RegisterChildren();
}

void ChunkGridNode::OnChildRemoved(GameEntity* child, bool removeHere) {
  EntityContainer::RemoveChild(child, removeHere);
  // The list holds GameEntity pointers, so the child can be removed by address without finding out
  // its type.
  collectibles.remove(child);
  // Searched by pointer rather than by key, since the post may no longer stand at the x it was
  // filed under. Erasing returns the next iterator, so the loop advances only when nothing was
  // erased.
  for (auto it = checkpoles.begin(); it != checkpoles.end();) {
    it = static_cast<GameEntity*>(it->second) == child ? checkpoles.erase(it) : std::next(it);
  }
  if (auto* enemy = kiv::Cast<BaseEnemyEntity>(child)) {
    // Under the track it was registered with, even when the current track has changed since.
    if (MgrEnemies* enemies = MgrEnemies::Instance(); enemies && enemiesTrack >= 0)
      enemies->UnregisterEnemy(enemiesTrack, this, enemy);
  }
  if (auto* generator = kiv::Cast<EntityGenerator>(child)) {
    if (generator->activationOverride == 0) generators.remove(generator);
  }
}

// Solves for the position at which the two joining points coincide. With the other chunk at x 100,
// its exit at 50 and this entry at 10, the chunk goes to x 140 and both points lie at 150. Only
// positions are added, so rotation plays no part.
void ChunkGridNode::AttachTo(const ChunkGridNode& other, bool after) {
  const float* op = other.GetPosition();
  const float* otherPoint = after ? other.exitPoint : other.entryPoint;
  const float* ownPoint = after ? entryPoint : exitPoint;
  const float at[3] = {op[0] + otherPoint[0] - ownPoint[0], op[1] + otherPoint[1] - ownPoint[1],
                       op[2] + otherPoint[2] - ownPoint[2]};
  SetPosition(at);
}

float ChunkGridNode::EvaluateAt(float x) const {
  const float* p = GetPosition();
  // Also covers a chunk that asks for a camera line but got no points from its path. With the
  // entry at x 0, height 0 and the exit at x 100, height 20, x = 25 gives t = 0.25 and a height of
  // 5.
  if (!useCamSpline || camLine.empty()) {
    const float entryX = p[0] + entryPoint[0], entryZ = p[2] + entryPoint[2];
    const float exitX = p[0] + exitPoint[0], exitZ = p[2] + exitPoint[2];
    const float t = Fraction(x, entryX, exitX);
    return exitZ * t + entryZ * (1.0f - t);
  }
  auto point = [&](std::size_t k, int axis) { return p[axis] + camLine[k][axis]; };
  const std::size_t last = camLine.size() - 1;
  // The line may have been drawn against the run direction, so the ends are ordered by x before
  // testing whether x lies beyond them.
  const bool firstLower = point(0, 0) <= point(last, 0);
  const std::size_t lower = firstLower ? 0 : last, upper = firstLower ? last : 0;
  if (x < point(lower, 0)) return point(lower, 2);
  if (x > point(upper, 0)) return point(upper, 2);
  for (std::size_t k = 0; k < last; ++k) {
    const float a = point(k, 0), b = point(k + 1, 0);
    // Each segment is tested with its ends in either order. Where the line doubles back over the
    // same x, the first matching segment in point order decides.
    if (x < std::min(a, b) || x > std::max(a, b)) continue;
    const float t = Fraction(x, a, b);
    return point(k + 1, 2) * t + point(k, 2) * (1.0f - t);
  }
  return 0.0f;
}

// Measures against the straight line from entry to exit even when the chunk has a camera line, so
// the result can differ from a comparison with EvaluateAt. An object at height 8 over a guide
// height of 5 gives 3; below the line the result is negative. Past either end the height of that
// end is used.
float ChunkGridNode::LateralOffsetAt(const Entity& object) const {
  const float* p = GetPosition();
  const float* q = object.GetPosition();
  const float entry[3] = {p[0] + entryPoint[0], p[1] + entryPoint[1], p[2] + entryPoint[2]};
  const float exit[3] = {p[0] + exitPoint[0], p[1] + exitPoint[1], p[2] + exitPoint[2]};
  const float t = Fraction(q[0], entry[0], exit[0]);
  // The guide point's height; the game's up direction is +z.
  const float guideZ = exit[2] * t + entry[2] * (1.0f - t);
  return q[2] - guideZ;
}

bool ChunkGridNode::ActivateNextCheckpole() {
  if (!activated) return false;
  float runnerX = 0.0f;
  const GameLevel* level = GameLevel::Current();
  // Without a level or a runner position there is nothing to measure from, and no post is touched.
  if (!level || !level->Runner().X(runnerX)) return false;
  for (auto& [at, checkpole] : checkpoles) {
    // The map supplies the order, but the distance is taken from the post's present position. With
    // the runner at x 100, a post at 114 is passed over and one at 115 is accepted.
    if (checkpole->GetPosition()[0] < runnerX + 15.0f) continue;
    checkpole->enabled = 1;
    checkpole->Activate();
    return true;
  }
  return false;
}

std::vector<CollectibleEntity*> ChunkGridNode::FindCollectiblesNear(const float point[3], float radius,
                                                                    float maxX) const {
  std::vector<CollectibleEntity*> found;
  for (GameEntity* child : collectibles) {
    auto* collectible = child ? kiv::Cast<CollectibleEntity>(child) : nullptr;
    if (!collectible || collectible->state != CollectibleEntity::kWaiting) continue;
    const float* at = collectible->Entity::GetPosition();
    // Written as a negated comparison so that a position that is not a number is rejected too; a
    // ring exactly at maxX is left out.
    if (!(at[0] < maxX)) continue;
    const float d[3] = {at[0] - point[0], at[1] - point[1], at[2] - point[2]};
    // The limit is strict: an offset of (3, 4, 0) has length 5 and is not found with a radius of
    // 5.
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < radius) found.push_back(collectible);
  }
  return found;
}
