#pragma once
// GimmicksFactory: the live gimmick of a prototype gimmick. The prototype's definition type picks
// the class (the gimmick type table); the new gimmick is a copy of the prototype
// (GimmickEntity::CreateFromPrototype). A type without a class, a prototype without a definition or
// an object that is no gimmick makes nothing, with the unhandled-type line.
#include <cstdint>

#include "mirel/EntityTemplate.h"

class GameEntity;
class GimmickEntity;

class GimmicksFactory {
 public:
  using Maker = GimmickEntity* (*)(const EntityTemplate& entityTemplate);

  // The entity factory's row of the template "GimmickEntity".
  static GameEntity* CreateGimmick(GameEntity* prototype);
};
