/*
 * Shows one model of the level and keeps the scene's knowledge of it current.
 * SyncTransformFromNode reads the record and loads the model, and OnCreated then dresses it
 * through SetUpModel. UpdateSceneRegistration picks one of two drawing routes: a batch-linked,
 * eligible model is registered with the scene, any other goes to the render list and is added by
 * Render. Moving the entity or changing its animation drops the link through LeaveBatch. SaveState
 * and LoadState share one field order, and loading checks the whole snapshot before it touches the
 * model.
 */
#include "Entities/Deco.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModelLoader/GameModelLoader.h"
#include "core/Log.h"
#include "core/Truncate.h"
#include "mirel/EntityParamReader.h"
#include "scene/AnimationCache.h"
#include "scene/CheckedReader.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/ModelLoader.h"
#include "scene/Node.h"
#include "video/Driver/Driver.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"

namespace {

using kiv::scene::Model;

// The record's value of a key, asked without the lookups' log line (optional keys).
std::shared_ptr<const EntityParam> Quiet(const DataEntity& record, const char* key) {
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    // A parameter that is there but holds no values counts as missing.
    if (param && param->GetName() == name && param->GetCount() > 0) return param;
  }
  return nullptr;
}

bool ContainsIgnoringCase(const char* text, const char* part) {
  std::string a = text ? text : "", b = part;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

// The smallest power of two not below the value: 6 gives 8, 8 stays 8, and 0 or a negative value
// gives 1.
std::uint32_t NextPowerOfTwo(std::int32_t value) {
  std::uint32_t d = 1;
  while (static_cast<std::int32_t>(d) < value) d <<= 1;
  return d;
}

void WriteBytes(kiv::IWritableStream& stream, const void* bytes, std::uint32_t count) { stream.Write(bytes, count); }

}  // namespace

const kiv::String Deco::kRecordType("deco");
const kiv::String Deco::kFallbackModel("box.kob");

Deco::Deco(const EntityTemplate& entityTemplate, std::shared_ptr<kiv::scene::ModelData> model)
    : Entity(entityTemplate), GameEntity(entityTemplate), modelData_(std::move(model)) {
  if (modelData_) {
    // There are two kinds of ownership: a model made here belongs to ownModel_, with model_ only
    // pointing at it, while a loaded one belongs to the model loader. ReleaseModel tells them
    // apart by ownModel_.
    ownModel_ = std::make_unique<Model>(modelData_);
    model_ = ownModel_.get();
  }
}

Deco::~Deco() { ReleaseModel(); }

const std::shared_ptr<kiv::scene::ModelData>& Deco::GetModelData() const {
  // A loaded model answers with its own data; otherwise it is the data given to the constructor,
  // which stays available after the model is released.
  return model_ && !ownModel_ ? model_->data : modelData_;
}

void Deco::ReleaseModel() {
  if (!model_) return;
  // The scene was given this pointer, so it has to let go before the model is freed below. The
  // stored scene is only compared with the current one, so a scene that went with its level is not
  // dereferenced.
  if (GameLevel* level = GameLevel::Current()) {
    if (LevelScene* scene = level->GetLevelScene()) {
      scene->RemoveFromAll(model_);
      if (registeredIn_ == scene) scene->UnregisterModel(model_);
    }
  }
  // A scene that is no longer the current level's went with its level.
  registeredIn_ = nullptr;
  if (ownModel_) {
    ownModel_.reset();
  } else {
    kiv::scene::ModelLoader::Instance().Release(model_);
  }
  model_ = nullptr;
}

void Deco::ReadLodSizes() {
  static const char* const kKeys[4] = {"LOD1ScreenSize", "LOD2ScreenSize", "LOD3ScreenSize", "LOD4ScreenSize"};
  for (int i = 0; i < 4; ++i) GetFloat(kiv::String(kKeys[i]), &lodScreenSizes[i]);
}

