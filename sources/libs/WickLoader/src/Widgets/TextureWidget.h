#pragma once
// The image widget: shows a texture, or a rectangle of one given by its four texture coordinates,
// optionally keeping the texture's aspect ratio. The pre-rendered icon library puts its icons on it.
#include <cstdint>
#include <memory>

namespace kiv::video {
class Texture;
}

class TextureWidget {
 public:
  static constexpr int kTopLeft = 0, kBottomLeft = 1, kBottomRight = 2, kTopRight = 3;

  // Stores the texture (null shows nothing) and sets the aspect to its width / height, or 1.0 when
  // there is no texture or its height is 0.
  void SetTexture(const std::shared_ptr<kiv::video::Texture>& texture);
  // The pre-render code's name for SetTexture.
  void SetSprite(const std::shared_ptr<kiv::video::Texture>& texture) { SetTexture(texture); }
  const std::shared_ptr<kiv::video::Texture>& GetTexture() const { return texture_; }

  // (u, v) per corner, in the order top-left, bottom-left, bottom-right, top-right.
  float texCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::uint8_t keepAspectRatio = 0;
  float aspect = 1.0f;

 private:
  std::shared_ptr<kiv::video::Texture> texture_;
};
