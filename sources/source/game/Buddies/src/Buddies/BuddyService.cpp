#include "Buddies/BuddyService.h"

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyClone.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Entities/Base/GameEntityHandle.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"

namespace {
template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}

// The first active buddy ability of the type, or null (no buddies manager, or no team buddy has one).
BuddyAbility* Active(std::int32_t abilityType) {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  return buddies ? buddies->GetActiveBuddyAbility(abilityType) : nullptr;
}
}  // namespace

void BuddyService::PrepareBuddies() {
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->OnLevelPostInit();
}

void BuddyService::UpdateBuddies(std::uint32_t ms) {
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->Update(ms);
}

void BuddyService::ActivateTeamBuddies() {
  BuddiesManager* buddies = BuddiesManager::Instance();
  if (!buddies) return;
  for (BuddySlot* slot : buddies->GetActiveBuddies()) {
    if (slot->GetBuddy()) slot->GetBuddy()->Activate();
  }
}

void BuddyService::SetBuddiesFollowing(bool following) {
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->SetBuddiesFollowing(following);
}

kiv::TypeId BuddyService::BuddyCloneType() const { return BuddyClone::StaticTypeId(); }

// A defeat asks whether the last dash ("LastDash", which starts when it fires) or
// "ContinueWhenDefeated" fires; a hit whether "KeepRingsWhenDamaged" does.
bool BuddyService::IsAbilityEffective(std::int32_t abilityType) {
  BuddyAbility* ability = Active(abilityType);
  return ability && ability->TryTrigger();
}

bool BuddyService::TryShield(Character& character, GameEntity* entity) {
  BuddiesManager* buddies = BuddiesManager::Instance();
  return buddies && buddies->TryShield(character, entity);
}

// The jump panels and cannons hand a firing buddy ability's magnet over with the launch.
bool BuddyService::ActiveAbility(std::int32_t abilityType, GameEntity*& ability, bool& effectActive, Entity*& effect) {
  BuddyAbility* found = Active(abilityType);
  if (!found) return false;
  ability = found;
  effectActive = found->TryTrigger();
  effect = found->GetMagnet();
  return true;
}

// A launch that carries a buddy's magnet shows its effect on the character; at the launch's end
// the effect leaves the character and one use of the ability's effect ends.
void BuddyService::ShowMagnetEffect(GameEntity* buddyAbility, bool on) {
  BuddyAbility* ability = kiv::Cast<BuddyAbility>(buddyAbility);
  if (!ability) return;
  if (on) {
    ability->ShowMagnetEffect();
    return;
  }
  ability->HideMagnetEffect();
  ability->ReleaseEffect();
}

// A magnet's collector asks for "IncreaseMagnetRadius": its gain when it fires, else 0; the
// magnet time's end releases one use of its effect.
bool BuddyService::MagnetRadiusAbility(float& bonus, std::function<void()>& useCharge) {
  BuddyAbility* ability = Active(BuddyAbility::kIncreaseMagnetRadius);
  if (!ability) return false;
  bonus = ability->TryTrigger() ? ability->GetGainPercent() : 0.0f;
  // The magnets may outlive the ability's entity: its handle answers null once it is destroyed.
  useCharge = [handle = ability->GetHandle()] {
    if (auto* held = kiv::Cast<BuddyAbility>(handle.Get())) held->ReleaseEffect();
  };
  return true;
}

// The run's time ran out: a running last dash ends and decides what follows.
bool BuddyService::EndRunningLastDash() {
  BuddyAbility* dash = Active(BuddyAbility::kLastDash);
  if (!dash || !dash->IsLastDashRunning()) return false;
  dash->EndLastDash(true, false);
  return true;
}

// A timed booster is lengthened by the firing ability of the character type's kind by its duration;
// the booster's end releases a use of the ability's effect.
BuddyAbility* BuddyService::LengthenBooster(std::int32_t abilityType, float& seconds) {
  BuddyAbility* ability = Active(abilityType);
  if (!ability || !ability->TryTrigger()) return nullptr;
  seconds = ability->GetDuration();
  return ability;
}

void BuddyService::ReleaseBuddyAbility(BuddyAbility* ability) {
  if (ability) ability->ReleaseEffect();
}

bool IsLastDashRunning() {
  const BuddyAbility* dash = Active(BuddyAbility::kLastDash);
  return dash && dash->IsLastDashRunning();
}

void RegisterBuddies() {
  GameEntityFactory::InstallRecordType("Buddy", &Make<BuddyEntity>);
  GameEntityFactory::InstallRecordType("BuddyAbility", &Make<BuddyAbility>);
  // A buddy card granted as a reward names its buddy.
  RewardData::buddyTypeOfName = [](const kiv::String& name, std::int32_t& buddyType) {
    return BuddyType::Parse(name.View(), buddyType);
  };
  // Collected rings count extra with a team buddy's "BoostCollectedRings".
  MgrStatistics::RingsFilter() = [](float held, float amount) {
    BuddyAbility* ability = Active(BuddyAbility::kBoostCollectedRings);
    return ability ? ability->CarryRings(held, amount) : amount;
  };
  // The score counts extra with a team buddy's "BoostTotalScore".
  MgrStatistics::ScoreFilter() = [](std::uint32_t baseScore) {
    BuddyAbility* ability = Active(BuddyAbility::kBoostTotalScore);
    return ability ? ability->BoostScore(baseScore) : baseScore;
  };
}
