#pragma once
// MenuMapConfig: the world map's configuration of one location (record type "MenuMapConfig"), a
// scene-database entity without a game part: the location it belongs to ("Location", a zone code),
// the camera that shows it ("CameraRef"), the waypoints where the figure enters and leaves it, its
// map levels in order ("LevelsList") and the decorations of its map ("EntitiesFolderRef": every game
// entity of that folder and its sub-folders, a folder's own entities before its sub-folders'). The
// decorations stay hidden (deactivated, not started active, not range-controlled) until the world
// map shows the location.
#include <cstdint>
#include <vector>

#include "mirel/Entity.h"

class CameraEntity;
class GameEntity;
class MenuMapLevel;
class Waypoint;

class MenuMapConfig : public Entity {
  DECLARE_TYPE_IDENTITY(MenuMapConfig, "MenuMapConfig", Entity)
 public:
  static constexpr std::int32_t kNoLocation = -1;
  // Room the decorations' list starts with.
  static constexpr std::size_t kEntitiesReserve = 500;

  explicit MenuMapConfig(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  // The body, then "Location" (read at load, so that the level definition finds it whatever the order
  // of initialisation). An unknown code leaves kNoLocation, which keeps the record off the map.
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;
  // Entity::Init, then the camera, the four waypoints, the levels and the decorations. Empty paths
  // are logged (except the waypoints', which may be absent); an empty level path is skipped, a level
  // path that names no map level stays as a null entry.
  void Init() override;
  // Entity::PostInit, then every decoration is deactivated and loses its start-active and
  // range-control flags.
  void PostInit() override;

  // A location code ("mvl" 0, "dnw" 1, "pyx" 2, "vqt" 3: exactly three letters, ASCII letter case
  // ignored) to its id. Any other text (null reads as empty) is refused with an error line and
  // leaves the id alone.
  static bool LocationIdFromName(const char* name, std::int32_t& id);

  std::int32_t location = kNoLocation;
  CameraEntity* camera = nullptr;
  Waypoint* enteringFromLeft = nullptr;
  Waypoint* enteringFromRight = nullptr;
  Waypoint* transitionFromLeft = nullptr;
  Waypoint* transitionToRight = nullptr;
  std::vector<MenuMapLevel*> levels;  // not owned; null where a path names no map level
  std::vector<GameEntity*> entities;  // not owned
};
