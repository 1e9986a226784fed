/*
 * Runs a trigger volume as a ghost object in the physics world and turns its contacts into OnEnter
 * and OnExit calls. SyncTransformFromNode builds the shape and ghost, and the collector gathers
 * contacts during a step. UpdateOverlaps then compares the marks of the previous update, sets new
 * ones from the collected contacts and runs the postponed work. Changes to the world go through
 * the Request methods, which act at once between steps and set pending flags while one runs.
 */
#include "Entities/Triggers/TriggerBase.h"

#include <algorithm>

#include "GameLevel/GameLevel.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "core/Log.h"

namespace {

// The first four values reach BuildVolume as the plain numbers 0 to 3, so their order must match
// the kinds it documents.
enum class ShapeKind { kBox, kSphere, kCapsule, kCylinder, kShapeDef, kNone };

ShapeKind ShapeKindOf(const kiv::String& text) {
  if (text.IsNull()) return ShapeKind::kNone;
  static const kiv::String kBox("box"), kSphere("sphere"), kCapsule("capsule"), kCylinder("cylinder"),
      kShapeDef("shapeDef");
  if (text == kBox) return ShapeKind::kBox;
  if (text == kSphere) return ShapeKind::kSphere;
  if (text == kCapsule) return ShapeKind::kCapsule;
  if (text == kCylinder) return ShapeKind::kCylinder;
  if (text == kShapeDef) return ShapeKind::kShapeDef;
  return ShapeKind::kNone;
}

}  // namespace

void TriggerBase::ContactCollector::PreStep(float) {
  // Contacts pile up over several steps until an update has read them, so none is lost when steps
  // outnumber updates.
  if (!consumed) return;
  records.clear();
  consumed = false;
}

void TriggerBase::ContactCollector::OnContact(ContactInfo& contact) {
  ContactRecord record;
  record.object = contact.other;
  // The owner lives while its object is in the world, and the world does not change during a step.
  if (contact.other) {
    // A void pointer must be cast back to the very type it was stored as, here Entity*, before the
    // cast to GameEntity can find the right address.
    if (void* data = contact.other->GetUserData())
      record.owner = GameEntityHandle::Of(kiv::Cast<GameEntity>(static_cast<Entity*>(data)));
  }
  records.push_back(record);
}

TriggerBase::TriggerBase(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  physicsOrder = kPhysicsOrder;
  overlaps_.reserve(16);
}

TriggerBase::~TriggerBase() { DestroyVolume(); }

const kiv::String& TriggerBase::GetTemplateName() const {
  static const kiv::String kName("triggerBase");
  return kName;
}

void TriggerBase::DestroyVolume() {
  if (PhysicsWorldHolder* holder = physics_.Holder()) {
    // The running step may still use the ghost, so the wait comes before anything is taken down.
    // The ghost goes before the shape it was created with.
    physics_.WaitForStep();
    if (inWorld_) RemoveFromWorld();
    holder->GetManager().DestroyGhost(ghost_);
    holder->GetManager().DestroyShape(shape_);
  }
  ghost_ = nullptr;
  shape_ = nullptr;
  inWorld_ = pendingAdd_ = pendingRemove_ = 0;
  collector_.records.clear();
  collector_.consumed = false;
}

void TriggerBase::SyncTransformFromNode() {
  // A record read again replaces the volume: whoever was inside has left it.
  if (ghost_) {
    // Noted first because DestroyVolume clears inWorld_.
    const bool wasIn = inWorld_ != 0;
    DestroyVolume();
    if (wasIn) ExitAll();
  }
  kiv::String text;
  GetString(kiv::String("Shape"), &text);
  const ShapeKind kind = ShapeKindOf(text);
  if (kind == ShapeKind::kNone) {
    KIV_LOG(kiv::kLogError, "[%s] Wrong 'Shape' parameter -'%s'", "TriggerBase", text.IsNull() ? "" : text.CStr());
    return;
  }
  const float* s = GetScale();
  // Copied by value ahead of GameEntity's step, so the volume is sized by the scale as it stood
  // before that step.
  const float scale[3] = {s[0], s[1], s[2]};
  GameEntity::SyncTransformFromNode();
  BuildVolume(kind == ShapeKind::kShapeDef ? -1 : static_cast<int>(kind), scale);
}

