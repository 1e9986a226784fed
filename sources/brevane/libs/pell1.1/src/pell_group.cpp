/*
 * Keeps the mix tree in a flat array and works out what each group contributes to the sound.
 * Setters store the wanted value, aim a fade at it and publish the fade's current value; Update
 * moves the fades on and publishes again. The effective values are products of those published
 * numbers along the parent links up to the master. Groups are reached through Valid, so an unknown
 * id makes a setter do nothing and a getter return its neutral answer.
 */
#include "pell_group.h"

#include <algorithm>
#include <cstring>

#include "pell_memory.h"

namespace pell {
namespace {

// The comparison is written so that a NaN fails it and becomes 0 along with the negative values.
float Clamp02(float value) { return value > 0.0f ? std::min(value, 2.0f) : 0.0f; }

// The first 31 characters of `name` equal `stored`, ASCII case ignored.
bool SameName(const char* stored, const char* name) {
  // Stored names are cut to 31 characters, so the searched name is cut the same way; otherwise a
  // longer name would never match the group made with it. strncpy adds no terminator to a name
  // that fills the buffer, hence the explicit one.
  char head[GroupManager::kNameLength + 1];
  std::strncpy(head, name, GroupManager::kNameLength);
  head[GroupManager::kNameLength] = '\0';
  return PellEqualsIgnoreCase(stored, head);
}

}  // namespace

GroupManager::GroupManager() {
  Group& master = groups_[0];
  master.id.store(0);
  master.parent.store(kNoGroup);
  std::strcpy(master.name, "master");
  count_.store(1, std::memory_order_release);
}

// The range test comes first so that the array is not indexed beyond its end. A slot below the
// count still counts as no group while its own id is kNoGroup.
GroupManager::Group* GroupManager::Valid(std::uint32_t id) {
  return id < GetCount() && groups_[id].id.load(std::memory_order_relaxed) != kNoGroup ? &groups_[id] : nullptr;
}

const GroupManager::Group* GroupManager::Valid(std::uint32_t id) const {
  return id < GetCount() && groups_[id].id.load(std::memory_order_relaxed) != kNoGroup ? &groups_[id] : nullptr;
}

bool GroupManager::IsValid(std::int64_t id) const {
  return id >= 0 && id < kMaxGroups && Valid(static_cast<std::uint32_t>(id)) != nullptr;
}

std::int32_t GroupManager::FindGroup(const char* name) const {
  if (!name) return -1;
  const std::uint32_t count = GetCount();
  for (std::uint32_t id = 0; id < count; ++id) {
    if (Valid(id) && SameName(groups_[id].name, name)) return static_cast<std::int32_t>(id);
  }
  return -1;
}

bool GroupManager::IsDescendant(std::uint32_t a, std::uint32_t b) const {
  const std::uint32_t count = GetCount();
  if (a >= count) return false;
  // The walk is bounded: readers without the mutex may see a tree between two changes.
  for (std::uint32_t steps = 0; a < count && steps <= kMaxGroups; ++steps) {
    if (a == b) return true;
    // The master's parent is kNoGroup, which is beyond any count and so ends the walk. With 7
    // under 3 under the master, starting at 7 finds 3, while starting at 3 passes 0, leaves the
    // array and never finds 7.
    a = groups_[a].parent.load(std::memory_order_relaxed);
  }
  return false;
}

void GroupManager::Publish(Group& group) {
  group.volumeNow.store(group.volumeFade.Value(), std::memory_order_relaxed);
  group.pitchNow.store(group.pitchFade.Value(), std::memory_order_relaxed);
}

void GroupManager::SetAudible(std::uint32_t id, bool audible, float fade) {
  Group* group = Valid(id);
  if (!group) return;
  // Only a change of the flag starts a fade, so repeating a call does not restart one that is
  // running. The wanted volume is left alone, which is how the group knows what to return to.
  if (!group->audible && audible) {
    group->volumeFade.Retarget(group->volume, fade);
  } else if (group->audible && !audible) {
    group->volumeFade.Retarget(0.0f, fade);
  }
  group->audible = audible;
  Publish(*group);
}

void GroupManager::SetVolume(std::uint32_t id, float volume, float fade) {
  Group* group = Valid(id);
  if (!group) return;
  group->volume = Clamp02(volume);
  // A silenced group remembers the new volume but keeps aiming at 0; SetAudible picks the volume
  // up later.
  group->volumeFade.Retarget(group->audible ? group->volume : 0.0f, fade);
  Publish(*group);
}

void GroupManager::SetPitch(std::uint32_t id, float pitch, float fade) {
  Group* group = Valid(id);
  if (!group) return;
  group->pitch = Clamp02(pitch);
  group->pitchFade.Retarget(group->pitch, fade);
  Publish(*group);
}

std::int32_t GroupManager::AddGroup(const GroupDesc& desc) {
  if (!desc.name || !Valid(desc.parent)) return -1;
  // Takes the first slot below the count that holds no group, or else the one just past the count.
  std::uint32_t id = 0;
  const std::uint32_t count = GetCount();
  while (id < count && Valid(id)) ++id;
  if (id >= kMaxGroups) return -1;
  Group& group = groups_[id];
  std::strncpy(group.name, desc.name, kNameLength);
  group.name[kNameLength] = '\0';
  group.parent.store(desc.parent, std::memory_order_relaxed);
  group.audible = true;
  group.volume = 1.0f;
  group.volumeFade = Fade();
  group.pitch = 1.0f;
  group.pitchFade = Fade();
  Publish(group);
  group.id.store(id, std::memory_order_relaxed);
  // The group is complete before readers without the mutex can reach it.
  if (id >= count) count_.store(id + 1, std::memory_order_release);
  SetVolume(id, desc.volume, 0.0f);
  SetAudible(id, desc.audible, 0.0f);
  SetPitch(id, desc.pitch, 0.0f);
  return static_cast<std::int32_t>(id);
}

bool GroupManager::SetGroup(std::uint32_t id, const GroupDesc& desc) {
  Group* group = Valid(id);
  if (!group || !desc.name) return false;
  SetAudible(id, desc.audible, 0.0f);
  SetVolume(id, desc.volume, 0.0f);
  std::strncpy(group->name, desc.name, kNameLength);
  group->name[kNameLength] = '\0';
  SetPitch(id, desc.pitch, 0.0f);

  const std::uint32_t parent = desc.parent;
  if (parent == group->parent.load(std::memory_order_relaxed)) return true;
  // The master's stored parent is kNoGroup, so a description that names parent 0 for it is
  // accepted here as no change.
  if (id == 0 && parent == 0) return true;
  if (parent >= GetCount()) return false;
  if (id == 0) return false;  // the master stays the root
  if (parent == id) return false;
  // With 5 under 2, moving 2 under 5 is refused: the walk up from 5 reaches 2.
  if (IsDescendant(parent, id)) return false;  // the tree would get a cycle
  group->parent.store(parent, std::memory_order_relaxed);
  return true;
}

void GroupManager::Update(float dt) {
  const std::uint32_t count = GetCount();
  for (std::uint32_t id = 0; id < count; ++id) {
    Group* group = Valid(id);
    if (!group) continue;
    group->volumeFade.Advance(dt);
    group->pitchFade.Advance(dt);
    Publish(*group);
  }
}

float GroupManager::Product(std::uint32_t id, std::atomic<float> Group::*value) const {
  const std::uint32_t count = GetCount();
  if (id >= count) return 1.0f;
  float product = 1.0f;
  for (std::uint32_t steps = 0; id < count && steps <= kMaxGroups; ++steps) {
    product *= (groups_[id].*value).load(std::memory_order_relaxed);
    id = groups_[id].parent.load(std::memory_order_relaxed);
  }
  // The cap applies to the finished product and not at each level: factors 2, 2 and 0.25 give 1,
  // where capping on the way would give 0.5.
  return std::min(product, 2.0f);
}

float GroupManager::EffectiveVolume(std::uint32_t id) const { return Product(id, &Group::volumeNow); }

float GroupManager::EffectivePitch(std::uint32_t id) const { return Product(id, &Group::pitchNow); }

const char* GroupManager::GetName(std::uint32_t id) const {
  const Group* group = Valid(id);
  return group ? group->name : nullptr;
}

std::uint32_t GroupManager::GetParent(std::uint32_t id) const {
  const Group* group = Valid(id);
  return group ? group->parent.load(std::memory_order_relaxed) : kNoGroup;
}

// Returns the volume that was set, not the fade's current value, and so ignores muting too.
float GroupManager::GetVolume(std::uint32_t id) const {
  const Group* group = Valid(id);
  return group ? group->volume : 0.0f;
}

float GroupManager::GetPitch(std::uint32_t id) const {
  const Group* group = Valid(id);
  return group ? group->pitch : 0.0f;
}

bool GroupManager::IsAudible(std::uint32_t id) const {
  const Group* group = Valid(id);
  return group && group->audible;
}

}  // namespace pell
