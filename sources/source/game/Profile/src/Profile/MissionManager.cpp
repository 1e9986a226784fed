#include "Profile/MissionManager.h"

#include <pugixml.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameLevel/MissionBossDef.h"
#include "core/Log.h"

namespace {
MissionManager* g_instance = nullptr;

// An enumeration text: its index among the names, compared ignoring ASCII case at exact length;
// -1 when none matches.
template <std::size_t N>
std::int32_t EnumIndex(const char* text, const std::array<const char*, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    const char* name = names[i];
    if (std::strlen(name) != std::strlen(text)) continue;
    bool same = true;
    for (std::size_t k = 0; name[k] && same; ++k)
      same = std::tolower(static_cast<unsigned char>(name[k])) == std::tolower(static_cast<unsigned char>(text[k]));
    if (same) return static_cast<std::int32_t>(i);
  }
  return -1;
}

constexpr std::array<const char*, 4> kLocationCodes = {"mvl", "dnw", "pyx", "vqt"};
constexpr std::array<const char*, 5> kMissionKinds = {"Finite", "Looped", "Infinite", "Boss", "Tutorial"};

// The first child of the name and every following sibling, whatever its name.
template <class Visit>
void ForEachEntry(const pugi::xml_node& section, const char* name, Visit&& visit) {
  for (pugi::xml_node entry = section.child(name); entry; entry = entry.next_sibling()) {
    if (entry.type() == pugi::node_element) visit(entry);
  }
}

std::uint32_t Unsigned(const pugi::xml_node& node, const char* name) {
  return static_cast<std::uint32_t>(std::strtoul(node.attribute(name).value(), nullptr, 10));
}

std::int32_t Signed(const pugi::xml_node& node, const char* name) {
  return static_cast<std::int32_t>(std::strtol(node.attribute(name).value(), nullptr, 10));
}

