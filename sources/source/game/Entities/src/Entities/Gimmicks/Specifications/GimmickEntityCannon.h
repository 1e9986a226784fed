#pragma once
// GimmickEntityCannon: catches the runner and shoots it (request 7 with the cannon's launch values,
// read from its definition's record when entered: "OutOfControlTime", "JumpLength",
// "JumpInDuration", "JumpInHeight", "RotationPeriod", "RotationStart" and "RotationEnd" in degrees,
// "ShootSound", with the magnet of an active buddy ability that goes with cannons). The cannon
// ability turns it while it aims and shows its arrow model ("ArrowSubModel", dressed with
// "ArrowSubModelMaterial") while it holds the runner; the arrow follows every move of the cannon.
// Each reset turns the cannon back to its rotation at creation.
#include <cstdint>

#include "Entities/Gimmicks/GimmickEntity.h"
#include "mirel/BaseRenderable.h"

namespace kiv::scene {
class Model;
}

class GimmickEntityCannon : public GimmickEntity, public BaseRenderable {
  DECLARE_TYPE_IDENTITY(GimmickEntityCannon, "GimmickEntityCannon", GimmickEntity, BaseRenderable)
 public:
  static constexpr std::int32_t kRequest = 7;
  // The buddy abilities whose magnet goes with a cannon: "ProduceMagnetEffectFromCannon" first,
  // else "ProduceMagnetEffectFromJumpPanelAndCannon".
  static constexpr std::int32_t kCannonMagnetAbility = 6;
  static constexpr std::int32_t kPanelAndCannonMagnetAbility = 7;

  explicit GimmickEntityCannon(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), GimmickEntity(entityTemplate) {}
  // Gives the arrow model back to its loader.
  ~GimmickEntityCannon() override;

  // The arrow model, the gimmick's creation, then the rest rotation.
  void OnCreated() override;
  // The gimmick's reset, then the rest rotation (not forced).
  void Reset(std::uint8_t argument) override;
  // The gimmick's entry, then the launch request; the model's animation is not restarted.
  void OnTriggerEnter(GameEntity* entity) override;
  // The arrow follows the cannon.
  void TransformChangedHook(std::uint32_t flags) override;

  virtual void SyncArrowTransform();
  // The shot: the model's animation from its first frame (the cannon ability calls it).
  void RestartShootAnimation() { RestartModelAnimation(); }
  // The arrow goes to the level scene while it is shown.
  virtual void RenderArrow();

  // The level's render face: the render bit, always renderable, drawing the arrow.
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  bool IsRenderable() const override { return true; }
  void Render() override { RenderArrow(); }

  std::uint8_t arrowShown = 0;              // set and cleared by the cannon ability
  kiv::scene::Model* arrowModel = nullptr;  // owned through the model loader
  float restRotation[4] = {0, 0, 0, 1};
};
