/*
 * Shows a character on screen with a body model and an optional tail model. Start loads both
 * through the model loader and sets up their animators. After that, each Update copies the owner's
 * transform to the body root and then hangs the tail on a node of the posed body. Render and
 * RenderShadow both hand the same two models to the current level's scene, each putting its own
 * materials on first.
 */
#include "Characters/CharacterVisual.h"

#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "video/Driver/Driver.h"

const kiv::String CharacterVisual::kEntryPoint("Entry Point");

namespace {

// The flag byte of the character models: rotations and positions cross-fade, in local space.
constexpr std::uint8_t kCharacterModelOptions = 6;

LevelScene* CurrentScene() {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetLevelScene() : nullptr;
}

}  // namespace

CharacterVisual::CharacterVisual(Character& character) : owner(character) {}

// Each model leaves the scene before the loader takes it back, so the scene keeps no entry for a
// released model. The shared pointer is reset last because the two calls before it still need the
// raw pointer.
CharacterVisual::~CharacterVisual() {
  for (std::shared_ptr<kiv::scene::Model>* held : {&model, &tailModel}) {
    if (!*held) continue;
    if (LevelScene* scene = CurrentScene()) scene->RemoveFromAll(held->get());
    kiv::scene::ModelLoader::Instance().Release(held->get());
    held->reset();
  }
}

std::shared_ptr<kiv::scene::Model> CharacterVisual::LoadCharacterModel(const kiv::String& name) {
  if (name.IsEmpty()) return nullptr;
  // The loader's character profile: default technique, textures, one copy.
  kiv::scene::ModelLoadParams params;
  params.geometryTag = 0;
  params.defaultTechnique = 1;
  params.loadTextures = 1;
  params.copies = 1;
  params.geometryFlag = 0;
  std::shared_ptr<kiv::scene::Model> loaded = kiv::scene::ModelLoader::Instance().LoadModel(name, params);
  if (loaded) loaded->options = kCharacterModelOptions;
  return loaded;
}

void CharacterVisual::Start() {
  // The flag is set even when no model could be loaded, so a second Start does not try again.
  if (loaded) return;
  const CharacterDef* definition = owner.GetDefinition();
  if (definition) model = LoadCharacterModel(definition->model);
  // Runs with a null model too, which lets the labels advance for a character that has nothing to
  // draw.
  animator.Init(model.get(), definition ? definition->stateSet : kiv::String(), kEntryPoint);
  PutMaterials(model.get(), true);
  hasTail = definition && definition->isTail;
  if (hasTail) {
    tailModel = LoadCharacterModel(definition->tailModel);
    PutMaterials(tailModel.get(), false);
    if (model) {
      // A borrowed node of the body model; this class does not own it. If it is not found,
      // tailDummy stays null and Update leaves the tail where it is.
      if (kiv::scene::Attachment* dummy = model->FindMeshNode(definition->tailDummy, 0)) tailDummy = dummy->node;
    }
    if (!definition->tailStateSet.IsEmpty()) tailAnimator.Init(tailModel.get(), definition->tailStateSet, kEntryPoint);
  }
  offset[0] = offset[1] = offset[2] = 0.0f;
  loaded = true;
}

void CharacterVisual::PutMaterials(kiv::scene::Model* target, bool useOverride) const {
  if (!target) return;
  // The override replaces the definition's materials on the body only; the tail is passed with
  // useOverride false and keeps its own.
  if (useOverride && materialOverride) {
    MaterialEntity::ApplyToAllMeshes(target, materialOverride);
    return;
  }
  if (const CharacterDef* definition = owner.GetDefinition())
    MaterialEntity::ApplyToModel(target, definition->materials);
}