void Deco::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  const bool loadModel = (GetFlags() & kFlagLibrary) == 0;
  kiv::String level;
  if (GetString(kiv::String("RenderLevel"), &level)) {
    const char* text = level.CStr();
    // The level is found as a part of the text, in any letter case. Text with none of the three
    // leaves renderLevel as it was.
    if (ContainsIgnoringCase(text, "0-Low"))
      renderLevel = 0;
    else if (ContainsIgnoringCase(text, "1-Medium"))
      renderLevel = 1;
    else if (ContainsIgnoringCase(text, "2-Hight"))
      renderLevel = 2;
  }
  // With a limit of 1, a record of level 2 stops here, ahead of the model and the material lists.
  if (renderLevel > LevelFrameState::Instance().toggles.renderLimitLevel) {
    // Not on this device: never shown, nothing loaded.
    startActive = 0;
    if (active) GameEntity::Deactivate();
    return;
  }
  bool lods = false;
  // The override needs the key to be present and true; a missing key means no override.
  overrideLODs = GetBool(kiv::String("OverrideLODs"), &lods) && lods;
  if (overrideLODs) ReadLodSizes();
  shadowType = 0;
  GetInt(kiv::String("ShadowType"), &shadowType);
  if (shadowType == 1) GetFloat(kiv::String("ShadowRadius"), &shadowRadius);
  // Must be read before LoadModel, which passes it on as the number of copies.
  maxInstanceCount = 0;
  GetU32(kiv::String("MaxInstancesCount"), &maxInstanceCount);
  // No set-up yet: the materials it applies are only read below, so that is left to OnCreated.
  if (loadModel) LoadModel(false);
  bool multi = false;
  if (Quiet(*this, "UseMultiMaterials")) GetBool(kiv::String("UseMultiMaterials"), &multi);
  // Emptied first, so a record read again does not add to the entries of the earlier read.
  materials_.clear();
  std::vector<std::pair<kiv::String, MaterialEntity*>> read;
  EntityParamReader::ReadList(*this, read, kiv::String("Materials"), multi);
  for (auto& [key, material] : read) {
    if (!material) continue;
    // Several entries go to the meshes named after their materials.
    materials_.emplace_back(multi ? material->GetName() : key, material);
  }
  shadowMaterial = nullptr;
  EntityParamReader::ReadRef(*this, shadowMaterial, kiv::String("MaterialShadow"));
  if (shadowMaterial) GetInt(kiv::String("ShadowsCastGroup"), &castGroup);
  float resolution[2] = {0, 0};
  if (GetVec2f(kiv::String("PreRenderResolution"), resolution)) SetPreRenderResolution(resolution[0], resolution[1]);
  std::uint32_t frame = 0;
  if (Quiet(*this, "PreRenderAnimationFrame") && GetU32(kiv::String("PreRenderAnimationFrame"), &frame))
    preRenderAnimationFrame = static_cast<std::int32_t>(frame);
}

void Deco::LoadModel(bool setUp) {
  // Releases first, so a reload neither leaks the old model nor leaves it registered in the scene.
  ReleaseModel();
  bool deferredIndexes = false;
  if (Quiet(*this, "DefferedIndexesRelease")) GetBool(kiv::String("DefferedIndexesRelease"), &deferredIndexes);
  modelName = kiv::String();
  if (Quiet(*this, "Model")) GetString(kiv::String("Model"), &modelName);
  if (!modelName.IsNull()) {
    kiv::scene::ModelLoadParams params;
    params.geometryTag = 0;
    params.defaultTechnique = 1;
    params.loadTextures = 0;
    params.copies = static_cast<std::int32_t>(maxInstanceCount);
    params.geometryFlag = deferredIndexes ? 1 : 0;
    if (GameModelLoader* loader = GameModelLoader::Instance())
      model_ = loader->LoadModel(modelName, params);
    else
      model_ = kiv::scene::ModelLoader::Instance().LoadWithParams(modelName, params);
  }
  // Reached when the record names no model and when the named one fails to load. modelName keeps
  // the record's text in either case.
  if (!model_) model_ = kiv::scene::ModelLoader::Instance().Load(kFallbackModel);
  if (!model_) return;
  model_->updateMode = 0;
  // The entity got its transform before this model existed, when TransformChangedHook had no node
  // to move, so it is handed over here.
  if (kiv::scene::Node* root = model_->GetNode(0)) root->SetTransform(GetPosition(), GetRotation(), GetScale());
  if (setUp) SetUpModel();
}

