/*
 * Builds achievement records from XML and turns them into text keys, descriptions and icon names.
 * LoadXml fills the list first and calls LinkRewards last, which overwrites rewards in place from
 * matching packs and can also run again later on its own. The formatting functions are static:
 * they work from the record passed in and the localization manager. Parsing, key building and the
 * name listing share kKindNames, where the position of a name is its kind number.
 */
#include "Achievements/AchievementsDB.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "Rewards/RewardsManager.h"
#include "core/Log.h"
#include "text/LocalizationManager.h"
#include "text/TextTable.h"

namespace {

AchievementsDB* g_instance = nullptr;

// The order is part of the data: AchievementDef returns the index and AchievementDefName reads it
// back, so moving a name changes the kinds and the text keys built from them.
constexpr const char* kKindNames[kAchievementKindCount] = {
    "MARATHONER",  "HIGH_ROLLER",       "UNSTOPPABLE",   "TRAILBLAZER",     "DREAM_TEAM", "SECOND_SQUAD",
    "THIRD_SQUAD", "BUDDIES_COLLECTOR", "PERFECTIONIST", "TREASURE_HUNTER", "SUPERSTAR"};

// A decimal attribute as strtoul reads it: its leading number, 0 for a missing or non-numeric text;
// a number past the 32-bit range stops at its largest value.
std::uint32_t Decimal(const pugi::xml_node& element, const char* name) {
  // Parsed in 64 bits so that a number just past the 32-bit range is still seen as too large:
  // 4294967296 stops at 4294967295 instead of wrapping to 0.
  const unsigned long long value = std::strtoull(element.attribute(name).value(), nullptr, 10);
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// The localised text of a key, or the key's own answer of the table without a manager.
std::string Localised(const char* key) {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  const kiv::String text = texts ? texts->Table().Lookup(key) : kiv::String();
  return std::string(text.View());
}

// Where the first "%d" or "%D" starts; npos without one.
std::size_t FindNumberMark(const std::string& text) {
  // Comparing i + 1 with the size keeps the second character in range and lets an empty text fall
  // through; size() - 1 would wrap there. "Run %d metres" gives 4.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && (text[i + 1] == 'd' || text[i + 1] == 'D')) return i;
  }
  return std::string::npos;
}

}  // namespace

std::int32_t AchievementDef(const kiv::String& name) {
  for (std::int32_t kind = 0; kind < kAchievementKindCount; ++kind) {
    // An empty name never matches, whatever the comparison answers. ParseName passes one for "_7",
    // which therefore ends in the error line below.
    if (kiv::StringEqualsNoCase(name, kKindNames[kind]) && !name.IsEmpty()) return kind;
  }
  KIV_LOG(kiv::kLogError, "[AchievementDef] Name of value is wrong or unhandled. Value - '%s'.",
          name.IsNull() ? "" : name.CStr());
  return kNoAchievementKind;
}

const char* AchievementDefName(std::int32_t kind) {
  return kind >= 0 && kind < kAchievementKindCount ? kKindNames[kind] : "";
}

AchievementsDB::AchievementsDB() { g_instance = this; }

AchievementsDB::~AchievementsDB() {
  achievements_.clear();
  // With two instances the newer one holds the pointer, so destroying the older one must leave it
  // alone.
  if (g_instance == this) g_instance = nullptr;
}

AchievementsDB* AchievementsDB::Instance() { return g_instance; }

void AchievementsDB::LoadXml(const pugi::xml_node& root) {
  achievements_.clear();
  const pugi::xml_node list = root.child("Achievements");
  for (pugi::xml_node element = list.first_child(); element; element = element.next_sibling()) {
    // Comments and text between the elements are skipped. The tag name is not checked, so any
    // child element becomes an achievement, even one whose kind is unknown.
    if (element.type() != pugi::node_element) continue;
    auto achievement = std::make_shared<Achievement>();
    achievement->name = kiv::String(element.attribute("Name").value());
    ParseName(achievement->name, achievement->kind, achievement->level);
    achievement->counterTarget = Decimal(element, "Counter");
    achievement->reward = Decimal(element, "Reward");
    achievement->icon = kiv::String(element.attribute("Icon").value());
    achievement->trackingId = static_cast<std::int32_t>(Decimal(element, "TrackingID"));
    achievements_.push_back(std::move(achievement));
  }
  LinkRewards();
}

