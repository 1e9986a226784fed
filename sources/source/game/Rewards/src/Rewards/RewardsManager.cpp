/*
 * Keeps packs and pools in load order and finds them by a linear search, so the first of two equal
 * names wins. The database read only appends; the online sections go through ApplySection, which
 * finishes reading an element before it touches the lists. Constructing a manager makes it the
 * process-wide instance. The notices use neither list: granted rewards are split by kind, turned
 * into screens and handed to the pop-up gate.
 */
#include "Rewards/RewardsManager.h"

#include <string_view>
#include <utility>

#include "GameLevel/RunScreens.h"
#include "GameModes/PopUpGate.h"
#include "Rewards/XmlElements.h"
#include "core/Log.h"

namespace {
RewardsManager* g_rewards = nullptr;

template <class T>
T* FindByName(const std::vector<std::unique_ptr<T>>& list, const kiv::String& name) {
  for (const std::unique_ptr<T>& item : list) {
    if (item->name == name) return item.get();
  }
  return nullptr;
}

// The name of a section element, when it is an object with a text "name" and its "items" is an
// array or missing; false (with an error line) otherwise.
bool SectionElementName(const Json::Value& element, const char* section, std::size_t index, kiv::String& name) {
  // The object test has to come first, because isMember and the lookup by key need an object.
  if (!element.isObject() || !element.isMember("name") || !element["name"].isString()) {
    KIV_LOG(kiv::kLogError, "[RewardsManager] '%s' element %zu is not an object with a text \"name\": skipped", section,
            index);
    return false;
  }
  const Json::Value& items = element["items"];
  if (!items.isArray() && !items.isNull()) {
    KIV_LOG(kiv::kLogError, "[RewardsManager] '%s' element %zu: \"items\" is not an array: skipped", section, index);
    return false;
  }
  name = kiv::String(std::string_view(element["name"].asString()));
  return true;
}

// Reads each listed element into a new object, which then replaces the first one of the same name
// or is appended.
template <class T>
void ApplySection(std::vector<std::unique_ptr<T>>& list, const Json::Value& section, const char* sectionName) {
  // A section missing from the configuration reads as null and is passed over without an error
  // line.
  if (section.isNull()) return;
  if (!section.isArray()) {
    KIV_LOG(kiv::kLogError, "[RewardsManager] the section '%s' is not an array: ignored", sectionName);
    return;
  }
  for (Json::ArrayIndex i = 0; i < section.size(); ++i) {
    const Json::Value& element = section[i];
    kiv::String name;
    if (!SectionElementName(element, sectionName, i, name)) continue;
    auto read = std::make_unique<T>();
    read->LoadJson(element);
    // The new contents are moved into the existing object, so its place in the list and the
    // pointers handed out by FindPack and FindPool stay valid, and it takes the new spelling of
    // the name. Two elements of one name in a section end as one object with the contents of the
    // later.
    if (T* existing = FindByName(list, name)) {
      *existing = std::move(*read);
    } else {
      list.push_back(std::move(read));
    }
  }
}
}  // namespace

// A second manager takes over the registration even while the first one lives.
RewardsManager::RewardsManager(RunScreens& screens) : screens_(screens) { g_rewards = this; }

RewardsManager::~RewardsManager() {
  packs_.clear();
  pools_.clear();
  // A manager that has been superseded must not clear the registration of its successor. When the
  // successor goes, the pointer becomes null and does not return to the earlier manager.
  if (g_rewards == this) g_rewards = nullptr;
}

RewardsManager* RewardsManager::Instance() { return g_rewards; }

void RewardsManager::LoadXml(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  ForEachElementFrom(root.child("packs"), "pack", [this](const pugi::xml_node& element) {
    auto pack = std::make_unique<RewardPack>();
    pack->name = kiv::String(element.attribute("name").value());
    pack->LoadXml(element);
    packs_.push_back(std::move(pack));
  });
  ForEachElementFrom(root.child("pools"), "pool", [this](const pugi::xml_node& element) {
    auto pool = std::make_unique<RewardPool>();
    // Set before the items are read, because the pool prints its name in the error line of a
    // refused ratio.
    pool->name = kiv::String(element.attribute("name").value());
    pool->LoadXml(element);
    pools_.push_back(std::move(pool));
  });
}

void RewardsManager::LoadPacksJson(const Json::Value& section) { ApplySection(packs_, section, "reward_packs"); }

void RewardsManager::LoadPoolsJson(const Json::Value& section) { ApplySection(pools_, section, "reward_pools"); }

RewardPack* RewardsManager::FindPack(const kiv::String& name) { return FindByName(packs_, name); }

RewardPool* RewardsManager::FindPool(const kiv::String& name) { return FindByName(pools_, name); }

void RewardsManager::ShowRewardNotices(const std::vector<RewardData>& granted) {
  std::vector<RewardData> rest;
  std::vector<std::int32_t> characters;
  // Coins, a card of character 5 and a buddy card give one reveal for 5 and one list with the
  // coins and the buddy, in that order.
  for (const RewardData& reward : granted) {
    if (reward.type == kCharacterCardKind) {
      characters.push_back(reward.character);
    } else {
      rest.push_back(reward);
    }
  }
  PopUpGate* gate = PopUpGate::Instance();
  if (!gate) return;
  for (std::int32_t id : characters) {
    // A null screen is passed over, so a notice that could not be made does not hold back the ones
    // after it.
    if (std::shared_ptr<ScreenBase> reveal = screens_.MakeCharacterReveal(id))
      gate->AddPopUp(std::move(reveal), kRevealPriority, kNoticeLayer);
  }
  if (rest.empty()) return;
  if (std::shared_ptr<ScreenBase> list = screens_.MakeRewardList(rest))
    gate->AddPopUp(std::move(list), kRewardListPriority, kNoticeLayer);
}
