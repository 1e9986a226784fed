/*
 * Passes rendering, activation and saved state from a prefab on to its children. The prefab's own
 * state is handled first and decides whether the children are reached at all.
 */
#include "Entities/PrefabEntity.h"

#include "stream/Stream.h"

const kiv::String PrefabEntity::kRecordType("PrefabTemplate");

void PrefabEntity::SetRenderEnabled(bool on) {
  // When the prefab's own flag already matches, the children are not visited, even if one of them
  // differs.
  if (((GetFlags() & kFlagRender) != 0) == on) return;
  GameEntity::SetRenderEnabled(on);
  for (std::uint32_t i = 0; i < ChildCount(); ++i) {
    if (DataEntity* child = ChildAt(i)) child->SetRenderEnabled(on);
  }
}

bool PrefabEntity::Activate() {
  if (!GameEntity::Activate()) return false;
  for (std::uint32_t i = 0; i < ChildCount(); ++i) {
    // A child's result is ignored; the return value speaks for the prefab alone.
    if (GameEntity* child = kiv::Cast<GameEntity>(ChildAt(i))) child->Activate();
  }
  return true;
}

bool PrefabEntity::Deactivate() {
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  for (std::uint32_t i = 0; i < ChildCount(); ++i) {
    if (GameEntity* child = kiv::Cast<GameEntity>(ChildAt(i))) child->Deactivate();
  }
  return true;
}

bool PrefabEntity::SaveState(kiv::IWritableStream& stream) {
  if (!Entity::SaveState(stream)) return false;
  const std::uint32_t count = ChildCount();
  if (stream.Write(&count, sizeof count) != sizeof count) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    DataEntity* child = ChildAt(i);
    // A null or failing child ends the save, with the count and earlier children already written.
    if (!child || !child->SaveState(stream)) return false;
  }
  return true;
}

void PrefabEntity::LoadState(kiv::IStream& stream) {
  Entity::LoadState(stream);
  std::uint32_t count = 0;
  if (stream.Read(&count, sizeof count) != sizeof count) return;
  const std::uint32_t children = ChildCount();
  // Children are matched by position, so their order must be the same as when saved. With 5 saved
  // and 3 present, 3 are loaded and the data of the other 2 stays unread in the stream.
  for (std::uint32_t i = 0; i < count && i < children; ++i) {
    if (DataEntity* child = ChildAt(i)) child->LoadState(stream);
  }
}
