#pragma once
// BackgroundEntity (record type "Background"): a level's distant scenery, kept with the camera. It
// holds an ordered list of layers, each a background definition (BackgroundDef) whose members are
// decorations. Every frame the layers move along with the camera, their members scroll sideways by
// the layer's factor and wrap round within the layer's width, and the height follows the camera
// through a linear delay ("MoveDelayer" ms). The last "RenderToTextureLayersAmount" layers (with
// "RenderToTextureEnabled") are baked once into square render targets named "RT_" + the layer's
// name, and from then on drawn as one textured quad each, filling the camera's view at the layer's
// depth, with the texture scrolled by "uvDisp". The background also carries the level's fog, set at
// once when it becomes current ("FogEnabled", "FogStartDepth", "FogEndDepth", "FogColor" 0-255).
//
// A "BackgroundDecos" path that names no definition leaves a layer without entity: it keeps its
// place in the order and is skipped when placing, baking and drawing. A record asking for more
// render-to-texture layers than it lists gets as many as it lists.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "core/SmoothedValue.h"
#include "core/KivString.h"

class BackgroundDef;

namespace kiv::scene {
class Camera;
}
namespace kiv::video {
class Material;
class Painter;
class RenderTarget;
class Texture;
}  // namespace kiv::video

class BackgroundEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(BackgroundEntity, "BackgroundEntity", GameEntity)
 public:
  static const kiv::String kRecordType;       // "Background"
  static const kiv::String kLayerTechnique;   // "_backgroundLayer"
  static const kiv::String kScrollParameter;  // "uvDisp"

  struct Layer {
    BackgroundDef* entity = nullptr;  // null: a path that named nothing
    float offset[3] = {0, 0, 0};      // y set at set-up
    float quadCentre[3] = {0, 0, 0};  // baked layers
    bool baked = false;
    std::shared_ptr<kiv::video::Texture> texture;
    std::int32_t targetId = -1;
    kiv::String targetName;  // "RT_" + the layer entity's name
    std::shared_ptr<kiv::video::RenderTarget> target;
    std::uint32_t featureId = 0;
    float scroll = 0.0f;                             // "uvDisp" x
    std::shared_ptr<std::array<float, 2>> halfSize;  // half-width (x), half-height (z); once known
    std::shared_ptr<kiv::video::Material> material;
  };

  explicit BackgroundEntity(const EntityTemplate& entityTemplate);
  ~BackgroundEntity() override;

  // GameEntity's step, then the keys (see above).
  void SyncTransformFromNode() override;
  // Set-up: layer depths, members taken out of the activity window and deactivated, the height
  // delay at the entity's height, and the render-to-texture layers' targets and materials. It does
  // not run GameEntity's creation: a background is made current by the background manager.
  void OnCreated() override;
  // The scene entity's per-frame hook runs the background's update.
  void Update(std::uint32_t elapsedMs) override;
  using GameEntity::SetActive;

  // Per frame: the camera's advance, the anchor and the delayed height, then every layer placed.
  virtual void Update();
  // Draws the baked layers, last first, as textured quads through the painter (its camera set).
  virtual void RenderLayers(kiv::video::Painter& painter);
  // Renders each render-to-texture layer's members once into its target; the current target is
  // bound again afterwards.
  void BakeLayers();
  // On: active, the level's fog set at once from the record, every decoration layer's members
  // activated. Off: inactive and the decoration layers' active members deactivated; the fog stays.
  void SetActive(bool on);

  // The quad half-size of a layer centred at `centre` seen by the camera: the view's width and
  // height in the plane through the centre square to the camera's forward axis, each with a margin
  // of one hundredth of the distance.
  static std::array<float, 2> ComputeHalfSize(kiv::scene::Camera& camera, const float centre[3]);

  std::vector<Layer> decorationLayers;
  std::vector<Layer> renderToTextureLayers;
  std::uint8_t controlType = 0;
  float cameraOffsetMultiplier[3] = {1, 1, 1};
  float previousCamera[3] = {0, 0, 0};
  float anchor[3] = {0, 0, 0};
  SmoothedValue heightDelay;
  float cameraAdvance = 0.0f;
  bool renderToTextureEnabled = false;
  bool layersBaked = false;
  std::uint8_t renderToTextureLayerCount = 0;
  bool fogEnabled = false;
  float fogStartDepth = 0.0f;
  float fogEndDepth = 0.0f;
  std::uint32_t fogColour = 0xff000000u;

 private:
  void PlaceLayer(Layer& layer, float cameraX);
  void SetUpRenderTarget(Layer& layer);
};
