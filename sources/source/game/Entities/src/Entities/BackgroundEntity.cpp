/*
 * Moves the layers of a level's background with the camera and draws some of them from textures.
 * The record step sorts the layers into decorations, whose members are moved one by one, and
 * render-to-texture layers, which OnCreated gives a target and material. BakeLayers draws the
 * members of each of the latter into its texture once; the next Update then places a quad for it
 * and measures its size, and only after that does RenderLayers draw it. Update also keeps the
 * shared anchor and camera advance that PlaceLayer applies to each layer.
 */
#include "Entities/BackgroundEntity.h"

#include <algorithm>
#include <cmath>

#include "Entities/BackgroundDef.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelScene.h"
#include "ios/Display.h"
#include "ios/FrameBufferFormat.h"
#include "mirel/Project.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/Driver/ShaderParameter.h"
#include "video/Painter.h"
#include "video/View.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"

namespace {

bool Has(const DataEntity& record, const char* key) {
  const kiv::String name(key);
  // A parameter that is present but has no values counts as absent, so the caller's default stays.
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (param && param->GetName() == name) return param->GetCount() > 0;
  }
  return false;
}

// A 0-255 channel as a byte (truncated, clamped; NaN gives 0).
std::uint32_t Channel(float value) {
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

void SetScroll(kiv::video::Material& material, float u) {
  // The second component is held at 0, so a layer scrolls along u alone.
  const float value[2] = {u, 0.0f};
  kiv::video::ShaderParameter parameter(kiv::video::kParamVec2, 1);
  parameter.SetFloats(kiv::video::kParamVec2, value, 2);
  material.SetParameterByName(0, BackgroundEntity::kScrollParameter, parameter);
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float Distance(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot(d, d));
}

// Where the line from `from` along `direction` meets the plane through `point` square to `normal`;
// the origin when the line runs along the plane.
void Intersect(const float from[3], const float direction[3], const float point[3], const float normal[3],
               float out[3]) {
  const float denominator = Dot(direction, normal);
  if (denominator == 0.0f) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const float d[3] = {point[0] - from[0], point[1] - from[1], point[2] - from[2]};
  // The direction need not have unit length: from the origin along (0, 2, 0) to a plane at y = 6
  // with normal (0, 1, 0), t is 6 / 2 = 3 and the point is (0, 6, 0).
  const float t = Dot(d, normal) / denominator;
  for (int i = 0; i < 3; ++i) out[i] = from[i] + direction[i] * t;
}

}  // namespace

const kiv::String BackgroundEntity::kRecordType("Background");
const kiv::String BackgroundEntity::kLayerTechnique("_backgroundLayer");
const kiv::String BackgroundEntity::kScrollParameter("uvDisp");

BackgroundEntity::BackgroundEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  // The background follows the camera: the activity window never switches it off, not even after a
  // reset.
  rangeControlled = 0;
  initialRangeControlled = 0;
}

BackgroundEntity::~BackgroundEntity() {
  renderToTextureLayers.clear();
  decorationLayers.clear();
}

void BackgroundEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  renderToTextureEnabled = false;
  if (Has(*this, "RenderToTextureEnabled")) GetBool(kiv::String("RenderToTextureEnabled"), &renderToTextureEnabled);
  renderToTextureLayerCount = 0;
  std::int32_t amount = 0;
  // The amount is clamped before it is narrowed to a byte, so 300 becomes 255 and a negative
  // amount becomes 0.
  if (renderToTextureEnabled && Has(*this, "RenderToTextureLayersAmount") &&
      GetInt(kiv::String("RenderToTextureLayersAmount"), &amount))
    renderToTextureLayerCount = static_cast<std::uint8_t>(std::clamp(amount, 0, 255));

  std::vector<Layer> layers;
  mirel::Project* project = mirel::Project::Instance();
  if (const std::shared_ptr<EntityParam> paths =
          Has(*this, "BackgroundDecos") ? FindParam(kiv::String("BackgroundDecos")) : nullptr) {
    for (std::uint32_t i = 0; i < paths->GetCount(); ++i) {
      Layer layer;
      const mirel::Path* path = paths->GetPathAt(i);
      if (project && path && !path->components.Empty()) layer.entity = BackgroundDef::From(project->FindEntity(*path));
      // A path that names no definition still adds a layer, with a null entity. The split below
      // and the spacing in OnCreated go by position, so dropping it would shift the others.
      layers.push_back(std::move(layer));
    }
  }
  // More render-to-texture layers than entries: every entry is one.
  const std::size_t baked = std::min<std::size_t>(renderToTextureLayerCount, layers.size());
  renderToTextureLayerCount = static_cast<std::uint8_t>(baked);
  decorationLayers.assign(std::make_move_iterator(layers.begin()),
                          std::make_move_iterator(layers.end() - static_cast<std::ptrdiff_t>(baked)));
  renderToTextureLayers.assign(std::make_move_iterator(layers.end() - static_cast<std::ptrdiff_t>(baked)),
                               std::make_move_iterator(layers.end()));
  for (Layer& layer : renderToTextureLayers) {
    if (layer.entity)
      layer.targetName =
          kiv::String::Format("RT_%s", layer.entity->GetName().IsNull() ? "" : layer.entity->GetName().CStr());
  }

  std::int32_t type = controlType;
  if (Has(*this, "ControlType") && GetInt(kiv::String("ControlType"), &type))
    controlType = static_cast<std::uint8_t>(type);
  // The multiplier is read only for control type 0, the one type for which Update applies it.
  if (controlType == 0 && Has(*this, "CameraOffsetMultiplier"))
    GetVec3f(kiv::String("CameraOffsetMultiplier"), cameraOffsetMultiplier);
  std::int32_t delay = 0;
  if (Has(*this, "MoveDelayer")) GetInt(kiv::String("MoveDelayer"), &delay);
  heightDelay = SmoothedValue(0.0f, delay);

  fogEnabled = false;
  if (Has(*this, "FogEnabled")) GetBool(kiv::String("FogEnabled"), &fogEnabled);
  if (fogEnabled) {
    if (Has(*this, "FogStartDepth")) GetFloat(kiv::String("FogStartDepth"), &fogStartDepth);
    if (Has(*this, "FogEndDepth")) GetFloat(kiv::String("FogEndDepth"), &fogEndDepth);
    float colour[4] = {0, 0, 0, 255};
    if (Has(*this, "FogColor")) GetVec4f(kiv::String("FogColor"), colour);
    // Packed with alpha in the top byte: (255, 128, 0, 255) becomes 0xFFFF8000.
    fogColour = Channel(colour[3]) << 24 | Channel(colour[0]) << 16 | Channel(colour[1]) << 8 | Channel(colour[2]);
  }
}

void BackgroundEntity::OnCreated() {
  const std::size_t n = decorationLayers.size() + renderToTextureLayers.size();
  const float h = GetScale()[1];
  std::size_t i = 0;
  for (std::vector<Layer>* list : {&decorationLayers, &renderToTextureLayers}) {
    for (Layer& layer : *list) {
      // Spreads the layers over less than half the background's y scale, counting on from the
      // decorations into the baked ones. Three layers under a scale of 8 lie at 0, 1 and 2. The
      // index also rises for a layer without an entity.
      layer.offset[1] = static_cast<float>(i++) * h * 0.5f / static_cast<float>(n + 1);
      if (!layer.entity) continue;
      // The definition may not have been created yet; gathering a second time does nothing.
      layer.entity->GatherMembers();
      for (BackgroundDef::Member& member : layer.entity->members) {
        GameEntity* child = member.entity;
        // The members leave the range control and start switched off, so that the background alone
        // decides when they are active (SetActive).
        child->startActive = 0;
        child->rangeControlled = 0;
        child->initialRangeControlled = 0;
        if (child->active) child->Deactivate();
      }
    }
  }
  const float z = GetPosition()[2];
  // The delayed height starts at rest on the background's own z; the first Update eases it from
  // there towards the anchor's height.
  heightDelay.from = heightDelay.current = heightDelay.target = z;
  heightDelay.elapsed = 0;
  heightDelay.running = false;
  for (Layer& layer : renderToTextureLayers) SetUpRenderTarget(layer);
}