void CharacterVisual::Update(std::uint32_t ms) {
  if (!loaded) return;
  elapsedMs_ += ms;
  animator.Update(ms);
  if (model) {
    if (kiv::scene::Node* root = model->GetNode(0)) {
      const float* position = owner.GetPosition();
      // The offset is added along the world axes and does not turn with the owner: position (1, 2,
      // 3) with offset (0, 0.5, 0) gives (1, 2.5, 3).
      const float placed[3] = {position[0] + offset[0], position[1] + offset[1], position[2] + offset[2]};
      root->SetTransform(placed, owner.GetRotation(), owner.GetScale());
    }
    if (model->primary) model->AdvanceAnimation(static_cast<std::int32_t>(ms));
  }
  if (hasTail && tailModel && tailDummy) {
    tailAnimator.Update(ms);
    // The tail comes after the body, because the dummy's world matrix must reflect the root
    // transform and animation step just applied.
    tailDummy->UpdateWorld();
    // Elements 12 to 14 of the 4x4 matrix hold its translation.
    if (kiv::scene::Node* root = tailModel->GetNode(0))
      root->SetTransform(tailDummy->worldMatrix + 12, tailDummy->worldRotation, tailDummy->scale);
    if (tailModel->primary) tailModel->AdvanceAnimation(static_cast<std::int32_t>(ms));
  }
}

void CharacterVisual::Render() {
  if (!loaded || !model) return;
  const CharacterDef* definition = owner.GetDefinition();
  // Models are shared with other passes: the materials go on again before every draw.
  if (definition && !definition->materials.empty()) {
    // RenderShadow leaves the shadow material on these same meshes, and this step brings the
    // normal ones back.
    PutMaterials(model.get(), true);
    PutMaterials(tailModel.get(), false);
  }
  LevelScene* scene = CurrentScene();
  if (!scene) return;
  scene->Add(model.get());
  if (tailModel) scene->Add(tailModel.get());
}

void CharacterVisual::RenderShadow() {
  if (!loaded || !model || !castShadow) return;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  LevelScene* scene = CurrentScene();
  if (!driver || !scene) return;
  // Zero means the id has not been looked up yet, so the lookup by name is normally done once.
  if (shadowFeature_ == 0) shadowFeature_ = driver->GetFeatureId(kiv::String("shadowmap"));
  const CharacterDef* definition = owner.GetDefinition();
  MaterialEntity* shadow = definition ? definition->shadowMaterial : nullptr;
  for (kiv::scene::Model* caster : {model.get(), tailModel.get()}) {
    if (!caster) continue;
    MaterialEntity::ApplyToAllMeshes(caster, shadow);
    scene->Add(shadowFeature_, caster);
  }
}

std::int32_t CharacterVisual::GetRequestedLabel() const { return loaded ? animator.requestedLabel : 0; }

std::int32_t CharacterVisual::GetStateLabel() const { return loaded && animator.current ? animator.current->label : 0; }

void CharacterVisual::SetStateLabel(std::int32_t label) {
  // Labels are narrowed to a byte and must stay within 0 to 255; 258 would arrive as 2.
  animator.RequestLabel(static_cast<std::uint8_t>(label));
  if (hasTail) tailAnimator.RequestLabel(static_cast<std::uint8_t>(label));
}

bool CharacterVisual::HasAnimationPlayer() const { return model ? model->primaryPlayer != nullptr : hasPlayer_; }

void CharacterVisual::MakeAnimationPlayer() {
  if (model) {
    model->PrimaryPlayer();
    return;
  }
  // Only the first call resets the speed, so a later call keeps a value set in between.
  if (!hasPlayer_) playbackSpeed_ = kiv::scene::AnimPlayer::kUnitSpeed;
  hasPlayer_ = true;
}

std::int32_t CharacterVisual::GetPlaybackSpeed() const {
  return model && model->primaryPlayer ? model->primaryPlayer->speed : playbackSpeed_;
}

void CharacterVisual::SetPlaybackSpeed(std::int32_t speed) {
  // PrimaryPlayer() makes the player if there is none, so setting a speed on a model also creates
  // one. For example, 32768 is half speed.
  if (model)
    model->PrimaryPlayer().speed = speed;
  else
    playbackSpeed_ = speed;
}
