/*
 * Decides which physics objects may pair, testing masks first, then movability, then the wishes of
 * trigger owners.
 */
#include "Characters/PhysicsPairFilter.h"

#include "Characters/Character.h"
#include "Entities/CameraEntity.h"
#include "Entities/Triggers/TriggerBase.h"
#include "Physics/PhysicsObject.h"

Entity* PhysicsPairFilter::OwnerOf(const PhysicsObject* object) {
  return object ? static_cast<Entity*>(object->GetUserData()) : nullptr;
}

bool PhysicsPairFilter::ShouldCollide(PhysicsObject* a, PhysicsObject* b) {
  // Both directions must agree: group 1 with mask 2 against group 2 with mask 4 fails here, as 1 &
  // 4 is 0.
  if ((a->GetCollisionGroup() & b->GetCollisionMask()) == 0) return false;
  if ((a->GetCollisionMask() & b->GetCollisionGroup()) == 0) return false;
  auto movable = [](const PhysicsObject* object) {
    // Ghosts must be answered first, since the casts below hold only for bodies.
    if (object->GetKind() == PhysicsObject::kGhost) return true;
    return static_cast<const PhysicsBody*>(object)->GetBodyType() == PhysicsBody::kKinematic ||
           static_cast<const PhysicsBody*>(object)->GetBodyType() == PhysicsBody::kDynamic;
  };
  if (!movable(a) && !movable(b)) return false;
  // Asked both ways because either owner may be the trigger.
  return AcceptsClient(OwnerOf(a), b) && AcceptsClient(OwnerOf(b), a);
}

bool PhysicsPairFilter::NeedsCollision(PhysicsObject*, PhysicsObject*) { return true; }

bool PhysicsPairFilter::AcceptsClient(const Entity* entity, const PhysicsObject* other) const {
  if (!entity) return true;
  const TriggerBase* trigger = kiv::Cast<TriggerBase>(entity);
  if (!trigger) return true;
  const Entity* owner = OwnerOf(other);
  if (!owner) return false;
  // Stays 0 for an owner of another kind, so the final test refuses it whatever the mask holds.
  std::uint8_t bit = 0;
  if (kiv::IsKindOf<CameraEntity>(owner))
    bit = TriggerBase::kClientCamera;
  else if (kiv::IsKindOf<Character>(owner))
    bit = TriggerBase::kClientCharacter;
  else if (buddyCloneType_ && owner->IsKindOf(buddyCloneType_))
    bit = TriggerBase::kClientBuddyClone;
  return (trigger->clientsMask & bit) != 0;
}
