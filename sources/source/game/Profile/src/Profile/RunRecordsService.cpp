/*
 * Forwards the level's questions and credits to the profile's managers. Each call looks its
 * manager up anew and keeps no pointer, so managers may come and go between calls. Without the
 * manager a query gives null, false or 0 and a credit is lost.
 */
#include "Profile/RunRecordsService.h"

#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"

void RunRecordsService::ResetRunRecords() {}

void RunRecordsService::ResetRunInfo() {
  if (InventoryMgr* inventory = InventoryMgr::Instance()) inventory->GetRunInfo().Reset();
}

const LevelDefinition* RunRecordsService::CurrentLevelDefinition() const {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->GetCurrentLevelDefinition() : nullptr;
}

std::shared_ptr<const ChunkSequence> RunRecordsService::FindSequence(const kiv::String& name) const {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->FindSequence(name) : nullptr;
}

// Without a mission manager the missions count as not completed.
bool RunRecordsService::AllMissionsCompleted() const {
  const MissionManager* missions = MissionManager::Instance();
  return missions && missions->AreAllMissionsCompleted();
}

// When there is no manager, zone is left untouched, so the caller must check the result before
// using it.
bool RunRecordsService::CurrentZoneIndex(std::int32_t& zone) const {
  const MissionManager* missions = MissionManager::Instance();
  return missions && missions->GetCurrentZone(zone);
}

// A 0 may mean an absent manager as well as a statistic that stands at 0.
float RunRecordsService::RunStatistic(std::int32_t kind) const {
  const MgrStatistics* statistics = MgrStatistics::Instance();
  return statistics ? statistics->GetStat(kind) : 0.0f;
}

void RunRecordsService::AddStat(std::int32_t kind, float amount) {
  if (MgrStatistics* statistics = MgrStatistics::Instance()) statistics->AddStat(kind, amount);
}

void RunRecordsService::SetRunStatistic(std::int32_t kind, float value) {
  if (MgrStatistics* statistics = MgrStatistics::Instance()) {
    // The reset must come first: the statistics are changed by adding, so setting 3 over an
    // earlier 7 would otherwise give 10.
    statistics->ResetStat(kind);
    statistics->AddStat(kind, value);
  }
}

void RunRecordsService::EarnCurrency(std::int32_t currency, std::int32_t amount, std::int32_t reason) {
  if (CurrencyManager* currencies = CurrencyManager::Instance()) currencies->Earn(currency, amount, reason);
}

// The score goes into the run's information and not to the currency manager, unlike EarnCurrency.
void RunRecordsService::AddSpecialRings(std::uint32_t score) {
  if (InventoryMgr* inventory = InventoryMgr::Instance())
    inventory->GetRunInfo().hardCurrency.amount += static_cast<std::int32_t>(score);
}

// Records one booster as a reward of the run; nothing is granted here.
void RunRecordsService::AddBoosterReward(std::int32_t boosterType) {
  if (InventoryMgr* inventory = InventoryMgr::Instance())
    inventory->GetRunInfo().AddReward(
        RewardData{RewardData::kBoosterKind, RewardData::kNoCharacter, kiv::String(), boosterType, 1});
}
