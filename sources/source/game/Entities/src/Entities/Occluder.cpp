/*
 * Replaces the occluder's box at each transform sync, so a pointer from an earlier GetBox no
 * longer holds.
 */
#include "Entities/Occluder.h"

#include <algorithm>

const kiv::String Occluder::kRecordType("Occluder");

void Occluder::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  box_ = std::make_unique<kiv::scene::BoundsNode>(GetScale());
  std::copy_n(GetPosition(), 3, box_->position);
  std::copy_n(GetRotation(), 4, box_->rotation);
}
