#pragma once
// Shared pieces of the fuzz targets over Kob scenes.
#include <cstddef>
#include <vector>

#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "fuzz_check.h"

namespace kob_fuzz {

// Checks that every child's parent link points back at its owner; answers the number of nodes.
inline std::size_t CheckTree(KobScene& scene) {
  std::vector<KobNode*> all;
  scene.CollectNodes(all);
  for (KobNode* node : all) {
    for (const auto& child : node->children) fuzz::Check(child->parent == node);
  }
  return all.size();
}

}  // namespace kob_fuzz
