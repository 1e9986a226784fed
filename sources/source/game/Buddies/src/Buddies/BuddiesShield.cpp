// The buddies' shield: a team buddy's "DealDamageInsteadOfBeingDamaged" ability whose chance roll fires
// takes the hit of an enemy or a breakable that would hurt the main character; the enemy is
// defeated, the breakable broken, and the ability remembers what it took (a boss is never taken).
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Characters/Character.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/BossEnemyEntity.h"

bool BuddiesManager::TryShield(Character& character, GameEntity* entity) {
  // A boss is never taken.
  if (!entity || kiv::IsKindOf<BossEnemyEntity>(entity)) return false;
  BuddyAbility* ability = GetActiveBuddyAbility(BuddyAbility::kDealDamageInsteadOfBeingDamaged);
  // The ability fires by its chance roll.
  if (!ability || !ability->TryTrigger()) return false;
  if (auto* enemy = kiv::Cast<BaseEnemyEntity>(entity)) {
    enemy->MarkDefeated(nullptr);
  } else if (auto* breakable = kiv::Cast<BreakableEntity>(entity)) {
    breakable->Break(character);
  }
  ability->shieldTarget = entity;
  return true;
}