void BackgroundEntity::SetUpRenderTarget(Layer& layer) {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!layer.entity || !driver) return;
  kiv::FrameBufferFormat format;
  format.colour = 4;
  format.depth = 2;
  float scale = 1.0f, height = 0.0f;
  if (kiv::Display* display = driver->GetDisplay()) {
    scale = display->GetTouchScale();
    height = static_cast<float>(display->GetSize().height);
  }
  const float resolution = static_cast<float>(static_cast<std::uint32_t>(std::max(layer.entity->textureSize, 0)));
  // The texture is no larger than the screen is high: a size of 1024 at scale 2 on a display 568
  // high gives min(2048, 1136) = 1136. A negative texture size was raised to 0 above.
  const auto side = static_cast<std::uint32_t>(std::min(resolution * scale, height * scale));
  // A target that already bears this name is used again with its index instead of making a second
  // one.
  std::shared_ptr<kiv::video::RenderTarget> target = driver->GetRenderTarget(layer.targetName);
  if (!target) {
    target = driver->CreateRenderTarget();
    if (target) {
      target->Create(layer.targetName, format.ToString(), kiv::SizeU32{side, side});
      // Only what the members draw shows: the rest of the layer is see-through.
      target->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      layer.targetId = driver->SetRenderTarget(target, false);
    }
  } else {
    layer.targetId = driver->GetRenderTargetIndex(layer.targetName);
  }
  // This stays null when no target could be created; BakeLayers then passes the layer over.
  layer.target = target;
  layer.featureId = driver->GetFeatureId(layer.targetName);
  layer.material = std::make_shared<kiv::video::Material>();
  layer.material->SetTechnique(kLayerTechnique);
  if (!layer.material->textureSlots.empty()) {
    const std::shared_ptr<kiv::video::RenderTarget>& current = driver->GetCurrentRenderTarget();
    // The current target's texture fills the slot until BakeLayers puts the layer's own there.
    layer.material->textureSlots[0].texture = current ? current->GetColorTexture() : nullptr;
  }
  SetScroll(*layer.material, 0.0f);
}

void BackgroundEntity::Update(std::uint32_t) { Update(); }

void BackgroundEntity::Update() {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  const float* c = level->GetMainCamera().position;
  // Moving back counts as no advance, so the baked layers scroll forward only.
  cameraAdvance = std::max(c[0] - previousCamera[0], 0.0f);
  std::copy_n(c, 3, previousCamera);
  float v = c[2];
  if (controlType == 1) {
    // Without a chunk manager the camera's height stays in use.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) v = chunks->GetCurrentChunkOffset(c[0]);
  }
  anchor[0] = c[0];
  anchor[1] = GetPosition()[1];
  anchor[2] = v;
  if (controlType == 0) {
    // All three components are scaled, the background's own y among them: with a multiplier of 0.5
    // and the camera at x 40, the anchor's x is 20.
    for (int i = 0; i < 3; ++i) anchor[i] *= cameraOffsetMultiplier[i];
  }
  heightDelay.SetTarget(anchor[2]);
  // The delay runs in whole milliseconds: a frame of 16667 microseconds advances it by 16.
  heightDelay.AdvanceLinear(static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000));
  anchor[2] = heightDelay.current;
  if (renderToTextureEnabled) {
    for (Layer& layer : renderToTextureLayers) PlaceLayer(layer, c[0]);
  }
  for (Layer& layer : decorationLayers) PlaceLayer(layer, c[0]);
}

void BackgroundEntity::PlaceLayer(Layer& layer, float cameraX) {
  if (!layer.entity) return;
  const float base[2] = {anchor[0] + layer.offset[0], anchor[1] + layer.offset[1]};
  const float height = anchor[2] + layer.offset[2];
  const float k = layer.entity->speed;
  if (!layer.baked) {
    const float w = layer.entity->GetScale()[0];
    const float f = w / 2.0f;
    for (const BackgroundDef::Member& member : layer.entity->members) {
      // Computed from the camera's absolute x and not added up from frame to frame, so no error
      // builds up and a jump of the camera needs no special care.
      float g = member.offset[0] - k * cameraX;
      // Past the near end the member comes round to the far end (a layer without width keeps it).
      if (g < -f && w > 0.0f) g = f + std::fmod(g - f, w);
      const float at[3] = {base[0] + g, base[1] + member.offset[1], height + member.offset[2]};
      member.entity->SetPosition(at);
    }
  } else {
    layer.quadCentre[0] = base[0];
    layer.quadCentre[1] = base[1];
    layer.quadCentre[2] = height;
    // Measured at the first placement after the baking and kept from then on; later changes of the
    // camera do not resize the quad.
    if (!layer.halfSize) {
      if (GameLevel* level = GameLevel::Current())
        layer.halfSize =
            std::make_shared<std::array<float, 2>>(ComputeHalfSize(level->GetMainCamera(), layer.quadCentre));
    }
  }
  // A camera advance of 2 at speed 0.5 adds 0.01. The scroll also grows while the layer is not yet
  // baked.
  layer.scroll += cameraAdvance * 0.01f * k;
}