// Unlike LoadModel there is no fallback: a failed load leaves model_ null. SetUpModel is not run
// either, so materials and LOD thresholds are the caller's to apply.
void Deco::UseModel(const kiv::String& name) {
  ReleaseModel();
  modelName = name;
  model_ = kiv::scene::ModelLoader::Instance().LoadWithParams(name, kiv::scene::ModelLoadParams());
  if (!model_) return;
  if (kiv::scene::Node* root = model_->GetNode(0)) root->SetTransform(GetPosition(), GetRotation(), GetScale());
}

void Deco::ApplyMaterials() { MaterialEntity::ApplyToModel(model_, materials_); }

void Deco::SetUpModel() {
  if (!model_) return;
  ApplyMaterials();
  // Comes before the batch link is worked out below, because that depends on the secondary
  // animation set here.
  if (const std::shared_ptr<const EntityParam> animation = Quiet(*this, "TexAnimation")) {
    if (const kiv::String* name = animation->GetTextAt(0)) SetTexAnimation(*name);
  }

  // Road surfaces seen at grazing angles: anisotropic, trilinear sampling of their diffuse maps.
  const std::int32_t anisotropy = LevelFrameState::Instance().toggles.textureAnisotropy;
  if (anisotropy > 1) {
    static const kiv::String kRoad("road_df_spec_vertexShadow.xml"), kRoadBlend("road_blend_df_spec_vertexshadow.xml");
    static const char* const kSamplers[] = {"samplerDiffuseMap", "diffuseMap", "diffuseMap0", "diffuseMap1"};
    // The setting is rounded up to a power of two, so 6 samples as 8.
    const auto level = static_cast<std::uint8_t>(NextPowerOfTwo(anisotropy));
    for (kiv::video::Material& material : model_->materials) {
      if (!material.technique) continue;
      const kiv::String& technique = material.technique->name;
      if (!(technique == kRoad) && !(technique == kRoadBlend)) continue;
      ++model_->materialVersion;
      for (std::uint32_t pass = 0; pass < material.PassCount(); ++pass) {
        for (const char* sampler : kSamplers) {
          kiv::video::TextureSlot* slot = material.GetTextureSlot(pass, kiv::String(sampler));
          if (!slot) continue;
          slot->anisotropy = level;
          slot->filter = 2;
          if (slot->texture && ContainsIgnoringCase(slot->texture->GetName().CStr(), "atlas"))
            slot->wrapS = slot->wrapT = 1;
        }
      }
    }
  }

  if (overrideLODs) {
    // The factors stay 1 unless the driver has the define and a level definition fills them in. A
    // size of 0.5 with a factor of 0.8 gives a threshold of 0.4; the fourth size is taken
    // unscaled.
    float factors[3] = {1.0f, 1.0f, 1.0f};
    kiv::video::Driver* driver = kiv::video::Driver::Instance();
    if (driver && driver->GetDefines().count(kiv::String("USE_P3100_MODEL"))) {
      if (LevelDef* definition = LevelDef::Instance()) definition->GetLowLodMultipliers(modelName, factors);
    }
    for (int i = 0; i < 3; ++i) model_->lodThresholds[static_cast<std::size_t>(i)] = lodScreenSizes[i] * factors[i];
    model_->lodThresholds[3] = lodScreenSizes[3];
  }

  if (model_->primary) model_->Update(true);
  // Read after the materials are applied, since UpdateSceneRegistration relies on what the meshes
  // hold now.
  batchEligible = (model_->GetMeshFlags() & 1u) ? 1 : 0;
  // Only a model with a texture animation and no primary one is linked. SetTexAnimation above has
  // dropped the link through LeaveBatch, and this restores it.
  const std::uint8_t linked = (!model_->primary && model_->secondaryAnimation) ? 1 : 0;
  if (linked != batchLinked) {
    batchLinked = linked;
    refreshPending = 1;
    RefreshBatchLink();
  }
  // A model set up anew (reloaded, or its meshes' passes changed) is registered as it now stands.
  UpdateSceneRegistration();
  SetAnimated(model_->primary || model_->secondaryAnimation);
}

