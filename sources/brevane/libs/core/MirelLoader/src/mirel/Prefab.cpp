/*
 * Reads a prefab's children from its children block, keeps them in one shared list and hands calls
 * on the prefab down that list. Load reads the body first and then the children; a child that is
 * itself a prefab comes back into LoadChildren through its own Load, and a per-thread depth
 * counter bounds that recursion. Load returns nothing, so a child's failure is seen only in the
 * reader's state.
 */
#include "mirel/Prefab.h"

#include "core/TypeIdentity.h"
#include "mirel/Project.h"
#include "mirel/SceneRecords.h"

namespace {

// How deep the prefab whose children are being read is nested inside other prefabs.
thread_local int g_child_depth = 0;

}  // namespace

Prefab::~Prefab() = default;

DataEntity* Prefab::ChildAt(std::uint32_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// The cast loses nothing: the list is filled from a 16-bit count or copied from another prefab's
// list.
std::uint16_t Prefab::ChildCount() const { return static_cast<std::uint16_t>(children_.size()); }

Entity* Prefab::FindChild(const kiv::String& wanted) const {
  for (const std::shared_ptr<DataEntity>& child : children_) {
    if (!child) continue;
    // Prefab is tried first because a prefab is an Entity too; the plain Entity branch would
    // compare its name and never look at its children.
    if (Prefab* nested = kiv::Cast<Prefab>(child.get())) {
      Entity* entity = kiv::Cast<Entity>(nested);
      if (entity->GetName() == wanted) return entity;
      if (Entity* found = nested->FindChild(wanted)) return found;
    } else if (Entity* entity = kiv::Cast<Entity>(child.get())) {
      if (entity->GetName() == wanted) return entity;
    }
  }
  return nullptr;
}

void Prefab::Init() {
  if (GetFlags() & kFlagInitialised) return;
  Entity::Init();
  for (const std::shared_ptr<DataEntity>& child : children_) child->Init();
}

void Prefab::PostInit() {
  if (GetFlags() & kFlagPostInitialised) return;
  Entity::PostInit();
  for (const std::shared_ptr<DataEntity>& child : children_) child->PostInit();
}

void Prefab::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  LoadBody(reader, project, bodySize);
  LoadChildren(reader, project);
}

void Prefab::LoadChildren(kiv::scene::CheckedReader& reader, mirel::Project& project) {
  children_.clear();
  std::uint16_t count = 0;
  if (!reader.U16(count)) {
    mirel::StopDamaged(reader, name_, "the data ends early");
    return;
  }
  // Every child takes at least its type byte.
  if (count > reader.Remaining()) {
    mirel::StopDamaged(reader, name_, "more children announced than the data holds");
    return;
  }
  // An empty block passes at any depth, since it leads to no further nesting.
  if (count != 0 && g_child_depth >= mirel::kMaxChildDepth) {
    mirel::StopDamaged(reader, name_, "prefabs nested too deep");
    return;
  }
  // The guard below lowers the depth on every way out, early returns included; a missed decrement
  // would make later, shallow prefabs on this thread fail the depth test.
  ++g_child_depth;
  struct Leave {
    ~Leave() { --g_child_depth; }
  } leave;
  children_.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type = 0;
    if (!reader.U8(type)) {
      mirel::StopDamaged(reader, name_, "the data ends early");
      return;
    }
    if (type != 'e') {
      mirel::LogOnlyEntity(name_, type);
      continue;
    }
    kiv::String templateName;
    std::uint32_t bodySize = 0;
    if (!reader.Str(templateName) || !reader.U32(bodySize)) {
      mirel::StopDamaged(reader, name_, "the data ends early");
      return;
    }
    if (!reader.Has(bodySize)) {
      mirel::StopDamaged(reader, name_, "an entity body past the end of the data");
      return;
    }
    const EntityTemplate* found = project.FindEntityTemplate(templateName);
    DataEntity* child = found ? project.GetEntityFactory().Create(*found) : nullptr;
    if (!child) {
      // Body and nested children are both stepped over, so that the next type byte is read from
      // the right place.
      reader.Skip(bodySize);
      if (!SkipChildren(reader)) return;
      continue;
    }
    // The list owns the child before it loads, so a return on damaged data does not leak it; the
    // partly read child stays in the list.
    children_.emplace_back(child);
    child->Load(reader, project, bodySize);
    if (!reader.Ok()) return;
    // A plain record reads only its body; its children block is stepped over here.
    if (!kiv::IsKindOf<Entity>(child) && !SkipChildren(reader)) return;
  }
}

bool Prefab::SkipChildren(kiv::scene::CheckedReader& reader) { return mirel::SkipChildrenBlock(reader, name_); }

void Prefab::ClearParams() {
  for (const std::shared_ptr<DataEntity>& child : children_) child->ClearParams();
  children_.clear();
  DataEntity::ClearParams();
}

void Prefab::Update(std::uint32_t elapsedMs) {
  for (const std::shared_ptr<DataEntity>& child : children_) {
    if (Entity* entity = kiv::Cast<Entity>(child.get())) entity->Update(elapsedMs);
  }
}

void Prefab::PassOn(std::uint8_t bit, bool on, void (DataEntity::*set)(bool)) {
  // Compares with the prefab's own bit, not the children's: a child switched by itself keeps its
  // state until the prefab's bit really changes.
  if (((GetFlags() & bit) != 0) == on) return;
  SetFlag(bit, on);
  for (const std::shared_ptr<DataEntity>& child : children_) (child.get()->*set)(on);
}

void Prefab::SetUpdateEnabled(bool on) { PassOn(kFlagUpdate, on, &DataEntity::SetUpdateEnabled); }
void Prefab::SetRenderEnabled(bool on) { PassOn(kFlagRender, on, &DataEntity::SetRenderEnabled); }
void Prefab::SetStateBit6(bool on) { PassOn(kFlagRegistered, on, &DataEntity::SetStateBit6); }

void Prefab::CloneFrom(Prefab* other) {
  Entity::CloneFrom(other, kiv::String());
  // A prefab made a copy of itself keeps its children as they are.
  if (!other || other == this) return;
  // The old children are cleared while this list still holds them; the assignment below may
  // release the last hold on them.
  for (const std::shared_ptr<DataEntity>& child : children_) child->ClearParams();
  children_ = other->children_;
}

void Prefab::CloneAndInit(Prefab* other) {
  CloneFrom(other);
  Init();
  PostInit();
}
