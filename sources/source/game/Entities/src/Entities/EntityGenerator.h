#pragma once
// A row of identical objects along a curve, shown while a Spring booster runs: a compound entity
// that names a proxy generator as its "Template" and, when it is created, takes "Count" copies of
// the proxy's "Components" from the entity pools and places them along the proxy's path as its
// children. The copies follow the generator when it moves (its transform-changed hook).
#include <cstdint>
#include <functional>
#include <vector>

#include "Entities/CompoundEntity.h"

class ProxyGenerator;

class EntityGenerator : public CompoundEntity {
  DECLARE_TYPE_IDENTITY(EntityGenerator, "EntityGenerator", CompoundEntity)
 public:
  // Where one copy stands relative to the generator.
  struct Placement {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    GameEntity* copy = nullptr;  // a child of the generator
  };

  // The most copies one generator takes (a record asking for more gets this many, with a line).
  static constexpr std::uint32_t kMaxCopies = 4096;

  explicit EntityGenerator(const EntityTemplate& entityTemplate);
  ~EntityGenerator() override;

  void SyncTransformFromNode() override { ReadTemplate(); }
  // The compound reset, then the copies placed again.
  void Reset(std::uint8_t argument) override;
  // The creation steps of a game entity, then the copies taken and placed.
  void Create(GameEntity* prototype) override;
  // Refused (false, nothing changes) while the override flag is 0 and no Spring booster runs;
  // otherwise the game entity's activation, then every copy's.
  bool Activate() override;
  void TransformChangedHook(std::uint32_t flags) override;
  // A copy that leaves the generator takes its placement with it.
  void RemoveChild(GameEntity* child, bool removeHere) override;

  // GameEntity::SyncTransformFromNode, then "Template" resolved to a proxy generator.
  void ReadTemplate();
  // Every copy's transform from its placement and the generator's own position, rotation, scale.
  virtual void PlaceCopies();

  ProxyGenerator* proxyTemplate = nullptr;  // "Template", not owned
  std::vector<Placement> placements;
  std::int32_t activationOverride = 0;
};
