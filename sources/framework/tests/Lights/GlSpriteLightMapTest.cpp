// The sprite light-map material: its technique from the project's data, the first pass's two
// lowest state flags (blending on, culling off) kept the same by a second bind, and a sprite drawn
// with it: its vertex colour, brightened (never darkened) by whatever light the map holds.
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Lights/SpriteLightMap.h"
#include "testkit/GlDriverTest.h"
#include "testkit/PixelCamera.h"
#include "video/Painter.h"
#include "video/technique/RenderState.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::video::RenderState;

class GlSpriteLightMap : public testkit::GlTechniquesTest {};

TEST_F(GlSpriteLightMap, BindingTwiceChangesNothing) {
  kiv::video::Material reference;
  reference.SetTechnique("_spriteLightMap");
  ASSERT_EQ(reference.PassCount(), 1u);
  const std::uint8_t own = reference.passes[0].renderState.flags;

  kiv::video::Material& material = SpriteLightMapMaterial();
  ASSERT_TRUE(BindSpriteLightMap());
  const auto technique = material.technique;
  ASSERT_NE(technique, nullptr);
  ASSERT_EQ(material.PassCount(), 1u);
  const std::uint8_t bound = material.passes[0].renderState.flags;
  EXPECT_EQ(bound & 3, 1);
  EXPECT_EQ(bound & ~3, own & ~3);

  // Whatever happened to the flags meanwhile, binding again gives the same technique and bits.
  material.passes[0].renderState.flags = static_cast<std::uint8_t>(RenderState::kCull | (own & ~3));
  ASSERT_TRUE(BindSpriteLightMap());
  EXPECT_EQ(material.technique, technique);
  EXPECT_EQ(material.passes[0].renderState.flags, bound);
}

TEST_F(GlSpriteLightMap, DrawsASpriteInItsVertexColourBrightenedByTheMap) {
  ASSERT_TRUE(BindSpriteLightMap());
  kiv::video::Material sprite = SpriteLightMapMaterial();
  kiv::video::TextureSlot* slot = sprite.GetTextureSlot(0, "diffuse");
  ASSERT_NE(slot, nullptr);
  slot->texture = kiv::video::TextureLoader::Instance().GetTexture(kiv::video::TextureLoader::kWhiteTexture);
  DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);

  kiv::scene::Camera camera = testkit::PixelCamera(kWidth, kHeight);
  kiv::video::Painter painter(64, 4, 4);
  ASSERT_TRUE(driver_->BeginFrame());
  const kiv::video::View view = camera.MakeView();
  painter.SetCamera(&view);
  painter.SetMaterial(sprite);
  painter.FillRect({8, 8, 0, 0, 0, 0xFF3366CCu, 3}, {24, 24, 0, 1, 1, 0xFF3366CCu, 3});
  painter.Flush();
  driver_->Present();
  driver_->EndFrame();

  const std::uint32_t inside = Pixel(16, static_cast<int>(kHeight) - 1 - 16);  // bytes R, G, B, A
  const int red = static_cast<int>(inside & 0xFF), green = static_cast<int>((inside >> 8) & 0xFF),
            blue = static_cast<int>((inside >> 16) & 0xFF);
  EXPECT_GE(red, 0x33 - 2);
  EXPECT_GE(green, 0x66 - 2);
  EXPECT_GE(blue, 0xCC - 2);
  EXPECT_NEAR(green, 2 * red, 4) << std::hex << inside;  // one light factor for every channel
  EXPECT_EQ(Pixel(40, 16) & 0xFFFFFFu, 0u);              // nothing outside the sprite
}

}  // namespace