void TriggerBase::BuildVolume(int kind, const float scale[3]) {
  PhysicsWorldHolder* holder = physics_.Bind();
  if (!holder) return;
  PhysicsManager& manager = holder->GetManager();
  if (kind < 0) {
    kiv::String name;
    GetString(kiv::String("ShapeDefName"), &name);
    CollisionDefCache* cache = CollisionDefCache::Instance();
    CollisionDef* definition = cache && !name.IsNull() ? cache->Get(name) : nullptr;
    if (!definition) return;
    shape_ = manager.CreateShape(*definition);
    // The definition leaves the cache once the shape has been created from it.
    cache->Remove(definition);
  } else {
    CollisionDef definition;
    // Scale (2, 3, 5) gives a capsule or cylinder of radius 1.5 and height 5, a sphere of radius
    // 2.5, and a box of the full 2 x 3 x 5.
    const float across = std::max(scale[0], scale[1]) * 0.5f;
    switch (static_cast<ShapeKind>(kind)) {
      case ShapeKind::kBox: {
        BoxShapeDef box;
        box.width = scale[0];
        box.length = scale[1];
        box.height = scale[2];
        definition.AddShape(box);
        break;
      }
      case ShapeKind::kSphere: {
        SphereShapeDef sphere;
        sphere.radius = std::max({scale[0], scale[1], scale[2]}) * 0.5f;
        definition.AddShape(sphere);
        break;
      }
      case ShapeKind::kCapsule: {
        CapsuleShapeDef capsule;
        capsule.radius = across;
        capsule.height = scale[2];
        definition.AddShape(capsule);
        break;
      }
      default: {
        CylinderShapeDef cylinder;
        cylinder.radius = across;
        cylinder.height = scale[2];
        definition.AddShape(cylinder);
        break;
      }
    }
    shape_ = manager.CreateShape(definition);
  }
  ghost_ = manager.CreateGhost(shape_);
  ghost_->SetCollisionFilter(kGhostGroup, kGhostMask);
  // Every physics object's user data is its owner's Entity part.
  ghost_->SetUserData(static_cast<Entity*>(this));
  PlaceGhost();
  if (activated && (GetFlags() & kFlagUpdate)) RequestAdd();
}

void TriggerBase::PlaceGhost() {
  if (ghost_) ghost_->SetTransform(GetPosition(), GetRotation());
}

void TriggerBase::LocalToWorld(const float position[3], const float rotation[4], const float scale[3]) {
  const bool wasIn = GhostWanted();
  // Between steps the ghost really leaves and returns, which also discards its collected contacts.
  // During a step, for a ghost in the world, the add below cancels this removal and no add or
  // removal stays pending.
  if (wasIn) RequestRemove();
  GameEntity::LocalToWorld(position, rotation, scale);
  if (!physics_.IsStepping()) PlaceGhost();
  if (wasIn) RequestAdd();
}

void TriggerBase::TransformChangedHook(std::uint32_t flags) {
  GameEntity::TransformChangedHook(flags);
  SyncGhostTransform();
}

void TriggerBase::SyncGhostTransform() {
  if (!ghost_) return;
  // A ghost in the world moves only between steps.
  if (inWorld_ && physics_.IsStepping()) {
    pendingMove_ = 1;
    KeepForPendingWork();
    return;
  }
  PlaceGhost();
}

bool TriggerBase::Activate() {
  const bool done = GameEntity::Activate();
  // GhostWanted also counts a pending add, so the ghost is not requested twice.
  if (done && (GetFlags() & kFlagUpdate) && !GhostWanted()) RequestAdd();
  KeepForPendingWork();
  return done;
}

bool TriggerBase::Deactivate() {
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  if (GhostWanted()) RequestRemove();
  RequestExitAll();
  // Comes after the requests, since they set the pending flags it looks at.
  KeepForPendingWork();
  return true;
}

void TriggerBase::SetActiveState(bool on, bool force) {
  GameEntity::SetActiveState(on, force);
  KeepForPendingWork();
}

void TriggerBase::SetUpdateFlag(bool on) {
  const bool stored = (GetFlags() & kFlagUpdate) != 0;
  // Only a real change of the bit touches the ghost. Switched on while not activated, the trigger
  // stays out of the world until Activate adds it.
  if (stored != on) {
    if (on) {
      if (!activated)
        RequestExitAll();
      else if (!GhostWanted())
        RequestAdd();
    } else {
      if (GhostWanted()) RequestRemove();
      RequestExitAll();
    }
  }
  GameEntity::SetUpdateFlag(on);
}

const Aabb& TriggerBase::GetLocalBounds() const {
  return shape_ ? shape_->GetDefinition().bounds : GameEntity::GetLocalBounds();
}

void TriggerBase::RequestAdd() {
  if (!ghost_) return;
  if (physics_.IsStepping()) {
    // A ghost taken out and put back within one step just loses its pending removal and never
    // leaves the world.
    if (pendingRemove_)
      pendingRemove_ = 0;
    else if (!inWorld_)
      pendingAdd_ = 1;
    return;
  }
  pendingAdd_ = 0;
  if (!inWorld_) AddToWorld();
}

void TriggerBase::RequestRemove() {
  if (!ghost_) return;
  if (physics_.IsStepping()) {
    if (pendingAdd_)
      pendingAdd_ = 0;
    else if (inWorld_)
      pendingRemove_ = 1;
    return;
  }
  if (inWorld_) RemoveFromWorld();
}

