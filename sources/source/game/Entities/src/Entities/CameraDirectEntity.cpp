#include "Entities/CameraDirectEntity.h"

CameraDirectEntity::CameraDirectEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {
  updateOrder = kUpdateOrder;
}

CameraDirectEntity::~CameraDirectEntity() = default;
