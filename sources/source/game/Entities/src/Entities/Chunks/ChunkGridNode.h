#pragma once
// A chunk of the level: a container built from a chunk template ("NodeGrid" record) that
// describes a side view as a grid. "Size" is one cell (x along the run, y upward); "NodesUsed"
// lists the used cells, each with its "Location" (in cells) and the entities to spawn there
// ("NodeEntities"). "AttachIn" and "AttachOut" (in cells) are where the chunk is entered and left;
// the chunk manager places chunks end to end by them (AttachTo). The chunk keeps lists and maps of
// its special children for the gimmicks, collectibles, bosses and abilities: respawn points and
// checkpoint posts by run position (world x), the ring collectibles and the entity generators.
//
// Axes: x is the run direction, z is up, y is across; a cell (u, v) is at (u Size.x, 0, v Size.y).
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Entities/EntityContainer.h"

class CollectibleEntity;
class EntityGenerator;
class RespawnPoint;
class GimmickEntityCheckpole;

class ChunkGridNode : public EntityContainer {
  DECLARE_TYPE_IDENTITY(ChunkGridNode, "ChunkGridNode", EntityContainer)
 public:
  explicit ChunkGridNode(const EntityTemplate& entityTemplate);
  ~ChunkGridNode() override;

  bool IsPoolable() const override { return false; }
  void SyncTransformFromNode() override { ReadParameters(); }
  void RemoveChild(GameEntity* child, bool removeHere) override { OnChildRemoved(child, removeHere); }
  void CollectSpawnRecords(std::vector<SpawnRecord>& records) override { CollectChildren(records); }
  void OnChildSpawned(GameEntity* child) override { OnChildAdded(child); }
  void CountPooledEntities(PooledCounts& counts) override;
  void TransformChangedHook(std::uint32_t flags) override;

  // GameEntity::SyncTransformFromNode, then the record (see the file comment), the entry and exit
  // points, the camera line and the ring counts.
  void ReadParameters();
  void CollectChildren(std::vector<SpawnRecord>& records);
  void OnChildAdded(GameEntity* child);
  void OnChildRemoved(GameEntity* child, bool removeHere);
  // Rebuilds the respawn points and checkpoint posts from the current children (their world x).
  virtual void RegisterChildren();

  // Moves the chunk so that its entry meets other's exit (after) or its exit meets other's entry.
  void AttachTo(const ChunkGridNode& other, bool after);
  // The height of the chunk's guide line at run position x (the camera line when there is one,
  // else the line from entry to exit); beyond the ends, the end's height.
  float EvaluateAt(float x) const;
  // How far above the guide line (from entry to exit) the entity stands.
  float LateralOffsetAt(const Entity& object) const;
  // Enables and activates the first checkpoint post, by run position, at least 15 units ahead of
  // the main character; false when the chunk is not activated or there is none.
  bool ActivateNextCheckpole();
  // The chunk's waiting rings (state 1: neither hidden, pulled nor collected), in list order, whose
  // x is below maxX and whose distance to the point is below the radius (the rings a runner left
  // behind near a buddy).
  std::vector<CollectibleEntity*> FindCollectiblesNear(const float point[3], float radius, float maxX) const;

  float nodes[2] = {0, 0};
  float size[2] = {0, 0};
  float attachIn[2] = {0, 0};
  float attachOut[2] = {0, 0};
  float entryPoint[3] = {0, 0, 0};
  float exitPoint[3] = {0, 0, 0};
  float minActivityBoundX = 0.0f;
  float maxActivityBoundX = 0.0f;
  float defaultSpeed = -1.0f;
  std::map<float, RespawnPoint*> respawnPoints;
  std::uint8_t useCamSpline = 0;
  std::vector<std::array<float, 3>> camLine;  // relative to the chunk's position
  std::uint8_t hasBreakables = 0;
  std::list<GameEntity*> collectibles;
  std::list<EntityGenerator*> generators;
  // The track the chunk's enemies are registered under with the enemy registry (the chunk
  // streaming's current track when the first one was spawned; -1 before).
  std::int32_t enemiesTrack = -1;
  std::multimap<float, GimmickEntityCheckpole*> checkpoles;
  std::uint32_t ringsScore = 0;
  std::uint32_t ringsCollectible = 0;
  std::uint8_t isWarmUp = 0;
  std::uint8_t isWow = 0;

 private:
  void ClassifyChild(GameEntity* child);
  void RegisterPointChild(GameEntity* child);
};
