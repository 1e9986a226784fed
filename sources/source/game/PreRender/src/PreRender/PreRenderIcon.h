#pragma once
// One pre-rendered icon: its name, the page texture it lives in and its rectangle there in texture
// coordinates. An empty icon has no name and no texture.
#include <memory>

#include "core/KivString.h"

class TextureWidget;

namespace kiv::video {
class Texture;
}

struct PreRenderIcon {
  kiv::String name;
  std::shared_ptr<kiv::video::Texture> texture;
  float uMin = 0, vMin = 0, uMax = 0, vMax = 0;

  bool IsEmpty() const { return name.Length() == 0 && !texture; }
  // Gives the image the icon's texture; with a texture, its corners become the icon's rectangle
  // one texel inside on every side, v counted from the other edge. Nothing without an image.
  static void ApplyToImage(const PreRenderIcon& icon, TextureWidget* image);
};
