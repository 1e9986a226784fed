#include "Entities/Deco.h"

#include <algorithm>
#include <cmath>

#include "core/Truncate.h"
#include "scene/Model.h"

Deco::Deco(std::shared_ptr<kiv::scene::ModelData> model) : modelData_(std::move(model)) {
  if (modelData_) model_ = std::make_unique<kiv::scene::Model>(modelData_);
}

Deco::~Deco() = default;

void Deco::SetupFrom(const Deco& component) {
  SetName(component.GetName());
  std::copy(component.position, component.position + 3, position);
  std::copy(component.rotation, component.rotation + 4, rotation);
  std::copy(component.preRenderResolution, component.preRenderResolution + 2, preRenderResolution);
  preRenderAnimationFrame = component.preRenderAnimationFrame;
  if (component.animation_) SetAnimation(component.animation_);
}

void Deco::SetAnimation(std::shared_ptr<kiv::anim::Animation> animation) {
  animation_ = std::move(animation);
  if (model_ && animation_) model_->PlayAnimation(animation_, 0);
}

void Deco::SetPreRenderResolution(float width, float height) {
  preRenderResolution[0] = kiv::TruncateToUint32(width);
  preRenderResolution[1] = kiv::TruncateToUint32(height);
}