// Finds how large a quad at the centre's depth must be to fill the view. Three corner edges of the
// frustum are cut with the plane through the centre square to the view direction; the distances
// between the cuts are the view's width and height there. Each is halved and widened by a
// hundredth of the distance from the eye, so the edges of the quad stay out of sight. At distance
// 10 with a view of 16 by 9, the halves are 8.1 and 4.6.
std::array<float, 2> BackgroundEntity::ComputeHalfSize(kiv::scene::Camera& camera, const float centre[3]) {
  kiv::scene::Frustum& frustum = camera.GetFrustum();
  // The corners are computed on demand, so stale ones must be renewed before they are read.
  if (frustum.cornersStale) frustum.ComputeCorners();
  const auto& corner = frustum.corners;
  const float* eye = camera.position;
  const float* forward = camera.GetForward();
  float ahead[3];
  Intersect(eye, forward, centre, forward, ahead);
  const float margin = 0.01f * Distance(eye, ahead);
  using F = kiv::scene::Frustum;
  const int edges[3][2] = {{F::kNearTopLeft, F::kFarTopLeft},
                           {F::kNearTopRight, F::kFarTopRight},
                           {F::kNearBottomRight, F::kFarBottomRight}};
  float points[3][3];
  for (int e = 0; e < 3; ++e) {
    const auto& nearCorner = corner[static_cast<std::size_t>(edges[e][0])];
    const auto& farCorner = corner[static_cast<std::size_t>(edges[e][1])];
    const float from[3] = {nearCorner[0], nearCorner[1], nearCorner[2]};
    const float direction[3] = {farCorner[0] - nearCorner[0], farCorner[1] - nearCorner[1],
                                farCorner[2] - nearCorner[2]};
    Intersect(from, direction, centre, forward, points[e]);
  }
  return {Distance(points[0], points[1]) / 2.0f + margin, Distance(points[1], points[2]) / 2.0f + margin};
}

void BackgroundEntity::BakeLayers() {
  // Nothing to bake is baked: the level would otherwise wait for these layers for ever.
  if (renderToTextureLayers.empty()) {
    layersBaked = true;
    return;
  }
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  GameLevel* level = GameLevel::Current();
  LevelScene* scene = level ? level->GetLevelScene() : nullptr;
  // layersBaked stays as it was here, so a later call can still do the baking.
  if (!driver || !scene) return;
  // Held by a shared pointer of its own, because the loop changes the driver's current target and
  // this one is put back at the end.
  const std::shared_ptr<kiv::video::RenderTarget> previous = driver->GetCurrentRenderTarget();
  const kiv::video::View view = level->GetMainCamera().MakeView();
  for (Layer& layer : renderToTextureLayers) {
    // The check on the feature id comes before the shift below, which builds the layer's bit from
    // it, and before the id picks a queue in the scene.
    if (!layer.entity || !layer.target || layer.featureId >= kiv::scene::RenderQueue::kBuckets) continue;
    driver->SetCurrentRenderTarget(layer.target);
    driver->AddView(&view);
    // Every mesh of the members draws in the layer's pass, into the layer's target, while it is
    // baked; the passes' targets and bits are given back afterwards (last changed first, so a
    // technique pass that several materials share gets its own target back).
    const std::uint32_t bit = 1u << layer.featureId;
    std::vector<std::pair<kiv::video::RenderPass*, std::int32_t>> targets;
    std::vector<std::pair<std::uint32_t*, std::uint32_t>> bits;
    std::vector<kiv::scene::Model*> models;
    for (const BackgroundDef::Member& member : layer.entity->members) {
      Deco* deco = kiv::Cast<Deco>(member.entity);
      // Only decorations with a model are drawn into the texture; particle systems and workshops
      // among the members are left out.
      kiv::scene::Model* model = deco ? deco->GetModel() : nullptr;
      if (!model) continue;
      for (kiv::video::Material& material : model->materials) {
        // The saved addresses point into the model's material and pass lists, so those lists must
        // not grow or shrink until the values are written back.
        bits.emplace_back(&material.passMask, material.passMask);
        material.passMask |= bit;
        for (std::size_t i = 0; i < material.passes.size(); ++i) {
          bits.emplace_back(&material.passes[i].passBit, material.passes[i].passBit);
          material.passes[i].passBit |= bit;
          if (!material.technique || i >= material.technique->passes.size()) continue;
          kiv::video::RenderPass* pass = material.technique->passes[i].get();
          if (!pass) continue;
          targets.emplace_back(pass, pass->renderTargetIndex);
          pass->renderTargetIndex = layer.targetId;
        }
      }
      // The version is raised for the changed masks and once more after they are restored, so
      // whoever compares versions notices both changes.
      ++model->materialVersion;
      models.push_back(model);
      scene->Add(layer.featureId, model);
    }
    scene->Render(layer.featureId);
    // The drawing is flushed while the changed targets and bits are still in force; they are
    // restored only after this.
    driver->FlushJobs();
    layer.texture = layer.target->GetColorTexture();
    if (layer.material && !layer.material->textureSlots.empty())
      layer.material->textureSlots[0].texture = layer.texture;
    // From now on PlaceLayer moves the layer's quad and leaves the members where they stand.
    layer.baked = true;
    // If two materials share a pass whose target was 0 and the layer's is 3, the saved values are
    // 0 and then 3. Writing them back in reverse ends with 0.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) it->first->renderTargetIndex = it->second;
    for (auto it = bits.rbegin(); it != bits.rend(); ++it) *it->first = it->second;
    for (kiv::scene::Model* model : models) ++model->materialVersion;
  }
  driver->SetCurrentRenderTarget(previous);
  // Set even when some layers were passed over; RenderLayers checks each layer's own flag as well.
  layersBaked = true;
}

