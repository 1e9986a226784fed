/*
 * Reads one character's settings for the world map in two steps. Load takes the character id from
 * the record alone, while Init resolves the figure and fills the animation table that Find looks
 * up, so Find returns null for every entry until Init has run.
 */
#include "Entities/MenuMap/MenuMapCharacterConfig.h"

#include "Entities/Base/GameEntity.h"
#include "GameLevel/LevelDefinition.h"
#include "core/Log.h"
#include "mirel/EntityParamReader.h"

void MenuMapCharacterConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  kiv::String name;
  GetString(kiv::String("Type"), &name);
  CharacterIdFromName(name, type);
}

void MenuMapCharacterConfig::Init() {
  Entity::Init();
  // Cleared first, so that a repeated Init with an empty path does not keep the earlier figure.
  figure = nullptr;
  mirel::Path path;
  if (!GetPath(kiv::String("Deco"), &path) || path.components.Empty()) {
    KIV_LOG(kiv::kLogError, "[%s] Empty path in param - '%s'", GetName().IsNull() ? "" : GetName().CStr(), "Deco");
  } else {
    EntityParamReader::ReadRef(*this, figure, kiv::String("Deco"));
  }
  struct EntryKeys {
    std::int32_t entry;
    const char* name;
    const char* offset;  // null: no offset
  };
  static constexpr EntryKeys kEntries[] = {
      {kStand, "Anim_Stand", nullptr},
      {kWinning, "Anim_Winning", nullptr},
      {kRun, "Anim_Run", "Anim_Run_Offset"},
      {kFastRun, "Anim_FastRun", "Anim_FastRun_Offset"},
      {kSuperRun, "Anim_SuperRun", "Anim_SuperRun_Offset"},
  };
  animations.clear();
  for (const EntryKeys& keys : kEntries) {
    // Indexing creates the entry before anything is read, so a missing name still leaves an entry.
    // The offset stays 0, 0, 0 for the entries without an offset key.
    Animation& animation = animations[keys.entry];
    if (!GetString(kiv::String(keys.name), &animation.name)) animation.name = kiv::String();
    if (keys.offset) GetVec3f(kiv::String(keys.offset), animation.offset);
  }
}

const MenuMapCharacterConfig::Animation* MenuMapCharacterConfig::Find(std::int32_t entry) const {
  const auto it = animations.find(entry);
  return it == animations.end() ? nullptr : &it->second;
}
