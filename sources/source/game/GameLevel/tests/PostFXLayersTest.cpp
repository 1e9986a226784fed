// The level's post-effect layers: the top is the highest enabled layer; a change of top blends and
// the drawn material switches at the blend's midpoint; a layer enabled below the top changes
// nothing drawn; a new material on the top blends in; a blend of 0 ms switches at once.
#include <gtest/gtest.h>

#include <memory>

#include "GameLevel/PostFXLayers.h"
#include "video/technique/Material.h"

namespace {

class PostFXLayersTest : public testing::Test {
 protected:
  std::shared_ptr<const kiv::video::Material> base = std::make_shared<kiv::video::Material>();
  std::shared_ptr<const kiv::video::Material> vignette = std::make_shared<kiv::video::Material>();
  std::shared_ptr<const kiv::video::Material> flash = std::make_shared<kiv::video::Material>();
  PostFXLayers layers;
};

TEST_F(PostFXLayersTest, DisablingTheTopSwitchesToTheNextEnabledLayerBelowAtTheBlendsMidpoint) {
  layers.SetLayerMaterial(0, base, 0);
  layers.SetLayerEnabled(0, true, 0);
  layers.SetLayerMaterial(2, flash, 0);
  layers.SetLayerEnabled(2, true, 0);
  ASSERT_EQ(layers.GetTop(), 2);
  EXPECT_EQ(layers.GetMaterial(), flash.get());

  layers.SetLayerEnabled(2, false, 1000);
  EXPECT_EQ(layers.GetNextTop(), 0);
  const struct {
    std::uint32_t ms;
    const kiv::video::Material* drawn;
    std::int32_t top;
  } steps[] = {
      {0, flash.get(), 2}, {499, flash.get(), 2}, {1, base.get(), 2}, {499, base.get(), 2}, {1, base.get(), 0}};
  for (const auto& step : steps) {
    layers.Update(step.ms);
    EXPECT_EQ(layers.GetMaterial(), step.drawn) << layers.GetBlendValue();
    EXPECT_EQ(layers.GetTop(), step.top);
  }
  EXPECT_FALSE(layers.IsBlending());
  EXPECT_EQ(layers.GetNextTop(), -1);
}

TEST_F(PostFXLayersTest, ALayerEnabledBelowTheTopChangesNothingDrawn) {
  layers.SetLayerMaterial(2, flash, 0);
  layers.SetLayerEnabled(2, true, 0);
  layers.SetLayerMaterial(1, vignette, 0);
  layers.SetLayerEnabled(1, true, 500);
  EXPECT_FALSE(layers.IsBlending());
  layers.Update(1000);
  EXPECT_EQ(layers.GetTop(), 2);
  EXPECT_EQ(layers.GetMaterial(), flash.get());
  // Out of the stack: nothing.
  layers.SetLayerEnabled(3, true, 0);
  layers.SetLayerEnabled(-1, true, 0);
  EXPECT_EQ(layers.GetTop(), 2);
}

TEST_F(PostFXLayersTest, ANewMaterialOnTheTopBlendsInAndANullOneIsIgnored) {
  layers.SetLayerMaterial(0, base, 0);
  EXPECT_EQ(layers.GetMaterial(), base.get()) << "layer 0 is the top while none is enabled";
  layers.SetLayerMaterial(0, vignette, 400);
  EXPECT_TRUE(layers.IsBlending());
  EXPECT_EQ(layers.GetMaterial(), vignette.get()) << "the same layer's new material";
  layers.SetLayerMaterial(0, nullptr, 0);
  EXPECT_EQ(layers.GetLayer(0).material, vignette);
  // A material below the top starts no blend.
  layers.Update(400);
  layers.SetLayerEnabled(1, true, 0);
  layers.SetLayerMaterial(0, flash, 300);
  EXPECT_FALSE(layers.IsBlending());
}

}  // namespace