void BackgroundEntity::RenderLayers(kiv::video::Painter& painter) {
  if (!renderToTextureEnabled || !layersBaked) return;
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The layers are drawn from the last entry to the first, so an earlier entry comes after, and
  // over, the later ones.
  for (auto it = renderToTextureLayers.rbegin(); it != renderToTextureLayers.rend(); ++it) {
    Layer& layer = *it;
    if (!layer.entity || !layer.baked || !layer.material || !layer.halfSize) continue;
    SetScroll(*layer.material, layer.scroll);
    // The corners below are already in world coordinates.
    painter.SetTransform(kIdentity);
    painter.SetMaterial(*layer.material);
    const float x = layer.quadCentre[0], y = layer.quadCentre[1], z = layer.quadCentre[2];
    const float a = (*layer.halfSize)[0], b = (*layer.halfSize)[1];
    // The quad stands upright at a fixed y, with v = 1 along its upper edge. Around (0, 5, 0) with
    // halves 8 and 4 it spans x from -8 to 8 and z from -4 to 4. The two triangles share the
    // diagonal from corner 0 to corner 2.
    const kiv::video::PainterVertex corners[4] = {
        {x - a, y, z + b, 0, 1, 0xFFFFFFFFu, 0},
        {x + a, y, z + b, 1, 1, 0xFFFFFFFFu, 0},
        {x + a, y, z - b, 1, 0, 0xFFFFFFFFu, 0},
        {x - a, y, z - b, 0, 0, 0xFFFFFFFFu, 0},
    };
    static const std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    painter.DrawTrianglesIndexed(corners, 4, kIndices, 6);
    painter.Flush();
  }
}

void BackgroundEntity::SetActive(bool on) {
  if (on) {
    Activate();
    if (GameLevel* level = GameLevel::Current()) {
      // The level's fog takes the background's values at once.
      SmoothValue& intensity = level->FogIntensity();
      // A blend still under way is ended first, and with the duration at 0 the target set below
      // asks for no new one.
      intensity.from = intensity.current = intensity.target;
      intensity.duration = 0;
      intensity.elapsed = 0;
      intensity.running = false;
      intensity.SetTarget(fogEnabled ? 1.0f : 0.0f);
      // Without fog only the intensity goes to 0; the level keeps the depth and colour it had.
      if (fogEnabled) {
        level->SetFogDepth(0, fogStartDepth, fogEndDepth);
        level->SetFogColor(fogColour, 0);
      }
    }
    // Only the decoration layers' members are switched on. Those of the render-to-texture layers
    // stay off, as they show through the baked texture.
    for (Layer& layer : decorationLayers) {
      if (!layer.entity) continue;
      for (BackgroundDef::Member& member : layer.entity->members) member.entity->Activate();
    }
    return;
  }
  Deactivate();
  for (Layer& layer : decorationLayers) {
    if (!layer.entity) continue;
    for (BackgroundDef::Member& member : layer.entity->members) {
      // Members that are already inactive are left alone, so they are not deactivated a second
      // time.
      if (member.entity->active) member.entity->Deactivate();
    }
  }
}
