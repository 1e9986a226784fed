#include "Buddies/BuddiesLevelHooks.h"

#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersHooks.h"
#include "Buddies/BuddyAbility.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/Collectibles/CollectiblesHooks.h"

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
}
