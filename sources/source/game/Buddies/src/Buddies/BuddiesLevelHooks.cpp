#include "Buddies/BuddiesLevelHooks.h"

#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersHooks.h"
#include "Buddies/BuddyAbility.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Gimmicks/GimmicksHooks.h"

void InstallBuddiesLevelHooks() {
  // The death asks whether a buddy's last dash or continue-when-defeated takes over.
  CharactersHooks::Instance().buddyAbilityEffective = [](std::int32_t type) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    const BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(type) : nullptr;
    return ability && ability->HasActiveEffect();
  };
  CollectiblesHooks::Instance().magnetRadiusAbility = [](float& bonus, std::function<void()>& useCharge) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(BuddyAbility::kIncreaseMagnetRadius) : nullptr;
    if (!ability) return false;
    bonus = ability->HasActiveEffect() ? ability->GetValue() : 0.0f;
    // The magnets may outlive the ability's entity: its handle answers null once it is destroyed.
    useCharge = [handle = ability->GetHandle()] {
      if (auto* held = kiv::Cast<BuddyAbility>(handle.Get())) held->ConsumeCharge();
    };
    return true;
  };
  // The jump panels hand an active buddy's magnet over with the jump.
  GimmicksHooks::Instance().activeBuddyAbility = [](std::int32_t type, GameEntity*& ability, bool& effectActive,
                                                    Entity*& effect) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* found = buddies ? buddies->GetActiveBuddyAbility(type) : nullptr;
    if (!found) return false;
    ability = found;
    effectActive = found->HasActiveEffect();
    effect = found->magnet;
    return true;
  };
}
