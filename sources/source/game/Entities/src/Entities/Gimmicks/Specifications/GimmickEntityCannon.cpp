/*
 * Turns a runner's entry into one launch request and keeps an arrow model aligned with the
 * gimmick. Creation loads the arrow through the shared model loader and records the rest rotation,
 * which each reset restores. Transform changes go through SyncArrowTransform, so the arrow needs
 * no update of its own. Entry gathers the launch values from the definition, adds a buddy magnet
 * if one is in effect, and posts the request to the level's runner.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityCannon.h"

#include <algorithm>

#include "Entities/MaterialEntity.h"
#include "Entities/Runner.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "mirel/EntityParamReader.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/Node.h"

GimmickEntityCannon::~GimmickEntityCannon() {
  if (arrowModel) kiv::scene::ModelLoader::Instance().Release(arrowModel);
}

void GimmickEntityCannon::OnCreated() {
  kiv::String arrowName;
  // The arrow test keeps a repeated creation from loading a second model, as the destructor
  // releases just one.
  if (definition && !arrowModel && definition->GetString(kiv::String("ArrowSubModel"), &arrowName) &&
      !arrowName.IsNull() && arrowName.Length() > 0) {
    arrowModel = kiv::scene::ModelLoader::Instance().Load(arrowName);
    if (arrowModel) {
      MaterialEntity* material = nullptr;
      EntityParamReader::ReadRef(*definition, material, kiv::String("ArrowSubModelMaterial"));
      if (material) MaterialEntity::ApplyToAllMeshes(arrowModel, material);
    }
  }
  GimmickEntity::OnCreated();
  const float* rotation = Entity::GetRotation();
  // Copied by value because the cannon is turned later, and Reset needs the creation rotation.
  std::copy(rotation, rotation + 4, restRotation);
  // Places the new arrow even if no transform change has come since it was loaded.
  SyncArrowTransform();
}

void GimmickEntityCannon::Reset(std::uint8_t argument) {
  GimmickEntity::Reset(argument);
  Entity::SetRotation(restRotation);
}

void GimmickEntityCannon::TransformChangedHook(std::uint32_t flags) {
  GimmickEntity::TransformChangedHook(flags);
  SyncArrowTransform();
}

void GimmickEntityCannon::SyncArrowTransform() {
  if (!arrowModel) return;
  if (kiv::scene::Node* root = arrowModel->GetNode(0)) {
    root->SetPosition(Entity::GetPosition());
    root->SetRotation(Entity::GetRotation());
  }
}

void GimmickEntityCannon::RenderArrow() {
  if (!arrowModel || !arrowShown) return;
  GameLevel* level = GameLevel::Current();
  if (LevelScene* scene = level ? level->GetLevelScene() : nullptr) scene->Add(arrowModel);
}

void GimmickEntityCannon::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  Runner::Cannon launch;
  launch.cannon = this;
  if (definition) {
    // Values the record lacks stay 0.
    definition->GetU32(kiv::String("OutOfControlTime"), &launch.outOfControlTime);
    definition->GetFloat(kiv::String("JumpLength"), &launch.jumpLength);
    definition->GetU32(kiv::String("JumpInDuration"), &launch.jumpInDuration);
    definition->GetFloat(kiv::String("JumpInHeight"), &launch.jumpInHeight);
    definition->GetU32(kiv::String("RotationPeriod"), &launch.rotationPeriod);
    float degrees = 0.0f;
    // The record holds degrees and the launch takes radians: 90 becomes about 1.5708.
    if (definition->GetFloat(kiv::String("RotationStart"), &degrees))
      launch.rotationStart = degrees * 3.1415927f / 180.0f;
    degrees = 0.0f;
    if (definition->GetFloat(kiv::String("RotationEnd"), &degrees)) launch.rotationEnd = degrees * 3.1415927f / 180.0f;
    definition->GetString(kiv::String("ShootSound"), &launch.shootSound);
  }
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  {
    BuddyControl& buddies = level->Buddies();
    GameEntity* ability = nullptr;
    bool effectActive = false;
    Entity* effect = nullptr;
    // The cannon's own magnet ability first; the panel-and-cannon one only when there is none.
    if (buddies.ActiveAbility(kCannonMagnetAbility, ability, effectActive, effect) ||
        buddies.ActiveAbility(kPanelAndCannonMagnetAbility, ability, effectActive, effect)) {
      // An active ability ends the search even when its effect is not active: with kind 6 active
      // but its effect idle, kind 7 is not asked and the launch carries no magnet.
      if (effectActive) {
        launch.magnetBuddyAbility = ability;
        launch.magnetBuddyEffect = effect;
      }
    }
  }
  level->Runner().RequestCannon(kRequest, launch);
}
