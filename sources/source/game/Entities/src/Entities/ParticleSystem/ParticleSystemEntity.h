#pragma once
// ParticleSystemEntity: one particle effect of the particle manager as a level entity (record type
// "ParticleSystem", or made by code for the effects of other entities). Activating it restarts the
// effect; the level advances it every frame while it runs; once the effect has finished, the next
// update switches the entity off. The effect follows the entity's transform. Without a system (a
// template the manager cannot find) only the entity's state changes.
#include <cstdint>
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"
#include "mirel/BaseUpdatable.h"

namespace ps {
class ParticleSystem;
}

class ParticleSystemEntity : public GameEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(ParticleSystemEntity, "ParticleSystemEntity", GameEntity, BaseUpdatable)
 public:
  static const kiv::String kRecordType;  // "ParticleSystem"

  // Not range-controlled (its enabled flag and that flag's reset value are off).
  explicit ParticleSystemEntity(const EntityTemplate& entityTemplate);
  ~ParticleSystemEntity() override;

  // GameEntity's step, then "Template": a system of that template from the particle manager.
  void SyncTransformFromNode() override;
  // The system stopped and placed at the entity, then GameEntity's creation.
  void OnCreated() override;
  // GameEntity's activation; an entity made active restarts its effect.
  bool Activate() override;
  // When active: inactive (forced), no longer activated, the system's emitters stopped and the
  // system off the running list. False when it was not active.
  bool Deactivate() override;
  // The effect follows the entity.
  void TransformChangedHook(std::uint32_t flags) override;

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // Advances the running effect by the frame time in whole milliseconds; a finished one switches the
  // entity off (with autoDeactivate).
  void Update() override;
  // The scene entity's per-frame hook does the same.
  void Update(std::uint32_t) override { Update(); }

  const std::shared_ptr<ps::ParticleSystem>& GetSystem() const { return system_; }

  kiv::String templateName;
  bool autoDeactivate = true;

 private:
  void PlaceSystem();

  std::shared_ptr<ps::ParticleSystem> system_;
};
