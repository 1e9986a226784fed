#include "Entities/CameraGameplayEntity.h"

void CameraGameplayEntity::OnCreated() {
  if (!camera_) {
    camera_ = std::make_unique<SideBoxCamera>();
  }
  GameEntity::OnCreated();
}
