// The image widget's texture and aspect ratio.
#include <gtest/gtest.h>

#include "WickLoader/Widgets/TextureWidget.h"
#include "testkit/SizedTexture.h"

namespace {

using testkit::SizedTexture;

// The aspect is width over height, 512 / 128 = 4, and falls back to 1 for a texture of height 0 or
// for none at all.
TEST(TextureWidget, AspectFollowsTheTextureAndFallsBackToOne) {
  TextureWidget widget;
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
  EXPECT_FLOAT_EQ(widget.texCoords[TextureWidget::kBottomRight][0], 1.0f);
  auto wide = std::make_shared<SizedTexture>(512, 128);
  widget.SetTexture(wide);
  EXPECT_EQ(widget.GetTexture(), wide);
  EXPECT_FLOAT_EQ(widget.aspect, 4.0f);
  widget.SetTexture(std::make_shared<SizedTexture>(16, 0));
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
  // Brings the aspect back to 4 first, so that the 1 after clearing the texture is a real change.
  widget.SetTexture(wide);
  widget.SetTexture(nullptr);
  EXPECT_EQ(widget.GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(widget.aspect, 1.0f);
}

}  // namespace

#include "WickLoader/GUILoader.h"

namespace {

// Loads the node first with no request handler set, which still yields a widget, only without a
// texture, and then with one that supplies it.
TEST(GUILoader, PreRenderReferencesAskForTheirImageThenKeepTheirAspectFlag) {
  PreRenderReferenceNode node;
  node.frameName = kiv::String("boot");
  node.useFrameNameAsAlias = true;
  node.keepAspectRatio = true;
  auto unanswered = GUILoader::LoadPreRenderReference(node);
  ASSERT_TRUE(unanswered);
  EXPECT_EQ(unanswered->GetTexture(), nullptr);
  EXPECT_EQ(unanswered->keepAspectRatio, 1);

  auto texture = std::make_shared<testkit::SizedTexture>(8, 8);
  kiv::String asked;
  bool alias = false;
  // The handler is held statically and captures this test's locals by reference, so it is reset
  // below before they go out of scope.
  GUILoader::SetPreRenderImageRequest([&](const kiv::String& name, bool useAlias, TextureWidget* image) {
    asked = name;
    alias = useAlias;
    image->keepAspectRatio = 7;  // overwritten by the node's flag afterwards
    image->SetTexture(texture);
  });
  // Flipped from the first load, so the final 0 can come neither from the earlier flag nor from
  // the handler's 7.
  node.keepAspectRatio = false;
  auto image = GUILoader::LoadPreRenderReference(node);
  GUILoader::SetPreRenderImageRequest(nullptr);
  EXPECT_STREQ(asked.CStr(), "boot");
  EXPECT_TRUE(alias);
  EXPECT_EQ(image->GetTexture(), texture);
  EXPECT_EQ(image->keepAspectRatio, 0);
}

}  // namespace
