#pragma once
// One pre-render library: the icons of a pre-render configuration's components, laid out on
// square pages and drawn once when the library is built.
#include <cstdint>
#include <memory>
#include <vector>

#include "PreRender/PreRenderIcon.h"
#include "PreRender/PreRenderPage.h"
#include "PreRender/PreRenderSettings.h"
#include "core/KivString.h"

class Deco;
class PreRenderConfig;
class PreRenderRenderer;
class RenderList;

namespace kiv::scene {
class Camera;
}
namespace kiv::video {
struct LightData;
}

class PreRenderLib {
 public:
  // Builds the library of a configuration: camera, light, layout, and (with a renderer) the
  // drawing of every page. `list` receives the configuration's light (the process-wide render
  // list when null).
  PreRenderLib(PreRenderConfig& config, const PreRenderSettings& settings, PreRenderRenderer* renderer,
               RenderList* list = nullptr);
  ~PreRenderLib();
  PreRenderLib(const PreRenderLib&) = delete;
  PreRenderLib& operator=(const PreRenderLib&) = delete;

  // Size rounding: 1 below 2, else the smallest power of two at least x truncated (capped at 2^31).
  static std::uint32_t RoundSize(float x);

  // The first page's icon of that name, in page order, or the library's empty icon.
  const PreRenderIcon& FindIcon(const kiv::String& iconName) const;

  kiv::String name;
  PreRenderConfig* config = nullptr;
  std::int32_t featureId = 0;
  std::unique_ptr<kiv::scene::Camera> camera;
  kiv::video::LightData* light = nullptr;
  std::vector<std::unique_ptr<PreRenderPage>> pages;
  PreRenderIcon emptyIcon;

 private:
  void Layout(const std::vector<Deco*>& components);
  void DrawPages(const std::vector<Deco*>& components, PreRenderRenderer& renderer, RenderList* list);

  PreRenderSettings settings_;
};
