// The team screen's card materials on the headless GL driver: the same half-transparent red icon
// drawn for an owned, an available and a hidden character shows the sprite's colour, the locked
// tint and the silhouette, each blended by the sprite's alpha over the background, and the two
// custom-colour materials leave the target's alpha as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameStates/TeamProfileRecords.h"
#include "PreRender/PreRenderManager.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/GuiFixture.h"
#include "video/texture/TextureLoader.h"

namespace {

class GlTeamCards : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    testkit::GlGuiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Gui().pixelScale = 1.0f;
    Gui().screenSize = Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0.0f, 0.0f, Gui().screenSize.x, Gui().screenSize.y};
    TeamCardMaterials::Get().Init();
  }
  void TearDown() override {
    // The shared materials let the context's technique go with the context.
    TeamCardMaterials::Get().silhouetteMaterial = kiv::video::Material();
    TeamCardMaterials::Get().lockedTintMaterial = kiv::video::Material();
    testkit::GlGuiFixture::TearDown();
  }
};

std::uint32_t Channel(std::uint32_t rgba, int shift) { return (rgba >> shift) & 0xFFu; }

TEST_F(GlTeamCards, OwnedAvailableAndHiddenCardsShowTheSpriteTheTintAndTheSilhouette) {
  ASSERT_GT(TeamCardMaterials::Get().silhouetteMaterial.PassCount(), 0u)
      << "the \"_default2d_customColor\" technique did not load";
  // Red at half alpha (0xAABBGGRR), over the black background.
  PreRenderIcon icon;
  icon.name = kiv::String("Vexil");
  icon.texture = kiv::video::TextureLoader::Instance().GetTexture(kiv::String("#color #800000FF 8"));
  ASSERT_NE(icon.texture, nullptr);
  icon.uMax = icon.vMax = 1.0f;

  // The colour mixed with the custom colour by the mix factor, then blended by the sprite's alpha
  // (128 / 255) over black.
  const auto expected = [](const float colour[3], float mix, int c) {
    const float sprite = c == 0 ? 1.0f : 0.0f;
    const float mixed = sprite + (colour[c] - sprite) * mix;
    return mixed * 128.0f / 255.0f * 255.0f;
  };
  const float none[3] = {1, 0, 0};
  const struct {
    const char* what;
    const float* colour;
    float mix;
  } cases[] = {{"owned", none, 0.0f},
               {"available", TeamCardMaterials::kLockedTintColour, TeamCardMaterials::kLockedTintMix},
               {"hidden", TeamCardMaterials::kSilhouetteColour, TeamCardMaterials::kSilhouetteMix}};
  for (int i = 0; i < 3; ++i) {
    // The card's image alone over the whole screen.
    const auto image = PreRenderManager::CreateIcon(icon, icon.name, TeamCardMaterials::Get().ForState(i), 0);
    auto screen = std::make_shared<WidgetContainer>();
    screen->SetSize(Gui().screenSize);
    image->SetSize(Gui().screenSize);
    screen->AddChild(image);
    Layers().SetLayerContent(0, screen);
    Layers().ShowLayer(0, true, false);
    Gui().Update(0);
    DrawFrame();
    const std::uint32_t pixel = At(static_cast<int>(kWidth) / 2, static_cast<int>(kHeight) / 2);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(static_cast<float>(Channel(pixel, 8 * c)), expected(cases[i].colour, cases[i].mix, c), 3.0f)
          << cases[i].what << " channel " << c << std::hex << " pixel " << pixel;
    if (i > 0) {
      EXPECT_EQ(Channel(pixel, 24), 0xFFu) << cases[i].what << ": the target's alpha is kept";
    }
  }
}

}  // namespace
