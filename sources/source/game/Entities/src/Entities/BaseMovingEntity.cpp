/*
 * Splits an entity's movement into a prediction and the move itself. UpdateSweep advances the
 * stored position and records the boxes on the way to it, while the real position stays behind;
 * ApplyStoredPosition later closes the gap. GetSweepBoxes relies on that gap to work out how far a
 * carrier takes its passengers, so it has to run between the two.
 */
#include "Entities/BaseMovingEntity.h"

#include "Entities/Base/GameEntity.h"

namespace {

// The four boxes of a sweep: box moved by d x i x 1/3 for i = 0 to 3.
void FourSteps(const Aabb& box, const float d[3], Aabb out[4]) {
  for (int i = 0; i < 4; ++i) {
    // With d = 6 on one axis the boxes are shifted by about 0, 2, 4 and 6; three times kThird
    // rounds to exactly 1 in float, so the last box lies at the full displacement.
    const float f = static_cast<float>(i) * BaseMovingEntity::kThird;
    for (int k = 0; k < 3; ++k) {
      out[i].min[k] = box.min[k] + d[k] * f;
      out[i].max[k] = box.max[k] + d[k] * f;
    }
  }
}

}  // namespace

void BaseMovingEntity::UpdateSweep() {
  // Only the stored position may change here. The bounds and position read next must still be the
  // old ones, or the sweep would start at the wrong place.
  Move(storedPosition);
  const Aabb box = GetWorldBounds();
  const float* p = GetPosition();
  const float d[3] = {storedPosition[0] - p[0], storedPosition[1] - p[1], storedPosition[2] - p[2]};
  sweepBoxes.resize(4);
  FourSteps(box, d, sweepBoxes.data());
}

void BaseMovingEntity::SyncStoredPosition() {
  const float* p = GetPosition();
  for (int k = 0; k < 3; ++k) storedPosition[k] = p[k];
}

void BaseMovingEntity::Reset(std::uint8_t) { ResetMotion(); }

void BaseMovingEntity::ResetMotion() {
  SyncStoredPosition();
  sweepBoxes.assign(1, GetWorldBounds());
}

void BaseMovingEntity::ApplyStoredPosition() {
  float local[3];
  // The stored position is in world space, but SetPosition expects local coordinates while the
  // entity is attached.
  WorldToLocal(storedPosition, local);
  SetPosition(local, 0);
}

void BaseMovingEntity::GetSweepBoxes(const GameEntity& entity, std::vector<Aabb>& out) {
  // The type-identity operations are not const; they do not change the entity.
  auto& self = const_cast<GameEntity&>(entity);
  // An entity that moves by itself reports its own sweep even when something else carries it.
  if (const BaseMovingEntity* moving = kiv::Cast<BaseMovingEntity>(&self)) {
    out.insert(out.end(), moving->sweepBoxes.begin(), moving->sweepBoxes.end());
    return;
  }
  // Walks up the attachments, skipping links that do not move by themselves, and stops at the
  // nearest one that does; carriers further up add nothing.
  for (Entity* carrier = self.GetAttachTarget(); carrier; carrier = carrier->GetAttachTarget()) {
    BaseMovingEntity* moving = kiv::Cast<BaseMovingEntity>(carrier);
    if (!moving) continue;
    const float* p = moving->GetPosition();
    // The carrier's pending displacement. Once the carrier has applied its stored position this is
    // zero and the four boxes coincide.
    const float d[3] = {moving->storedPosition[0] - p[0], moving->storedPosition[1] - p[1],
                        moving->storedPosition[2] - p[2]};
    Aabb boxes[4];
    FourSteps(self.GetWorldBounds(), d, boxes);
    out.insert(out.end(), boxes, boxes + 4);
    return;
  }
  out.push_back(self.GetWorldBounds());
}
