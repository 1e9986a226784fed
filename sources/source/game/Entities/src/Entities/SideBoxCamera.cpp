#include "Entities/SideBoxCamera.h"

void SideBoxCamera::SetTarget(const std::weak_ptr<SideCameraTarget>& target) {
  if (target.expired()) return;
  target_ = target;
}

void SideBoxCamera::GetPosition(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = focus[i] + zoom * offset[i];
}

void SideBoxCamera::GetRotation(float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = rotation[i];
}

void SideBoxCamera::Update(std::uint32_t) {
  if (std::shared_ptr<SideCameraTarget> target = target_.lock()) target->GetPosition(focus);
}

void SideBoxCamera::Reset() {
  if (std::shared_ptr<SideCameraTarget> target = target_.lock()) target->GetPosition(focus);
}
