#pragma once
// What an entity generator copies: a plain scene entity naming the game entity to copy
// ("Components"), how many copies ("Count"), the curve they stand on ("Points" with "InterpType"
// 0 linear, 1 cubic, 2 Catmull-Rom, 3 spline, "NumSamples", "Tension", "Bias"), the room left at
// its ends ("ShiftStart", "ShiftEnd") and an offset added to every copy ("ShiftPath").
#include <cstdint>
#include <memory>

#include "mirel/Entity.h"

class GameEntity;
class Path;

class ProxyGenerator : public Entity {
  DECLARE_TYPE_IDENTITY(ProxyGenerator, "ProxyGenerator", Entity)
 public:
  static constexpr std::uint32_t kDebugColour = 0x44555555u;

  explicit ProxyGenerator(const EntityTemplate& entityTemplate);
  ~ProxyGenerator() override;

  // Entity::Init, then the record; the path is built anew (none without points).
  void Init() override;

  GameEntity* components = nullptr;  // not owned
  std::uint32_t count = 0;
  float shiftPath[3] = {0, 0, 0};
  std::shared_ptr<Path> path;
  bool isShowWhileBoosterSpring = false;
  float shiftStart = 0.0f;
  float shiftEnd = 0.0f;
};
