// The image widget's texture and aspect ratio.
#include <gtest/gtest.h>

#include "Widgets/TextureWidget.h"
#include "testkit/SizedTexture.h"

namespace {

using testkit::SizedTexture;

// The two textures differ in what they divide into: 512 / 128 gives 4, while a height of 0 has no
// ratio.
TEST(TextureWidget, AspectFollowsTheTextureAndFallsBackToOne) {
  TextureWidget widget;
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
  EXPECT_FLOAT_EQ(widget.texCoords[TextureWidget::kBottomRight][0], 1.0f);
  auto wide = std::make_shared<SizedTexture>(512, 128);
  widget.SetSprite(wide);
  EXPECT_EQ(widget.GetTexture(), wide);
  EXPECT_FLOAT_EQ(widget.aspect, 4.0f);
  widget.SetTexture(std::make_shared<SizedTexture>(16, 0));
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
  widget.SetTexture(wide);
  // Setting the wide texture first takes the aspect back to 4, so the 1 below comes from the null
  // texture.
  widget.SetTexture(nullptr);
  EXPECT_EQ(widget.GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
}

}  // namespace