std::string LowerCase(const char* text) {
  std::string out(text ? text : "");
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

MissionManager::MissionManager() { g_instance = this; }

MissionManager::~MissionManager() {
  if (g_instance == this) g_instance = nullptr;
}

MissionManager* MissionManager::Instance() { return g_instance; }

std::shared_ptr<const ChunkSequence> MissionManager::FindSequence(const kiv::String& name) const {
  auto found = sequences_.find(name);
  return found == sequences_.end() ? nullptr : found->second;
}

void MissionManager::SetSequence(const kiv::String& name, ChunkSequence sequence) {
  sequences_[name] = std::make_shared<const ChunkSequence>(std::move(sequence));
}

void MissionManager::LoadLevelData(const pugi::xml_document& document) {
  const pugi::xml_node data = document.child("LevelData");
  sequences_.clear();
  ForEachEntry(data.child("LevelSequence"), "Sequence", [this](const pugi::xml_node& entry) {
    const kiv::String name(entry.attribute("level_name").value());
    if (sequences_.count(name)) return;
    ChunkSequence names;
    ForEachEntry(entry, "v",
                 [&names](const pugi::xml_node& v) { names.push_back(kiv::String(v.attribute("v").value())); });
    SetSequence(name, std::move(names));
  });
  // The attack patterns by name (the first of a name, letter case ignored), then the bosses by level
  // id (the first of an id), each pattern reference holding a copy of its pattern's attacks.
  std::map<std::string, std::vector<std::shared_ptr<const BossAttack>>> patterns;
  ForEachEntry(data.child("BossesAttacks"), "AttackPattern", [&patterns](const pugi::xml_node& entry) {
    const std::string key = LowerCase(entry.attribute("name").value());
    if (patterns.count(key)) return;
    std::vector<std::shared_ptr<const BossAttack>>& attacks = patterns[key];
    ForEachEntry(entry, "Attack", [&attacks](const pugi::xml_node& node) {
      auto attack = std::make_shared<BossAttack>();
      attack->name = kiv::String(node.attribute("name").value());
      attack->height = node.attribute("height").as_float();
      attack->timeWait = node.attribute("timeWait").as_float();
      attacks.push_back(std::move(attack));
    });
  });
  std::map<std::int32_t, std::shared_ptr<MissionBossDef>> bosses;
  ForEachEntry(data.child("Bosses"), "Boss", [&bosses, &patterns](const pugi::xml_node& entry) {
    const auto levelId = static_cast<std::int32_t>(Unsigned(entry, "levelId"));
    if (bosses.count(levelId)) return;
    auto boss = std::make_shared<MissionBossDef>();
    boss->levelId = levelId;
    boss->health = Unsigned(entry, "health");
    boss->ringsPerHit = Unsigned(entry, "ringsPerHit");
    boss->rings10PerHit = Unsigned(entry, "rings10PerHit");
    boss->ringsPerHitDeviation = entry.attribute("ringsPerHitDeviation").as_float();
    boss->hcchance = entry.attribute("hcchance").as_float();
    boss->rammingPeriod = entry.attribute("rammingPeriod").as_float();
    ForEachEntry(entry, "AttackPattern", [&boss, &patterns](const pugi::xml_node& node) {
      auto reference = std::make_shared<BossAttackPatternRef>();
      reference->name = kiv::String(node.attribute("name").value());
      reference->weight = node.attribute("weight").as_float();
      const auto found = patterns.find(LowerCase(node.attribute("name").value()));
      if (found != patterns.end()) reference->attacks = found->second;
      boss->attackPatterns.push_back(std::move(reference));
    });
    bosses[levelId] = std::move(boss);
  });

  missions_.clear();
  ForEachEntry(data.child("StoryMode"), "Level", [this, &bosses](const pugi::xml_node& entry) {
    const std::int32_t index = static_cast<std::int32_t>(Unsigned(entry, "index"));
    const kiv::String name(entry.attribute("name").value());
    const char* location = entry.attribute("location").value();
    if (EnumIndex(location, kLocationCodes) < 0) {
      KIV_LOG(kiv::kLogError, "[mission::LocationIdDef] Name of value is wrong or unhandled. Value - '%s'.", location);
      return;
    }
    const char* kind = entry.attribute("type").value();
    const std::int32_t type = EnumIndex(kind, kMissionKinds);
    if (type < 0) {
      KIV_LOG(kiv::kLogError, "[mission::MissionTypeDef] Name of value is wrong or unhandled. Value - '%s'.", kind);
      return;
    }
    LevelDefinition definition;
    definition.levelType = type;
    definition.loopsCount = Signed(entry, "loops_count");
    definition.sequence = FindSequence(name);
    const kiv::String bonus(entry.attribute("bonus_level_sequence").value());
    if (!bonus.IsNull()) definition.bonusSequence = FindSequence(bonus);
    definition.timeFreezeCooldownInitial = static_cast<float>(Unsigned(entry, "timefreeze_cooldown_initial"));
    definition.timeFreezeCooldownAnother = static_cast<float>(Unsigned(entry, "timefreeze_cooldown_another"));
    definition.timeFreezeCooldownIncrease =
        static_cast<float>(Unsigned(entry, "timefreeze_cooldown_increase_coefficient"));
    // The boss of the mission, with the level's "_BR" sequence as its boss-run chunk list.
    if (const auto boss = bosses.find(index); boss != bosses.end()) {
      const std::string bossRun = std::string(name.IsNull() ? "" : name.CStr()) + "_BR";
      if (!boss->second->bossRunSequence) boss->second->bossRunSequence = FindSequence(kiv::String(bossRun.c_str()));
      definition.boss = boss->second;
    }
    missions_[index] = std::move(definition);
  });
}

const LevelDefinition* MissionManager::GetMissionDefinition(std::int32_t index) const {
  auto found = missions_.find(index);
  return found == missions_.end() ? nullptr : &found->second;
}
