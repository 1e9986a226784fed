#pragma once
// TextureWidget: shows a texture, or a rectangle of one given by its four texture coordinates, in
// its rectangle; optionally keeping the texture's aspect ratio, fitted inside or filling it (then
// clipped) with an alignment, as the movie widget places its frames. GUI files reach it through
// "PreRenderReference" nodes; the pre-rendered icon library puts its icons on it. Nothing is drawn
// without a texture.
#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/AspectFit.h"
#include "WickLoader/Widgets/Widget.h"
#include "video/technique/Material.h"

namespace kiv::video {
class Texture;
}

class TextureWidget : public Widget {
  DECLARE_TYPE_IDENTITY(TextureWidget, "TextureWidget", Widget)

 public:
  static constexpr int kTopLeft = 0, kBottomLeft = 1, kBottomRight = 2, kTopRight = 3;

  TextureWidget() = default;

  // Stores the texture (null shows nothing), puts it into the material (the GUI manager's 2-D
  // material until the widget has one of its own) and sets the aspect to its width / height, or
  // 1.0 when there is no texture or its height is 0.
  void SetTexture(const std::shared_ptr<kiv::video::Texture>& texture);
  const std::shared_ptr<kiv::video::Texture>& GetTexture() const { return texture_; }
  // Where the last draw put the quad, in layout units.
  Vec2 GetDrawPosition() const { return drawPosition_; }
  Vec2 GetDrawSize() const { return drawSize_; }

  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The base, the material, the texture, the coordinates and the aspect settings.
  std::shared_ptr<Widget> Clone() const override;

  kiv::video::Material material;
  // (u, v) per corner, in the order top-left, bottom-left, bottom-right, top-right.
  float texCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::uint8_t keepAspectRatio = 0;
  float aspect = 1.0f;
  std::uint8_t fitting = AspectFit::kFit;
  std::int32_t alignment = AspectFit::kCenter;
  // The colour of the quad's corners (0xAARRGGBB), multiplied with the texture: opaque black draws
  // the picture's silhouette.
  std::uint32_t vertexColour = 0xffffffffu;

 private:
  std::shared_ptr<kiv::video::Texture> texture_;
  Vec2 drawPosition_;
  Vec2 drawSize_;
};