void AchievementsDB::ParseName(const kiv::String& name, std::int32_t& kind, std::int32_t& level) {
  const std::string text(name.View());
  // Kind names contain underscores themselves, so the split is at the last one: "HIGH_ROLLER_10"
  // gives "HIGH_ROLLER" and 10.
  const std::size_t split = text.rfind('_');
  if (split == std::string::npos) {
    kind = AchievementDef(name);
    level = std::atoi(text.c_str());
    return;
  }
  kind = AchievementDef(kiv::String(std::string_view(text).substr(0, split)));
  // atoi answers 0 for text that does not start with a number, so "MARATHONER_x" has level 0. A
  // name ending in "_" reads the terminator and also gives 0.
  level = std::atoi(text.c_str() + split + 1);
}

void AchievementsDB::LinkRewards() {
  RewardsManager* rewards = RewardsManager::Instance();
  if (!rewards) return;
  // Records are changed in place and the XML reward is not kept: an amount taken from a pack stays
  // if a later call finds no fitting pack.
  for (const std::shared_ptr<Achievement>& achievement : achievements_) {
    const std::string packName = std::string(kRewardPackPrefix) + std::string(achievement->name.View());
    const RewardPack* pack = rewards->FindPack(kiv::String(std::string_view(packName)));
    if (!pack || pack->logics.size() != 1) continue;
    const RewardData reward = RewardLogic::Roll(pack->logics[0]);
    // A negative amount would turn into a huge unsigned reward, so it is ignored; 0 is a valid
    // amount and does replace the reward.
    if (reward.type == RewardData::kSoftCurrencyKind && reward.amount >= 0)
      achievement->reward = static_cast<std::uint32_t>(reward.amount);
  }
}

kiv::String AchievementsDB::FormatDescription(const Achievement& achievement, bool title, bool localise, bool colour) {
  std::string key = std::string("STR_ACHIEVEMENT_") + AchievementDefName(achievement.kind);
  key += title ? std::string("_TITLE") : "_BODY_" + std::to_string(achievement.level);
  if (!localise) return kiv::String(std::string_view(key));

  std::string text = Localised(key.c_str());
  std::size_t mark = FindNumberMark(text);
  if (mark == std::string::npos) return kiv::String(std::string_view(text));
  // The markup goes in first and the mark is searched again inside it: "Run %d metres" becomes
  // "Run <c=ffcc00>%d</c> metres" and the mark moves from 4 to 14. The check for a mark in the
  // markup comes first, because a replace at npos would throw.
  if (colour) {
    const std::string markup = Localised("STR_ACHIEVEMENTS_COLOR");
    if (FindNumberMark(markup) != std::string::npos) {
      text.replace(mark, 2, markup);
      mark = FindNumberMark(text);
    }
  }
  kiv::String number;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    // The formatter writes signed 32-bit numbers: a larger target shows as the largest of them.
    const std::uint32_t target = achievement.counterTarget > 0x7FFFFFFFu ? 0x7FFFFFFFu : achievement.counterTarget;
    texts->Formats().QuantityFormat().FormatInt(number, static_cast<std::int32_t>(target));
  } else {
    number = kiv::String(std::string_view(std::to_string(achievement.counterTarget)));
  }
  text.replace(mark, 2, std::string(number.View()));
  return kiv::String(std::string_view(text));
}

kiv::String AchievementsDB::FormatStarIcon(const Achievement& achievement, std::int32_t stars) {
  if (stars == 3) return achievement.icon;
  return kiv::String(std::string_view(std::string(achievement.icon.View()) + "_" + std::to_string(stars) + "stars"));
}

std::vector<kiv::String> AchievementsDB::ListAllNames() {
  std::vector<kiv::String> names;
  for (std::int32_t kind = 0; kind < kAchievementKindCount; ++kind) {
    // Three levels for each kind in kind order, so entry i is kind i / 3 and level i % 3: entry 5
    // is "HIGH_ROLLER_2".
    for (int level = 0; level < 3; ++level)
      names.emplace_back(std::string_view(std::string(kKindNames[kind]) + "_" + std::to_string(level)));
  }
  return names;
}
