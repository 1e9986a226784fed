/*
 * Ties a camera to a decoration named in the record. Creation stops early when the key or its path
 * cannot be read; a path that finds no decoration still reaches the base step, only without a
 * camera.
 */
#include "Entities/CameraCinematicEntity.h"

#include "Entities/Deco.h"
#include "mirel/Project.h"
#include "scene/Model.h"
#include "scene/Node.h"

CameraCinematicEntity::CameraCinematicEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CameraEntity(entityTemplate) {}

CameraCinematicEntity::~CameraCinematicEntity() = default;

void CameraCinematicEntity::OnCreated() {
  const kiv::String key("CinematicDeco");
  mirel::Path reference;
  if (!HasParamValue(key, 0) || !GetPath(key, &reference)) return;
  mirel::Project* project = mirel::Project::Instance();
  deco_ = project ? kiv::Cast<Deco>(project->FindEntity(reference)) : nullptr;
  if (deco_) {
    kiv::scene::Model* model = deco_->GetModel();
    kiv::scene::Camera* node = model && !model->cameras.empty() ? &model->cameras.front() : nullptr;
    camera_ = std::make_unique<CinematicCamera>(node);
    // The root node's placement wins over the entity's, so the camera starts where the model
    // really stands; without a model or root node the decoration's own transform serves.
    if (kiv::scene::Node* root = model ? model->GetNode(0) : nullptr) {
      camera_->SetPlacement(root->GetPosition(), root->rotation);
    } else {
      camera_->SetPlacement(deco_->GetPosition(), deco_->GetRotation());
    }
  }
  GameEntity::OnCreated();
}
