#pragma once
// How the pages of a pre-render library are drawn. The library lays out the icons, makes the
// temporary decoration of each and frames it with its camera (viewport = the icon's rectangle in
// page pixels); a renderer brackets the drawing of the pages and draws each decoration.
#include <cstdint>
#include <vector>

#include "PreRender/PreRenderSettings.h"
#include "scene/RenderQueue.h"

class Deco;
class PreRenderLib;
class PreRenderPage;
struct PreRenderIcon;

namespace kiv::scene {
class Camera;
}
namespace kiv::video {
class Material;
class RenderPass;
}  // namespace kiv::video

class PreRenderRenderer {
 public:
  virtual ~PreRenderRenderer() = default;
  virtual void BeginDrawing(const PreRenderSettings& settings) = 0;
  virtual void BeginPage(PreRenderPage& page, const PreRenderSettings& settings) = 0;
  virtual void DrawIcon(PreRenderLib& library, PreRenderPage& page, const PreRenderIcon& icon, Deco& entity,
                        kiv::scene::Camera& camera) = 0;
  virtual void EndPage(PreRenderPage& page, const PreRenderSettings& settings) = 0;
  virtual void EndDrawing(const PreRenderSettings& settings) = 0;
};

// Sends a model's materials to a page for one draw and takes the changes back: every pass of
// their techniques draws into the page's target, and every pass (and each material's combined
// mask) carries the library's feature bit. Each visited material and each undone change raises
// the model's material version.
class PreRenderMaterialRedirect {
 public:
  void Apply(std::vector<kiv::video::Material>& materials, std::int32_t& materialVersion, std::int32_t targetId,
             std::uint32_t featureId);
  void Undo(std::vector<kiv::video::Material>& materials, std::int32_t& materialVersion);
  std::size_t ChangeCount() const { return targets_.size() + bits_.size() + masks_.size(); }

 private:
  struct TargetChange {
    kiv::video::RenderPass* pass;
    std::int32_t previous;
  };
  struct BitChange {
    std::size_t material, pass;
    std::uint32_t previous;
  };
  struct MaskChange {
    std::size_t material;
    std::uint32_t previous;
  };
  std::vector<TargetChange> targets_;
  std::vector<BitChange> bits_;
  std::vector<MaskChange> masks_;
};

// The driver's side: anti-aliasing settings while drawing, each page's target made current within
// its own frame (inside the driver's anti-aliased pass of the models' first passes when the pages
// are anti-aliased), and each decoration's model drawn through the render queue (in the library's
// bucket, with the library camera) with its materials sent to the page.
class PreRenderDriverRenderer : public PreRenderRenderer {
 public:
  // `queue`: the game's render queue, whose cameras are kept around the drawing; the renderer's
  // own queue when null.
  explicit PreRenderDriverRenderer(kiv::scene::RenderQueue* queue = nullptr) : queue_(queue ? queue : &ownQueue_) {}

  void BeginDrawing(const PreRenderSettings& settings) override;
  void BeginPage(PreRenderPage& page, const PreRenderSettings& settings) override;
  void DrawIcon(PreRenderLib& library, PreRenderPage& page, const PreRenderIcon& icon, Deco& entity,
                kiv::scene::Camera& camera) override;
  void EndPage(PreRenderPage& page, const PreRenderSettings& settings) override;
  void EndDrawing(const PreRenderSettings& settings) override;

  // The game forces its own anti-aliasing settings: the pages then keep them.
  bool antialiasingForced = false;

 private:
  bool savedAntialiasing_ = false;
  std::uint32_t savedSamples_ = 0;
  float savedScale_ = 1.0f;
  bool inFrame_ = false;
  kiv::scene::RenderQueue ownQueue_;
  kiv::scene::RenderQueue* queue_;
  kiv::scene::Camera* savedCamera_ = nullptr;
  kiv::scene::Camera* savedCullCamera_ = nullptr;
};

// The feature bit of a library's feature id.
inline std::uint32_t PreRenderFeatureBit(std::uint32_t featureId) { return 1u << (featureId & 31u); }
