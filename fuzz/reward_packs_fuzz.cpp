// The rewards database reader and the online configuration's "reward_packs" and "reward_pools"
// readers over arbitrary bytes: the bytes read as the XML database, then as a JSON section applied
// to the packs and to the pools of what the database gave. A section that is not an array changes
// nothing; an array never removes a pack or pool; every pool's probabilities stay in [0, 1] and add
// up to at most 1; every reward read has an amount of 0 or more; rolling every pack and drawing from
// every pool (at the bottom, the middle and the top of the generator's range) answers such rewards,
// and the top of the range draws nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include <json/reader.h>
#include <pugixml.hpp>

#include "GameLevel/RunScreens.h"
#include "Rewards/RewardsManager.h"
#include "fuzz_check.h"

namespace {

void CheckReward(const RewardData& reward) { fuzz::Check(reward.amount >= 0); }

void CheckPools(const RewardsManager& rewards) {
  for (const auto& pool : rewards.Pools()) {
    double sum = 0.0;
    for (const RewardPoolEntry& entry : pool->entries) {
      fuzz::Check(!std::isnan(entry.probability));
      fuzz::Check(entry.probability >= 0.0 && entry.probability <= 1.0 + 1e-9);
      CheckReward(entry.reward);
      sum += entry.probability;
    }
    fuzz::Check(sum <= 1.0 + 1e-9);
    for (std::uint32_t draw : {0u, 1073741823u}) CheckReward(pool->PickFor(draw));
    fuzz::Check(pool->PickFor(2147483647u).amount == 0 || sum > 1.0);
  }
}

// Every pack rolled, with and without merging: the rewards that come out are rewards of some pack
// logic or pool, never of a negative amount, and merging gives no more rewards than not merging.
void RollPacks(const RewardsManager& rewards) {
  for (const auto& pack : rewards.Packs()) {
    std::vector<RewardData> merged, separate;
    // Pool logics draw from the game's generator: both rolls start from the same seed, so they
    // draw the same rewards and differ only in the merging (else a pool that gave nothing to one
    // roll and something to the other made the comparison fail by chance).
    std::srand(1);
    RewardLogic::RollAll(pack->logics, merged, true);
    std::srand(1);
    RewardLogic::RollAll(pack->logics, separate, false);
    fuzz::Check(merged.size() <= separate.size() && separate.size() <= pack->logics.size());
    for (const RewardData& reward : merged) fuzz::Check(reward.amount > 0);
    for (const RewardData& reward : separate) fuzz::Check(reward.amount > 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  NullRunScreens screens;  // the notices are never shown
  RewardsManager rewards(screens);
  pugi::xml_document document;
  document.load_buffer(data, size);
  rewards.LoadXml(document);
  CheckPools(rewards);
  std::srand(1);  // the pools' draws repeat for an input
  RollPacks(rewards);

  Json::Value section;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text, text + size, &section, &errors)) return 0;

  const std::size_t packs = rewards.Packs().size();
  const std::size_t pools = rewards.Pools().size();
  rewards.LoadPacksJson(section);
  rewards.LoadPoolsJson(section);
  if (section.isArray()) {
    fuzz::Check(rewards.Packs().size() >= packs && rewards.Packs().size() <= packs + section.size());
    fuzz::Check(rewards.Pools().size() >= pools && rewards.Pools().size() <= pools + section.size());
  } else {
    fuzz::Check(rewards.Packs().size() == packs && rewards.Pools().size() == pools);
  }
  CheckPools(rewards);
  RollPacks(rewards);
  return 0;
}
