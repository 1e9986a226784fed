// The rewards database reader and the online configuration's "reward_packs" and "reward_pools"
// readers over arbitrary bytes: the bytes read as the XML database, then as a JSON section applied
// to the packs and to the pools of what the database gave. A section that is not an array changes
// nothing; an array never removes a pack or pool; every pool's probabilities stay in [0, 1].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <json/reader.h>
#include <pugixml.hpp>

#include "GameLevel/RunScreens.h"
#include "Rewards/RewardsManager.h"
#include "fuzz_check.h"

namespace {

void CheckPools(const RewardsManager& rewards) {
  for (const auto& pool : rewards.Pools()) {
    for (const RewardPoolEntry& entry : pool->entries) {
      fuzz::Check(!std::isnan(entry.probability));
      fuzz::Check(entry.probability >= 0.0 && entry.probability <= 1.0 + 1e-9);
    }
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
  return 0;
}
