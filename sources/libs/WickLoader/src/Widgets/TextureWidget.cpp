#include "Widgets/TextureWidget.h"

#include <cmath>

#include "core/FloatCompare.h"
#include "video/texture/Texture.h"

void TextureWidget::SetTexture(const std::shared_ptr<kiv::video::Texture>& texture) {
  texture_ = texture;
  aspect = 1.0f;
  if (!texture) return;
  const kiv::SizeU32 size = texture->GetSize();
  const float height = static_cast<float>(size.height);
  if (std::fabs(height) > kiv::kFloatEpsilon) aspect = static_cast<float>(size.width) / height;
}
