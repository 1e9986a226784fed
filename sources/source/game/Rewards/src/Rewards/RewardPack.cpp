/*
 * Fills packs and pools from XML or JSON and draws rewards from the pools. A pool keeps only items
 * with a finite ratio above 0: each entry first holds its raw ratio in the probability field, and
 * Normalise then turns it into a share of the sum, so a draw makes sense only once a load has
 * finished. The XML readers append and leave the name to the caller, while an accepted JSON value
 * brings its own name and replaces what was held.
 */
#include "Rewards/RewardPack.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "GameLevel/GameRandom.h"
#include "Rewards/XmlElements.h"
#include "core/Log.h"

namespace {

kiv::String JsonName(const Json::Value& value) {
  const Json::Value& member = value["name"];
  return member.isString() ? kiv::String(std::string_view(member.asString())) : kiv::String();
}

// A ratio that is no finite number is refused with an error line (it reads as 0: no entry).
double CheckedRatio(double ratio, const kiv::String& pool) {
  // An infinite ratio would make the sum infinite and the finite entries' shares 0, and a NaN
  // would spread to the share of each entry.
  if (std::isfinite(ratio)) return ratio;
  KIV_LOG(kiv::kLogError, "[RewardsManager] pool '%s': a ratio that is no finite number is refused", pool.CStr());
  return 0.0;
}

// A JSON ratio: a number, or true as 1; 0 for anything else.
double JsonRatio(const Json::Value& member, const kiv::String& pool) {
  if (member.isBool()) return member.asBool() ? 1.0 : 0.0;
  if (!member.isNumeric()) return 0.0;
  return CheckedRatio(member.asDouble(), pool);
}

// The probabilities of the collected entries: each ratio over their sum.
void Normalise(std::vector<RewardPoolEntry>& entries, double sum) {
  // Callers add only ratios above 0, so the sum is 0 only when there are no entries, and then the
  // loop divides nothing.
  for (RewardPoolEntry& entry : entries) entry.probability = entry.probability / sum;
}

}  // namespace

void RewardPack::LoadXml(const pugi::xml_node& element) {
  ForEachElementFrom(element.child("items"), "item", [this](const pugi::xml_node& item) {
    RewardLogic& logic = logics.emplace_back();
    RewardLogic::CreateFromXml(logic, item);
  });
}

void RewardPack::LoadJson(const Json::Value& value) {
  if (!value.isObject()) return;
  const Json::Value& items = value["items"];
  // Tested before Clear, so "items" of a wrong type leaves the pack untouched, while a missing one
  // goes on and empties it.
  if (!items.isArray() && !items.isNull()) return;
  Clear();
  name = JsonName(value);
  for (const Json::Value& item : items) {
    if (!item.isObject()) {
      KIV_LOG(kiv::kLogError, "[RewardsManager] pack '%s': an item that is not an object is skipped", name.CStr());
      continue;
    }
    RewardLogic& logic = logics.emplace_back();
    RewardLogic::CreateFromJson(logic, item);
  }
}

void RewardPack::Clear() {
  name = kiv::String();
  logics.clear();
}

void RewardPool::LoadXml(const pugi::xml_node& element) {
  // Collected apart from the pool's own list, so that Normalise divides only the entries of this
  // read by their sum.
  std::vector<RewardPoolEntry> collected;
  double sum = 0.0;
  ForEachElementFrom(element.child("items"), "item", [&](const pugi::xml_node& item) {
    const double ratio = CheckedRatio(item.attribute("ratio").as_double(0.0), name);
    if (!(ratio > 0.0)) return;
    RewardPoolEntry& entry = collected.emplace_back();
    // An item whose type is not known keeps this default reward, yet its ratio still takes a share
    // of the draws.
    entry.reward = kDefaultReward;
    ReadRewardXml(entry.reward, item);
    entry.probability = ratio;
    sum += ratio;
  });
  Normalise(collected, sum);
  for (RewardPoolEntry& entry : collected) entries.push_back(std::move(entry));
}

void RewardPool::LoadJson(const Json::Value& value) {
  name = kiv::String();
  entries.clear();
  if (!value.isObject()) return;
  name = JsonName(value);
  const Json::Value& items = value["items"];
  if (!items.isArray()) return;
  double sum = 0.0;
  for (const Json::Value& item : items) {
    if (!item.isObject()) {
      KIV_LOG(kiv::kLogError, "[RewardsManager] pool '%s': an item that is not an object is skipped", name.CStr());
      continue;
    }
    const double ratio = JsonRatio(item["ratio"], name);
    if (!(ratio > 0.0)) continue;
    RewardPoolEntry& entry = entries.emplace_back();
    entry.reward = kDefaultReward;
    ReadRewardJson(entry.reward, item);
    entry.probability = ratio;
    sum += ratio;
  }
  Normalise(entries, sum);
}

RewardData RewardPool::PickRandom() const { return PickFor(game_random::Next()); }

RewardData RewardPool::PickFor(std::uint32_t draw) const {
  // Ratios 1 and 3 give spans from 0 to 0.25 and from 0.25 to 1. A draw of 536870911 falls just
  // under 0.25 and takes the first entry, 536870912 takes the second, and 2147483647 gives exactly
  // 1.0, which lies past both.
  const double x = static_cast<double>(draw) / 2147483647.0;
  double start = 0.0;
  for (const RewardPoolEntry& entry : entries) {
    if (start <= x && x < start + entry.probability) return entry.reward;
    start += entry.probability;
  }
  return kDefaultReward;
}
