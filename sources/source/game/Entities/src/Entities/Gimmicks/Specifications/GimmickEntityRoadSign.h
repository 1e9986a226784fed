#pragma once
// GimmickEntityRoadSign: a sign that plays its animation and its sound when passed, and on a
// looping level shows the lap on two of its model's meshes: mesh 2 the current pass's material of
// the definition, mesh 1 the next pass's (its own mesh 2's before the last pass); on the last pass
// both meshes show their own materials. A level without loops leaves them alone. The animation
// stands on its first frame until the sign is passed.
#include <cstdint>

#include "Entities/Gimmicks/GimmickEntity.h"
#include "video/technique/Material.h"

class GimmickEntityRoadSign : public GimmickEntity {
  DECLARE_TYPE_IDENTITY(GimmickEntityRoadSign, "GimmickEntityRoadSign", GimmickEntity)
 public:
  explicit GimmickEntityRoadSign(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}

  // The gimmick's creation, the meshes' own materials kept, the animation stopped, the lap shown.
  void OnCreated() override;
  // The gimmick's reset, the animation rewound and stopped, the lap shown again.
  void Reset(std::uint8_t argument) override;
  // The gimmick's entry, the trigger sound, the animation from its start.
  void OnTriggerEnter(GameEntity* entity) override;
  void ApplyLapMaterials();

  kiv::video::Material savedMaterial1;
  kiv::video::Material savedMaterial2;
};
