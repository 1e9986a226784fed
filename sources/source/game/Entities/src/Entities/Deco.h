#pragma once
// The decorative model entity. As a pre-render component it carries the icon's resolution and the
// animation frame it is posed at; the pre-renderer makes a temporary copy of it from its model to
// draw the icon.
#include <cstdint>
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"

namespace kiv::anim {
class Animation;
}
namespace kiv::scene {
class Model;
class ModelData;
}  // namespace kiv::scene

class Deco : public GameEntity, public BaseUpdatable, public BaseRenderable {
  DECLARE_TYPE_IDENTITY(Deco, "Deco", GameEntity, BaseUpdatable, BaseRenderable)
 public:
  // A decoration of the model (an instance is made from the shared data when there is any).
  explicit Deco(const EntityTemplate& entityTemplate, std::shared_ptr<kiv::scene::ModelData> model = nullptr);
  ~Deco() override;

  // Takes the set-up of a component: name, position and rotation, icon resolution, animation frame
  // and the animation it plays (started on this decoration's model).
  void SetupFrom(const Deco& component);
  // Switches the decoration's update and render services on or off together.
  void Enable(bool on);
  bool IsEnabled() const { return (GetFlags() & (kFlagUpdate | kFlagRender)) == (kFlagUpdate | kFlagRender); }
  // Plays an animation (or none) on the model from its start. (Entity::SetAnimation is the
  // record's animation binding, a different thing.)
  void SetModelAnimation(std::shared_ptr<kiv::anim::Animation> animation);
  const std::shared_ptr<kiv::anim::Animation>& GetModelAnimation() const { return animation_; }

  // The level's update and render faces answer with the entity's update and render bits.
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  // The level draws decorations with their own class; this one is drawn by the pre-renderer.
  void Render() override {}
  // "PreRenderResolution": two floats kept as unsigned width and height, truncated (negative
  // values give 0).
  void SetPreRenderResolution(float width, float height);

  const std::shared_ptr<kiv::scene::ModelData>& GetModelData() const { return modelData_; }
  kiv::scene::Model* GetModel() const { return model_.get(); }

  std::uint32_t preRenderResolution[2] = {0, 0};
  std::int32_t preRenderAnimationFrame = 0;  // "PreRenderAnimationFrame"; negative: not posed

 private:
  std::shared_ptr<kiv::scene::ModelData> modelData_;
  std::unique_ptr<kiv::scene::Model> model_;
  std::shared_ptr<kiv::anim::Animation> animation_;
};
