#pragma once
// Occluder: an occluder box of the scene (record type "Occluder"; it answers as a plain GameEntity),
// an oriented box sized by the entity's scale at the entity's position and rotation. Whatever lies
// entirely behind it as seen from the camera can be culled by the render queue.
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "scene/RenderQueue.h"

class Occluder : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "Occluder"

  explicit Occluder(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step, then the box.
  void SyncTransformFromNode() override;

  kiv::scene::BoundsNode* GetBox() const { return box_.get(); }

 private:
  std::unique_ptr<kiv::scene::BoundsNode> box_;
};
