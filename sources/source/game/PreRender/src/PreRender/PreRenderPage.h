#pragma once
// One square page of a pre-render library: a render target of the driver whose colour texture
// holds the icons, and the packer that places them.
#include <cstdint>
#include <memory>
#include <vector>

#include "PreRender/PreRenderIcon.h"
#include "PreRender/PreRenderSettings.h"
#include "PreRender/PreRenderTree.h"
#include "core/KivString.h"

namespace kiv::video {
class RenderTarget;
class Texture;
}  // namespace kiv::video

class PreRenderPage {
 public:
  // The render target "<name>_RT" of size x size with the description the settings ask for
  // (replacing a target of that name), registered with the driver when there is one.
  PreRenderPage(const kiv::String& name, std::uint32_t size, const PreRenderSettings& settings);
  ~PreRenderPage();
  PreRenderPage(const PreRenderPage&) = delete;
  PreRenderPage& operator=(const PreRenderPage&) = delete;

  // The render-target description: "T8888" or "T5551", " D32" or " D16", and " A2" to " A16"
  // for those sample counts.
  static kiv::String TargetDescription(const PreRenderSettings& settings);

  // Places a w x h icon; false when the page has no room for it.
  bool TryPlace(const kiv::String& name, std::uint32_t w, std::uint32_t h);
  // The first icon of that name, or the page's empty icon.
  const PreRenderIcon& FindIcon(const kiv::String& name) const;

  kiv::String name;
  std::shared_ptr<kiv::video::RenderTarget> renderTarget;
  std::int32_t renderTargetId = -1;
  std::shared_ptr<kiv::video::Texture> texture;
  std::uint32_t width = 0, height = 0;
  PreRenderTreeNode packer;
  std::vector<PreRenderIcon> icons;
  PreRenderIcon emptyIcon;
};
