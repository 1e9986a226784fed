#pragma once
// A plain scene entity of the world map's routes: it leads to other waypoints and may carry a
// linked decoration that appears from an offset. Record keys: "Waypoints" (entity references),
// "HasLinkedDeco", "LinkedDeco" (an entity reference) and "AppearingInitialOffset".
#include <memory>
#include <vector>

#include "mirel/Entity.h"

class Deco;

class Waypoint : public Entity {
  DECLARE_TYPE_IDENTITY(Waypoint, "Waypoint", Entity)
 public:
  static const kiv::String kWaypoints;
  static const kiv::String kHasLinkedDeco;
  static const kiv::String kLinkedDeco;
  static const kiv::String kAppearingInitialOffset;

  // The linked decoration, where it stood when it was linked, and where it appears from.
  struct LinkedDeco {
    Deco* deco = nullptr;
    float position[3] = {0, 0, 0};
    float appearingOffset[3] = {0, 0, 0};
  };

  explicit Waypoint(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}

  // Entity::Init, then the links and the linked decoration from the record. References that do not
  // resolve to a waypoint (a decoration) are left out.
  void Init() override;

  std::vector<Waypoint*> links;            // not owned, in record order
  std::shared_ptr<LinkedDeco> linkedDeco;  // null without one
};
