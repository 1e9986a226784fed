/*
 * Keeps enemy pointers in lists keyed by grid index and then by chunk node, where null is a valid
 * node key. Registration fills the lists; the box and radius queries read at most two of them
 * through ForQueryLists. The converted state is stored per grid beside the lists, so that it also
 * reaches enemies registered later. An enemy has to be unregistered under the same grid and node
 * it was registered with, or its pointer stays in the other list.
 */
#include "Entities/Enemies/MgrEnemies.h"

#include <algorithm>
#include <cmath>

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Runner.h"

namespace {
MgrEnemies* g_instance = nullptr;

// Strict on both sides: boxes that only touch do not overlap.
bool Overlaps(const Aabb& box, const Aabb& query) {
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negated "overlaps" test, so a NaN bound also counts as no overlap.
    if (!(box.min[axis] < query.max[axis] && box.max[axis] > query.min[axis])) return false;
  }
  return true;
}

std::int32_t CurrentGridIndex() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  // Without a chunk streamer the index falls back to grid 0.
  return chunks ? static_cast<std::int32_t>(chunks->GetCurrentTrackIndex()) : 0;
}

}  // namespace

MgrEnemies::MgrEnemies() : LevelManagerBase(kFlags) {
  g_instance = this;
  // The connection is tried once, here: a streamer created after this manager is not listened to.
  if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
    chunkChanged_ = chunks->currentChunkChanged.Connect(
        [this](ChunkGridNode* previous, ChunkGridNode* node) { OnChunkNodeChanged(previous, node); });
  }
}

MgrEnemies::~MgrEnemies() {
  chunkChanged_.Disconnect();
  // A newer manager may have taken over the pointer already; it is then left in place.
  if (g_instance == this) g_instance = nullptr;
}

MgrEnemies* MgrEnemies::Instance() { return g_instance; }

void MgrEnemies::RegisterEnemy(std::int32_t gridIndex, ChunkGridNode* node, BaseEnemyEntity* enemy) {
  registry_[gridIndex][node].push_back(enemy);
  // try_emplace keeps a state recorded earlier and enters false just for a grid not seen before.
  const bool converted = groupConverted_.try_emplace(gridIndex, false).first->second;
  if (!enemy || !converted) return;
  // Enemies of other types, such as the boss, are registered but get no converted look.
  if (EnemyEntity* ordinary = kiv::Cast<EnemyEntity>(enemy)) ordinary->SetConverted(true);
}

void MgrEnemies::UnregisterEnemy(std::int32_t gridIndex, ChunkGridNode* node, BaseEnemyEntity* enemy) {
  std::vector<BaseEnemyEntity*>& list = registry_[gridIndex][node];
  list.erase(std::remove(list.begin(), list.end(), enemy), list.end());
}

void MgrEnemies::SetGroupConverted(std::int32_t gridIndex, bool on) {
  // Recorded before the lookup, so that a grid without enemies still remembers it for those to
  // come.
  groupConverted_[gridIndex] = on;
  auto grid = registry_.find(gridIndex);
  if (grid == registry_.end()) return;
  for (auto& [node, list] : grid->second) {
    for (BaseEnemyEntity* enemy : list) {
      if (!enemy) continue;
      if (EnemyEntity* ordinary = kiv::Cast<EnemyEntity>(enemy)) ordinary->SetConverted(on);
    }
  }
}

bool MgrEnemies::IsGroupConverted(std::int32_t gridIndex) const {
  auto found = groupConverted_.find(gridIndex);
  return found != groupConverted_.end() && found->second;
}

// fn gets the stored lists by reference, so it must not register or unregister enemies while it
// walks one.
template <typename Fn>
void MgrEnemies::ForQueryLists(std::int32_t gridIndex, Fn&& fn) const {
  auto grid = registry_.find(gridIndex);
  if (grid == registry_.end()) return;
  const NodeLists& lists = grid->second;
  // Past the last node there is no current node: the grid's list without a node is then walked
  // once, below, not twice.
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  if (ChunkGridNode* current = chunks ? chunks->GetCurrentChunk() : nullptr) {
    auto list = lists.find(current);
    if (list != lists.end()) fn(list->second);
  }
  auto nodeless = lists.find(nullptr);
  if (nodeless != lists.end()) fn(nodeless->second);
}

void MgrEnemies::FindOverlappingEnemyBoxes(std::int32_t gridIndex, const Aabb& query,
                                           std::vector<EnemyBoxHit>& out) const {
  std::vector<Aabb> boxes;
  ForQueryLists(gridIndex, [&](const std::vector<BaseEnemyEntity*>& list) {
    for (BaseEnemyEntity* enemy : list) {
      if (!enemy || enemy->touched) continue;
      // One buffer serves all enemies; clearing it keeps the boxes of one from being credited to
      // the next.
      boxes.clear();
      enemy->GetWorldCollisionBoxes(boxes);
      for (const Aabb& box : boxes) {
        if (!Overlaps(box, query)) continue;
        out.push_back(EnemyBoxHit{enemy, box});
        break;
      }
    }
  });
}

// Unlike the box query, this one also returns enemies that were already touched.
std::vector<BaseEnemyEntity*> MgrEnemies::FindEnemiesNear(std::int32_t gridIndex, const float point[3],
                                                          float radius) const {
  std::vector<BaseEnemyEntity*> found;
  ForQueryLists(gridIndex, [&](const std::vector<BaseEnemyEntity*>& list) {
    for (BaseEnemyEntity* enemy : list) {
      if (!enemy) continue;
      const float* position = enemy->GetPosition();
      const float d[3] = {position[0] - point[0], position[1] - point[1], position[2] - point[2]};
      // An enemy exactly 5 away is missed by a radius of 5, and a radius of 0 finds nothing.
      if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < radius) found.push_back(enemy);
    }
  });
  return found;
}

bool MgrEnemies::HasChunkEnemies(std::int32_t gridIndex, ChunkGridNode* node) const {
  auto grid = registry_.find(gridIndex);
  if (grid == registry_.end()) return false;
  auto list = grid->second.find(node);
  return list != grid->second.end() && !list->second.empty();
}

void MgrEnemies::OnChunkNodeChanged(ChunkGridNode*, ChunkGridNode* node) {
  bool expected = false;
  auto grid = registry_.find(CurrentGridIndex());
  if (grid != registry_.end()) {
    auto nodeless = grid->second.find(nullptr);
    // Once the grid has a list under the null node, that list alone decides, even when it is
    // empty; the new node's own list counts just when there is no such key.
    if (nodeless != grid->second.end()) {
      expected = !nodeless->second.empty();
    } else {
      auto list = grid->second.find(node);
      expected = list != grid->second.end() && !list->second.empty();
    }
  }
  if (Runner* runner = LevelRunner()) runner->SetEnemiesInChunk(expected);
}
