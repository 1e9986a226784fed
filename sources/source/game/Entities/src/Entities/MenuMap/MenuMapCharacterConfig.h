#pragma once
// MenuMapCharacterConfig: the world map's configuration of one character (record type
// "MenuMapCharacterConfig"), a scene-database entity without a game part: the character it stands
// for ("Type", a character name), the figure shown on the map ("Deco") and the figure's animations
// with the offset each adds to the figure's place while it plays.
#include <cstdint>
#include <map>

#include "core/KivString.h"
#include "mirel/Entity.h"

class GameEntity;

class MenuMapCharacterConfig : public Entity {
  DECLARE_TYPE_IDENTITY(MenuMapCharacterConfig, "MenuMapCharacterConfig", Entity)
 public:
  // Entries of the animation table.
  enum AnimationEntry : std::int32_t { kStand = 0, kWinning = 1, kRun = 2, kFastRun = 3, kSuperRun = 4 };
  struct Animation {
    kiv::String name;  // empty when the record names none
    float offset[3] = {0, 0, 0};
  };

  explicit MenuMapCharacterConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  // The body, then "Type" (read at load, so that the level definition finds it whatever the order
  // of initialisation); an unknown name gives 10, no character.
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;
  // Entity::Init, then the figure and the five animation entries ("Anim_Stand", "Anim_Winning",
  // "Anim_Run", "Anim_FastRun", "Anim_SuperRun"; the three runs with their "_Offset"). Every entry
  // exists, a missing name leaving it empty.
  void Init() override;

  // The entry, or null when it is not in the table.
  const Animation* Find(std::int32_t entry) const;

  std::int32_t type = 10;
  GameEntity* figure = nullptr;  // not owned
  std::map<std::int32_t, Animation> animations;
};