void Deco::OnCreated() {
  SetUpModel();
  GameEntity::OnCreated();
  preRenderTimeMs = 0;
  // Animation frames are animation milliseconds.
  if (preRenderAnimationFrame > 0 && model_ && model_->primary)
    preRenderTimeMs = static_cast<std::uint32_t>(preRenderAnimationFrame);
}

void Deco::InitFromRecord(GameEntity* prototype) { GameEntity::InitFromRecord(prototype); }

// The order is fixed: the prototype's values first, then the record, which loads the model, then
// OnCreated, which dresses what was loaded.
void Deco::Create(GameEntity* prototype) {
  InitFromRecord(prototype);
  SyncTransformFromNode();
  OnCreated();
}

void Deco::RefreshBatchLink() {
  // Without a model or while inactive the request stays pending, so the refresh is made up for by
  // the next call after activation.
  if (!model_ || !active || !refreshPending) return;
  refreshPending = 0;
  UpdateSceneRegistration();
}

void Deco::UpdateSceneRegistration() {
  GameLevel* level = GameLevel::Current();
  LevelScene* scene = level ? level->GetLevelScene() : nullptr;
  // The scene's whole-scene pass draws a registered model only when its meshes have the main pass
  // (batch-eligible); any other stays in the render list and is drawn on its own.
  const bool wanted = model_ && scene && activated && active && IsRenderEnabled() && batchLinked && batchEligible;
  // A null target means the model should not be registered, so one comparison covers joining,
  // leaving and changing the scene.
  LevelScene* target = wanted ? scene : nullptr;
  if (target != registeredIn_) {
    if (registeredIn_ && registeredIn_ == scene) registeredIn_->UnregisterModel(model_);
    registeredIn_ = target;
    if (target) {
      // Built at the first registration. Name "tree", instance 12 and model "tree.kob" give
      // "tree_12/tree.kob"; the instance id keeps entities of the same name apart.
      if (batchKey.IsNull())
        batchKey = kiv::String::Format("%s_%d/%s", GetName().IsNull() ? "" : GetName().CStr(),
                                       static_cast<int>(GetInstanceId()), modelName.IsNull() ? "" : modelName.CStr());
      target->RegisterModel(batchKey.GetHash(), model_);
    }
  }
  // The render list takes the entity only when the scene does not draw the model itself, otherwise
  // it would be drawn twice.
  if (level && activated && active) level->SetRenderRegistration(this, IsRenderEnabled() && !target);
}

void Deco::LeaveBatch() {
  // Nothing to do when already out, so frequent callers such as the transform hook cost little. Of
  // the methods here, only SetUpModel links the model again.
  if (!batchLinked) return;
  batchLinked = 0;
  refreshPending = 1;
  RefreshBatchLink();
}

void Deco::SetAnimated(bool on) {
  if ((animated != 0) == on) return;
  animated = on ? 1 : 0;
  // An inactive entity only records the flag, since it has no place in the level's update list to
  // change.
  if (activated && active) {
    if (GameLevel* level = GameLevel::Current()) level->SetUpdateRegistration(this, on);
  }
}

void Deco::Update() {
  if (!model_ || !IsRenderEnabled()) return;
  if (!model_->primary && !model_->secondaryAnimation) return;
  // Whole milliseconds: a frame of 16667 microseconds advances the animation by 16.
  model_->AdvanceAnimation(static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000));
}

void Deco::Render() {
  if (!model_) return;
  // The entries are applied again at each draw because AddToShadowPass puts the shadow material on
  // the meshes of this same model. With an empty list, reapplyMaterials asks for it once.
  if (!materials_.empty() || reapplyMaterials) {
    reapplyMaterials = 0;
    ApplyMaterials();
  }
  GameLevel* level = GameLevel::Current();
  if (LevelScene* scene = level ? level->GetLevelScene() : nullptr) scene->Add(model_);
}

void Deco::RenderToPass(std::uint32_t bucket) {
  if (!model_) return;
  if (!materials_.empty() || reapplyMaterials) {
    reapplyMaterials = 0;
    ApplyMaterials();
  }
  GameLevel* level = GameLevel::Current();
  if (LevelScene* scene = level ? level->GetLevelScene() : nullptr) scene->Add(bucket, model_);
}