void TriggerBase::RequestExitAll() {
  if (physics_.IsStepping())
    pendingExitAll_ = 1;
  else
    ExitAll();
}

void TriggerBase::AddToWorld() {
  PhysicsWorld* world = physics_.World();
  if (!world || !ghost_) return;
  pendingAdd_ = 0;
  world->AddObject(ghost_);
  world->AddListener(&collector_, ghost_);
  inWorld_ = 1;
}

void TriggerBase::RemoveFromWorld() {
  pendingRemove_ = 0;
  PhysicsWorld* world = physics_.World();
  if (world && ghost_ && inWorld_) {
    // The reverse of AddToWorld: the listener goes before the object it listens to.
    world->RemoveListener(&collector_, ghost_);
    world->RemoveObject(ghost_);
  }
  // Old contacts must not mark anyone as seen in a later update.
  collector_.records.clear();
  collector_.consumed = false;
  inWorld_ = 0;
}

void TriggerBase::KeepForPendingWork() {
  // Listing is idempotent: a level that cleared its lists meanwhile lists the trigger again.
  if (!HasPendingWork() || (activated && active)) return;
  if (GameLevel* level = GameLevel::Current()) {
    level->AddEntity(this);
    keptForPending_ = 1;
  }
}

void TriggerBase::ExitAll() {
  pendingExitAll_ = 0;
  // Guards the list while callbacks run: DropGoneOwners erases nothing until the count is back to
  // 0. It is a count because OnExit may lead to another walk.
  ++walking_;
  for (std::size_t i = 0; i < overlaps_.size(); ++i) {
    // Nobody is inside afterwards: marks of contacts from before the volume went are void too.
    overlaps_[i].seen = 0;
    if (!overlaps_[i].inside) continue;
    // Cleared before the callback, so a nested ExitAll does not report the same entity again.
    overlaps_[i].inside = 0;
    if (GameEntity* owner = overlaps_[i].owner.Get()) OnExit(owner);
  }
  --walking_;
}

void TriggerBase::DropGoneOwners() {
  if (walking_ != 0) return;
  overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(),
                                 [](const OverlapEntry& entry) { return entry.owner.Get() == nullptr; }),
                  overlaps_.end());
}

void TriggerBase::UpdateOverlaps() {
  DropGoneOwners();

  ++walking_;
  for (std::size_t i = 0; i < overlaps_.size(); ++i) {
    OverlapEntry& entry = overlaps_[i];
    // Here seen still holds the previous update's contacts. A contact first read in update 1 sets
    // seen, and update 2 calls OnEnter. If update 5 is the first to read none, update 6 calls
    // OnExit.
    if (entry.inside != entry.seen) {
      GameEntity* owner = entry.owner.Get();
      if (owner) {
        entry.inside = entry.seen;
        if (entry.seen)
          OnEnter(owner);
        else
          OnExit(owner);
      }
    }
    // Indexed afresh instead of through entry, because a callback that makes the list grow would
    // leave that reference dangling.
    overlaps_[i].seen = 0;
  }
  --walking_;

  const PhysicsObject* previous = nullptr;
  for (const ContactRecord& record : collector_.records) {
    // Skips runs of contacts with one object cheaply. Repeats further apart are harmless, as they
    // find their entry below and set the same mark.
    if (record.object == previous) continue;
    previous = record.object;
    // Contacts without a game entity as owner, or whose owner has died since, are ignored.
    if (!record.owner.Get()) continue;
    auto found = std::find_if(overlaps_.begin(), overlaps_.end(),
                              [&record](const OverlapEntry& entry) { return entry.owner == record.owner; });
    if (found != overlaps_.end()) {
      found->seen = 1;
    } else {
      OverlapEntry entry;
      entry.owner = record.owner;
      entry.seen = 1;
      overlaps_.push_back(entry);
    }
  }
  // The records stay until the next PreStep, so a second update without a step between reads the
  // same contacts again instead of seeing everyone leave.
  collector_.consumed = true;

  if (pendingAdd_) AddToWorld();
  if (pendingRemove_) RemoveFromWorld();
  if (pendingMove_) {
    pendingMove_ = 0;
    PlaceGhost();
  }
  // Runs after the marking above, so it wipes those marks too. Left standing, they would bring an
  // OnEnter in the next update for a trigger that has been switched off.
  if (pendingExitAll_) ExitAll();

  // Undoes only a listing made by KeepForPendingWork. A trigger switched on again in the meantime
  // stays listed.
  if (keptForPending_ && !HasPendingWork()) {
    keptForPending_ = 0;
    if (!(activated && active)) {
      if (GameLevel* level = GameLevel::Current()) level->RemoveEntity(this);
    }
  }
}
