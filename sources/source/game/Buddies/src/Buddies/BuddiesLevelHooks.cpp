#include "Buddies/BuddiesLevelHooks.h"

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyClone.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Characters/CharactersHooks.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Gimmicks/GimmicksHooks.h"
#include "GameLevel/LevelHooks.h"
#include "GameModes/GameModesHooks.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"

namespace {
template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}
}  // namespace

// A timed booster is lengthened by the firing ability of the character type's kind by its duration;
// the booster's end releases a use of the ability's effect.
BuddyAbility* BuddyService::LengthenBooster(std::int32_t abilityType, float& seconds) {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(abilityType) : nullptr;
  if (!ability || !ability->TryTrigger()) return nullptr;
  seconds = ability->GetDuration();
  return ability;
}

void BuddyService::ReleaseBuddyAbility(BuddyAbility* ability) {
  if (ability) ability->ReleaseEffect();
}

void InstallBuddiesLevelHooks() {
  InstallBuddiesShield();
  GameEntityFactory::InstallRecordType("Buddy", &Make<BuddyEntity>);
  GameEntityFactory::InstallRecordType("BuddyAbility", &Make<BuddyAbility>);
  // A buddy card granted as a reward names its buddy.
  RewardData::buddyTypeOfName = [](const kiv::String& name, std::int32_t& buddyType) {
    return BuddyType::Parse(name.View(), buddyType);
  };

  LevelHooks& level = LevelHooks::Instance();
  level.prepareBuddies = [] {
    if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->OnLevelPostInit();
  };
  level.updateBuddies = [](std::uint32_t ms) {
    if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->Update(ms);
  };

  CharactersHooks& characters = CharactersHooks::Instance();
  characters.activateTeamBuddies = [] {
    BuddiesManager* buddies = BuddiesManager::Instance();
    if (!buddies) return;
    for (BuddySlot* slot : buddies->GetActiveBuddies()) {
      if (slot->GetBuddy()) slot->GetBuddy()->Activate();
    }
  };
  characters.buddyCloneType = BuddyClone::StaticTypeId();
  // A launch that carries a buddy's magnet shows its effect on the character; at the launch's end
  // the effect leaves the character and one use of the ability's effect ends.
  characters.showBuddyMagnetEffect = [](GameEntity* buddyAbility, bool on) {
    BuddyAbility* ability = kiv::Cast<BuddyAbility>(buddyAbility);
    if (!ability) return;
    if (on) {
      ability->ShowMagnetEffect();
      return;
    }
    ability->HideMagnetEffect();
    ability->ReleaseEffect();
  };
  characters.setBuddiesFollowing = [](bool following) {
    if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->SetBuddiesFollowing(following);
  };
  // A defeat asks whether the last dash ("LastDash", which starts when it fires) or
  // "ContinueWhenDefeated" fires.
  characters.buddyAbilityEffective = [](std::int32_t type) {
    BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(type) : nullptr;
    return ability && ability->TryTrigger();
  };
  // Collected rings count extra with a team buddy's "BoostCollectedRings".
  MgrStatistics::RingsFilter() = [](float held, float amount) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(BuddyAbility::kBoostCollectedRings) : nullptr;
    return ability ? ability->CarryRings(held, amount) : amount;
  };
  // The run's time ran out: a running last dash ends and decides what follows.
  GameModesHooks::Instance().endRunningLastDash = [] {
    BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* dash = buddies ? buddies->GetActiveBuddyAbility(BuddyAbility::kLastDash) : nullptr;
    if (!dash || !dash->IsLastDashRunning()) return false;
    dash->EndLastDash(true, false);
    return true;
  };
  // A magnet's collector asks for "IncreaseMagnetRadius": its gain when it fires, else 0; the
  // magnet time's end releases one use of its effect.
  CollectiblesHooks::Instance().magnetRadiusAbility = [](float& bonus, std::function<void()>& useCharge) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* ability = buddies ? buddies->GetActiveBuddyAbility(BuddyAbility::kIncreaseMagnetRadius) : nullptr;
    if (!ability) return false;
    bonus = ability->TryTrigger() ? ability->GetGainPercent() : 0.0f;
    // The magnets may outlive the ability's entity: its handle answers null once it is destroyed.
    useCharge = [handle = ability->GetHandle()] {
      if (auto* held = kiv::Cast<BuddyAbility>(handle.Get())) held->ReleaseEffect();
    };
    return true;
  };
  // The jump panels and cannons hand a firing buddy ability's magnet over with the launch.
  GimmicksHooks::Instance().activeBuddyAbility = [](std::int32_t type, GameEntity*& ability, bool& fires,
                                                    Entity*& effect) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    BuddyAbility* found = buddies ? buddies->GetActiveBuddyAbility(type) : nullptr;
    if (!found) return false;
    ability = found;
    fires = found->TryTrigger();
    effect = found->GetMagnet();
    return true;
  };
}
