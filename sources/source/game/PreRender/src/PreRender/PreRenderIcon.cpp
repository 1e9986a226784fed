/*
 * Hands the icon's texture to an image widget and, when that texture has a size, rewrites the
 * widget's four texture corners.
 */
#include "PreRender/PreRenderIcon.h"

#include "WickLoader/Widgets/TextureWidget.h"
#include "video/texture/Texture.h"

void PreRenderIcon::ApplyToImage(const PreRenderIcon& icon, TextureWidget* image) {
  if (!image) return;
  image->SetTexture(icon.texture);
  if (!icon.texture) return;
  const kiv::SizeU32 size = icon.texture->GetSize();
  if (size.width == 0 || size.height == 0) return;
  // One texel in texture coordinates: on a 256-texel page du is 1/256, so an icon spanning 0 to
  // 0.25 gets corners at 1/256 and 63/256.
  const float du = 1.0f / static_cast<float>(size.width), dv = 1.0f / static_cast<float>(size.height);
  const float corners[4][2] = {{icon.uMin + du, 1 - icon.vMin - dv},
                               {icon.uMin + du, 1 - icon.vMax + dv},
                               {icon.uMax - du, 1 - icon.vMax + dv},
                               {icon.uMax - du, 1 - icon.vMin - dv}};
  for (int c = 0; c < 4; ++c) {
    image->texCoords[c][0] = corners[c][0];
    image->texCoords[c][1] = corners[c][1];
  }
}
