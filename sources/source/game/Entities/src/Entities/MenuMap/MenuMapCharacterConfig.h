#pragma once
// MenuMapCharacterConfig: the world map's configuration of one character (record type
// "MenuMapCharacterConfig"), a scene-database entity without a game part. For now its number
// ("Type"), by which the world-map level definition keeps it.
#include <cstdint>

#include "mirel/Entity.h"

class MenuMapCharacterConfig : public Entity {
  DECLARE_TYPE_IDENTITY(MenuMapCharacterConfig, "MenuMapCharacterConfig", Entity)
 public:
  explicit MenuMapCharacterConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  // The body, then "Type" (read at load, so that the level definition finds it whatever the order
  // of initialisation).
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;

  std::int32_t type = 0;
};
