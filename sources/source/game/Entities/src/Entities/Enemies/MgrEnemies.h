#pragma once
// MgrEnemies: the enemy registry, by chunk grid and chunk node. The chunk streaming registers the
// enemies it places under the chunk grid's index and their chunk node; the boss fight registers its
// boss with no chunk node. It answers the runner's sweep (boxes overlapping a box) and the radius
// queries of the current chunk node, switches every enemy of a chunk grid to its converted look and
// back, and tells the main character, each time the current chunk node changes, whether enemies are
// to be expected there. One per level, reachable process-wide while it exists. Enemies are not
// owned; entries are made on first use and never removed.
#include <cstdint>
#include <map>
#include <vector>

#include "GameLevel/LevelManagerBase.h"
#include "Math/Aabb.h"
#include "core/Signal.h"

class BaseEnemyEntity;
class ChunkGridNode;

// One enemy box met by the overlap query: the enemy and the first of its boxes that overlaps.
struct EnemyBoxHit {
  BaseEnemyEntity* enemy = nullptr;
  Aabb box;
};

class MgrEnemies : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrEnemies, "MgrEnemies", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0xC4;

  // Sets the flags, becomes the process-wide manager and listens to the chunk streaming's
  // current-chunk notification (when a chunk streaming exists).
  MgrEnemies();
  // Stops listening and clears the process-wide pointer when it is this one.
  ~MgrEnemies() override;
  MgrEnemies(const MgrEnemies&) = delete;
  MgrEnemies& operator=(const MgrEnemies&) = delete;

  // The manager of the current level, or null.
  static MgrEnemies* Instance();

  // Appends the enemy to the list of (gridIndex, node); an enemy registered into a converted grid
  // puts on its converted look at once.
  void RegisterEnemy(std::int32_t gridIndex, ChunkGridNode* node, BaseEnemyEntity* enemy);
  // Removes every occurrence of the enemy from the list of (gridIndex, node); its look is left.
  void UnregisterEnemy(std::int32_t gridIndex, ChunkGridNode* node, BaseEnemyEntity* enemy);
  // Records the grid's converted state and applies it to every registered enemy of the grid.
  void SetGroupConverted(std::int32_t gridIndex, bool on);
  // Appends, for each untouched enemy of the current chunk node and then of the grid's enemies
  // with no node, the first of its world collision boxes that overlaps the query (strictly, on
  // every axis).
  void FindOverlappingEnemyBoxes(std::int32_t gridIndex, const Aabb& query, std::vector<EnemyBoxHit>& out) const;
  // The enemies of the same two lists whose world position lies strictly within the radius.
  std::vector<BaseEnemyEntity*> FindEnemiesNear(std::int32_t gridIndex, const float point[3], float radius) const;
  // Whether the list of (gridIndex, node) exists and is not empty.
  bool HasChunkEnemies(std::int32_t gridIndex, ChunkGridNode* node) const;
  // The current chunk node changed: tells the main character whether enemies are to be expected.
  void OnChunkNodeChanged(ChunkGridNode* previous, ChunkGridNode* node);

  bool IsGroupConverted(std::int32_t gridIndex) const;

 private:
  using NodeLists = std::map<ChunkGridNode*, std::vector<BaseEnemyEntity*>>;

  // The lists the queries walk, in order: the current chunk node's (when the grid has one), then
  // the grid's enemies with no node.
  template <typename Fn>
  void ForQueryLists(std::int32_t gridIndex, Fn&& fn) const;

  std::map<std::int32_t, NodeLists> registry_;
  std::map<std::int32_t, bool> groupConverted_;
  kiv::ScopedConnection chunkChanged_;
};
