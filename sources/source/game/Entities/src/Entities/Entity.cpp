#include "Entities/Entity.h"

#include <algorithm>

#include "Entities/Quaternion.h"

void CameraEntity::GetOrientation(float out[4]) const {
  if (target_ && Quaternion::LookAt(position, target_->position, out)) return;
  std::copy(rotation, rotation + 4, out);
}
