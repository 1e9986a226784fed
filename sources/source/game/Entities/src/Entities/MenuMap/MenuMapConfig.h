#pragma once
// MenuMapConfig: the world map's configuration of one location (record type "MenuMapConfig"), a
// scene-database entity without a game part. For now its location number ("Location"), by which the
// world-map level definition keeps it.
#include <cstdint>

#include "mirel/Entity.h"

class MenuMapConfig : public Entity {
  DECLARE_TYPE_IDENTITY(MenuMapConfig, "MenuMapConfig", Entity)
 public:
  explicit MenuMapConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  // The body, then "Location" (read at load, so that the level definition finds it whatever the order
  // of initialisation).
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;

  // A location code ("mvl" 0, "dnw" 1, "pyx" 2, "vqt" 3: exactly three letters, ASCII letter case
  // ignored) to its id. Any other text (null reads as empty) is refused with an error line and
  // leaves the id alone.
  static bool LocationIdFromName(const char* name, std::int32_t& id);

  std::int32_t location = 0;
};