void Deco::AddToShadowPass() {
  if (!model_ || !shadowMaterial) return;
  // Overwrites the materials of all meshes; Render and RenderToPass put the entries of materials_
  // back.
  MaterialEntity::ApplyToAllMeshes(model_, shadowMaterial);
  static const kiv::String kShadowMap("shadowmap");
  GameLevel* level = GameLevel::Current();
  if (LevelScene* scene = level ? level->GetLevelScene() : nullptr) scene->Add(kShadowMap, model_);
}

void Deco::SetUpdateEnabled(bool on) {
  GameEntity::SetUpdateEnabled(on);
  // Keeps the primary player in step with the update bit. PrimaryPlayer creates the player when
  // the model has none yet.
  if (model_) model_->PrimaryPlayer().playing = on ? 1 : 0;
}

void Deco::SetRenderFlag(bool on) {
  // Read before the base call changes the flag, otherwise no change would be seen.
  const bool was = (GetFlags() & kFlagRender) != 0;
  GameEntity::SetRenderFlag(on);
  if (was != on) {
    refreshPending = 1;
    RefreshBatchLink();
  }
  // Hidden or taken out of the level (the flag follows the active state), the scene lets go of the
  // model whatever the batch link's refresh did.
  UpdateSceneRegistration();
}

bool Deco::Activate() {
  // The base comes first, because registration requires the entity to be activated and active.
  const bool done = GameEntity::Activate();
  if (done) {
    refreshPending = 1;
    RefreshBatchLink();
  }
  return done;
}

bool Deco::Deactivate() {
  // This refresh still runs with the entity active. The one after the base call sees it inactive
  // and takes the model out of the scene.
  refreshPending = 1;
  RefreshBatchLink();
  const bool done = GameEntity::Deactivate();
  UpdateSceneRegistration();
  return done;
}

