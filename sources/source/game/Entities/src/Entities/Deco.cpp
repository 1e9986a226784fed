#include "Entities/Deco.h"

#include <algorithm>
#include <cmath>

#include "core/Truncate.h"
#include "scene/Model.h"

Deco::Deco(const EntityTemplate& entityTemplate, std::shared_ptr<kiv::scene::ModelData> model)
    : Entity(entityTemplate), GameEntity(entityTemplate), modelData_(std::move(model)) {
  if (modelData_) model_ = std::make_unique<kiv::scene::Model>(modelData_);
}

Deco::~Deco() = default;

void Deco::SetupFrom(const Deco& component) {
  SetName(component.GetName());
  SetPositionRotation(component.GetPosition(), component.GetRotation());
  std::copy(component.preRenderResolution, component.preRenderResolution + 2, preRenderResolution);
  preRenderAnimationFrame = component.preRenderAnimationFrame;
  if (component.animation_) SetModelAnimation(component.animation_);
}

void Deco::Enable(bool on) {
  SetUpdateEnabled(on);
  SetRenderEnabled(on);
}

void Deco::SetModelAnimation(std::shared_ptr<kiv::anim::Animation> animation) {
  animation_ = std::move(animation);
  if (model_ && animation_) model_->PlayAnimation(animation_, 0);
}

void Deco::SetPreRenderResolution(float width, float height) {
  preRenderResolution[0] = kiv::TruncateToUint32(width);
  preRenderResolution[1] = kiv::TruncateToUint32(height);
}