float Deco::GetTargetRadius() const {
  if (!model_) return 0.0f;
  const Aabb& box = GetLocalBounds();
  const float d[3] = {box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
  // Half the box's diagonal: a box of 2 by 3 by 6 has a diagonal of 7 and gives 3.5.
  return 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

const Aabb& Deco::GetLocalBounds() const {
  static const Aabb kEmpty;
  if (!model_) return kEmpty;
  // Computed anew at each call into a member, so the returned reference changes with the next
  // call; copy the box to keep it.
  model_->ComputeBounds(bounds_.min, bounds_.max);
  // The model's bounds are in the world; the local box is relative to the entity.
  const float* at = GetPosition();
  for (int i = 0; i < 3; ++i) {
    bounds_.min[i] -= at[i];
    bounds_.max[i] -= at[i];
  }
  return bounds_;
}

bool Deco::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  if (nodeName.IsNull()) return Entity::GetNodeTransform(nodeName, outPosition, outRotation);
  // Without a model the entity's own transform stands in for any node. With a model, an unknown
  // node gives false and leaves the outputs untouched.
  if (!model_) {
    std::copy_n(GetPosition(), 3, outPosition);
    std::copy_n(GetRotation(), 4, outRotation);
    return true;
  }
  kiv::scene::Node* node = model_->FindNode(nodeName);
  if (!node) return false;
  // Brings the world values up to date before they are read; elements 12 to 14 of the matrix are
  // the translation.
  node->UpdateWorld();
  std::copy_n(node->worldMatrix + 12, 3, outPosition);
  std::copy_n(node->worldRotation, 4, outRotation);
  return true;
}

void Deco::TransformChangedHook(std::uint32_t) {
  if (!model_) return;
  if (kiv::scene::Node* root = model_->GetNode(0)) root->SetTransform(GetPosition(), GetRotation(), GetScale());
  // A model that moves is drawn on its own from now on.
  if (active && batchLinked) LeaveBatch();
}

void Deco::OnParamChanged(const kiv::String& name) {
  static const kiv::String kOverride("OverrideLODs");
  static const char* const kKeys[4] = {"LOD1ScreenSize", "LOD2ScreenSize", "LOD3ScreenSize", "LOD4ScreenSize"};
  // Only the fields change here. The model's thresholds are written by SetUpModel, so a new value
  // shows after the next set-up.
  if (name == kOverride) {
    bool on = false;
    if (GetBool(kOverride, &on)) overrideLODs = on ? 1 : 0;
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (name == kiv::String(kKeys[i])) GetFloat(name, &lodScreenSizes[i]);
  }
}

void Deco::ApplyAnimation() {
  if (!model_) return;
  const AnimationBinding* binding = GetAnimation();
  kiv::scene::AnimPlayer& player = model_->PrimaryPlayer();
  // No binding or an unnamed one gives a null animation, which differs from a running one and so
  // replaces it.
  std::shared_ptr<kiv::anim::Animation> animation =
      binding && !binding->name.IsNull() ? kiv::anim::AnimationCache::Instance().Get(binding->name) : nullptr;
  // The same animation is left running rather than started over.
  if (animation != model_->primary) {
    if (binding) player.looping = binding->loop;
    const std::uint8_t options = model_->options;
    // Mode 2 cross-fades in any case, mode 1 only while the player is running, any other mode not
    // at all. The model's options are put back afterwards, so the choice holds for this one start.
    const bool blend = animationBlendMode == 2 || (animationBlendMode == 1 && player.playing);
    model_->options = static_cast<std::uint8_t>(blend ? options | Model::kCrossFade : options & ~Model::kCrossFade);
    model_->PlayAnimation(animation, 100);
    model_->options = options;
    LeaveBatch();
  }
  SetAnimated(model_->primary || model_->secondaryAnimation);
  ApplyAnimationHold();
}

void Deco::OnAnimationPlayingChanged() {
  if (model_) ApplyAnimationHold();
}

void Deco::ApplyAnimationHold() {
  const AnimationBinding* binding = GetAnimation();
  kiv::scene::AnimPlayer& player = model_->PrimaryPlayer();
  // While the binding plays and the animated flag is set, the binding supplies the frame and the
  // player's own clock is stopped. In every other case the player runs by itself.
  const bool hold = binding && binding->playing && (GetFlags() & kFlagAnimated);
  player.playing = hold ? 0 : 1;
  if (!hold) return;
  // The frame is clamped to the player's range; the pose follows at once.
  player.SetFrame(static_cast<std::int32_t>(std::min<std::uint32_t>(binding->currentFrame, 0x7FFFFFFF)));
  model_->Update(false);
}

void Deco::SetTexAnimation(const kiv::String& name) {
  if (!model_) return;
  // Setting the name that is already running only rewinds it, with no look-up. A null name removes
  // the texture animation.
  if (name == texAnimationName && model_->secondaryAnimation) {
    model_->SecondaryPlayer().Restart();
  } else {
    texAnimationName = name;
    model_->SetSecondaryAnimation(name.IsNull() ? nullptr : kiv::anim::AnimationCache::Instance().Get(name));
    model_->SecondaryPlayer().looping = 1;
  }
  LeaveBatch();
}

void Deco::SetMaterials(std::vector<MaterialEntry> entries) {
  materials_ = std::move(entries);
  ApplyMaterials();
}

void Deco::SetMaterialFor(const MaterialEntry& entry, MaterialEntity* material) {
  // Replaces the material of the first entry with this key; an unknown key adds nothing and
  // changes nothing.
  for (MaterialEntry& own : materials_) {
    if (own.first == entry.first) {
      own.second = material;
      ApplyMaterials();
      return;
    }
  }
}

void Deco::SetAllMaterials(MaterialEntity* material) {
  for (MaterialEntry& own : materials_) own.second = material;
  ApplyMaterials();
}

void Deco::PlayAnimation(const kiv::String& name, bool loop, std::int32_t mode) {
  // Stored before the animation is set, because ApplyAnimation reads the mode to decide on the
  // cross-fade.
  animationBlendMode = mode;
  AnimationSettings settings;
  settings.startFrame = 0;
  settings.endFrame = -1;
  settings.loop = loop ? 1 : 0;
  SetAnimation(name, settings);
  LeaveBatch();
}

void Deco::SetAnimationSpeed(float speed) {
  if (!model_) return;
  const float clamped = std::clamp(speed, 0.1f, 10.0f);
  // The speed is kept in fixed point with 65536 as normal speed: 1.5 becomes 98304, and the limits
  // 0.1 and 10 become 6554 and 655360.
  model_->PrimaryPlayer().speed = static_cast<std::int32_t>(std::lround(clamped * 65536.0f));
}

void Deco::SetAnimationFrame(std::int32_t frame) {
  if (!model_) return;
  const bool created = model_->primaryPlayer == nullptr;
  kiv::scene::AnimPlayer& player = model_->PrimaryPlayer();
  // A player created just now starts at frame 0 whatever was asked; an existing one is held to its
  // end frame.
  player.SetFrame(created ? 0 : std::min(frame, player.endFrame));
  const std::uint8_t options = model_->options;
  // Cross-fading is off for the update, so the pose jumps straight to the frame.
  model_->options = static_cast<std::uint8_t>(options & ~Model::kCrossFade);
  model_->Update(true);
  model_->options = static_cast<std::uint8_t>(options & ~Model::kCrossFade);
}

bool Deco::SaveState(kiv::IWritableStream& stream) {
  std::uint8_t loop = 1, playing = 1;
  std::int32_t frame = 0, secondaryFrame = 0;
  float speed = 1.0f;
  std::vector<kiv::scene::PoseRecord> pose;
  // Without a model the defaults above and a pose of 0 nodes are written, so the layout stays the
  // same for LoadState.
  if (model_) {
    const kiv::scene::AnimPlayer& player = model_->PrimaryPlayer();
    loop = player.looping;
    frame = player.frame;
    speed = static_cast<float>(player.speed) / 65536.0f;
    playing = player.playing;
    model_->GetPose(pose);
    secondaryFrame = model_->SecondaryPlayer().frame;
  }
  WriteBytes(stream, &loop, 1);
  WriteBytes(stream, &frame, 4);
  WriteBytes(stream, &speed, 4);
  WriteBytes(stream, &playing, 1);
  const auto count = static_cast<std::int32_t>(pose.size());
  WriteBytes(stream, &count, 4);
  // Scales are written for all nodes as soon as one differs from 1 beyond rounding. Ten nodes take
  // 280 bytes without scales and 400 with them.
  std::uint8_t scaled = 0;
  for (const kiv::scene::PoseRecord& node : pose) {
    for (float s : node.scale) {
      if (std::fabs(s - 1.0f) > 1.1920929e-7f * std::max(std::fabs(s), 1.0f)) scaled = 1;
    }
  }
  WriteBytes(stream, &scaled, 1);
  for (const kiv::scene::PoseRecord& node : pose) {
    WriteBytes(stream, node.position, 12);
    WriteBytes(stream, node.rotation, 16);
    if (scaled) WriteBytes(stream, node.scale, 12);
  }
  kiv::WriteString(stream, texAnimationName);
  WriteBytes(stream, &secondaryFrame, 4);
  // An entry without a material writes a null name, so the names keep the positions of the
  // entries.
  const auto materials = static_cast<std::int32_t>(materials_.size());
  WriteBytes(stream, &materials, 4);
  for (const MaterialEntry& entry : materials_)
    kiv::WriteString(stream, entry.second ? entry.second->GetName() : kiv::String());
  // The entity's part closes the snapshot; LoadState expects it right after the material names.
  return Entity::SaveState(stream);
}

namespace {

// Whether a whole Entity state follows (its layout: the flags, a content byte, the parts it names);
// the position is left where it was.
bool EntityStateFollows(kiv::IStream& stream) {
  const std::uint32_t start = stream.Tell();
  kiv::scene::CheckedReader reader(stream);
  std::uint32_t flags = 0;
  std::uint8_t content = 0;
  // The flags and the content byte take 5 bytes. A content of 12 has bits 4 and 8 set and adds 12
  // and 16, so 33 bytes have to be there.
  reader.U32(flags);
  reader.U8(content);
  if (content & 4) reader.Skip(12);
  if (content & 8) reader.Skip(16);
  if (content & 16) reader.Skip(12);
  if (content & 32) {
    std::string text;
    reader.StdStr(text);
    reader.Skip(4);
    reader.StdStr(text);
    reader.Skip(12 + 12 + 12 + 16);
  }
  const bool whole = reader.Ok();
  // Goes back to the start, so Entity::LoadState can read the same bytes for real.
  stream.Seek(start);
  return whole;
}

}  // namespace

void Deco::LoadState(kiv::IStream& stream) {
  kiv::scene::CheckedReader reader(stream);
  // Everything is read into locals first, so a snapshot that turns out short leaves the entity as
  // it was.
  std::uint8_t loop = 0, playing = 0, scaled = 0;
  std::int32_t frame = 0, count = 0, secondaryFrame = 0, materials = 0;
  float speed = 1.0f;
  reader.U8(loop);
  reader.Bytes(&frame, 4);
  reader.F32(speed);
  reader.U8(playing);
  reader.Bytes(&count, 4);
  reader.U8(scaled);
  if (!reader.Ok()) {
    KIV_LOG(kiv::kLogError, "[Deco] Snapshot of '%s' is cut short: not applied",
            GetName().IsNull() ? "" : GetName().CStr());
    return;
  }
  const std::int32_t nodes = model_ ? static_cast<std::int32_t>(model_->NodeCount()) : 0;
  // Checked before the pose is allocated, so a negative or absurdly large count from the stream
  // does not reach the vector.
  if (count != nodes) {
    KIV_LOG(kiv::kLogError, "[Deco] Snapshot of '%s' holds %d nodes where its model has %d: not applied",
            GetName().IsNull() ? "" : GetName().CStr(), static_cast<int>(count), static_cast<int>(nodes));
    return;
  }
  std::vector<kiv::scene::PoseRecord> pose(static_cast<std::size_t>(count));
  for (kiv::scene::PoseRecord& node : pose) {
    reader.Floats(node.position, 3);
    reader.Floats(node.rotation, 4);
    if (scaled) reader.Floats(node.scale, 3);
  }
  kiv::String texture;
  reader.Str(texture);
  reader.Bytes(&secondaryFrame, 4);
  reader.Bytes(&materials, 4);
  // Each name takes at least its two length bytes.
  if (reader.Ok() && (materials < 0 || static_cast<std::uint64_t>(materials) * 2 > reader.Remaining())) reader.Fail();
  std::vector<kiv::String> names;
  for (std::int32_t i = 0; reader.Ok() && i < materials; ++i) {
    kiv::String name;
    reader.Str(name);
    names.push_back(name);
  }
  if (!reader.Ok() || !EntityStateFollows(stream)) {
    KIV_LOG(kiv::kLogError, "[Deco] Snapshot of '%s' is cut short: not applied",
            GetName().IsNull() ? "" : GetName().CStr());
    return;
  }

  if (model_) {
    kiv::scene::AnimPlayer& player = model_->PrimaryPlayer();
    player.SetFrame(frame);
    player.speed = static_cast<std::int32_t>(std::lround(speed * 65536.0f));
    player.looping = loop;
    player.playing = playing;
    if (!texture.IsNull()) {
      texAnimationName = texture;
      model_->SetSecondaryAnimation(kiv::anim::AnimationCache::Instance().Get(texture));
    }
    model_->SecondaryPlayer().SetFrame(secondaryFrame);
  }
  mirel::Project* project = mirel::Project::Instance();
  // Names are matched to entries by position: with 5 names and 3 entries only the first 3 are
  // used. A name that finds no material leaves its entry as it is.
  const std::size_t applied = std::min(names.size(), materials_.size());
  for (std::size_t i = 0; i < applied; ++i) {
    DataEntity* found = project ? project->FindRootEntity(names[i]) : nullptr;
    if (MaterialEntity* material = kiv::Cast<MaterialEntity>(found)) materials_[i].second = material;
  }
  Entity::LoadState(stream);
  // The pose goes last, so nothing that restoring the entity's state does to the model can
  // overwrite it.
  if (model_) model_->SetPose(pose);
}

// Copies name, placement, pre-render settings and the animation, which both then share. The model
// is not copied, so this entity needs its own before the animation can start.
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
  // Kept even without a model, so SetupFrom can still pass it on to another entity.
  animation_ = std::move(animation);
  if (model_ && animation_) model_->PlayAnimation(animation_, 0);
}

void Deco::SetPreRenderResolution(float width, float height) {
  // Fractions are cut off, not rounded: 512.9 gives 512.
  preRenderResolution[0] = kiv::TruncateToUint32(width);
  preRenderResolution[1] = kiv::TruncateToUint32(height);
}
