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
  std::shared_ptr<const kiv::video::Material> base_ = std::make_shared<kiv::video::Material>();
  std::shared_ptr<const kiv::video::Material> vignette_ = std::make_shared<kiv::video::Material>();
  std::shared_ptr<const kiv::video::Material> flash_ = std::make_shared<kiv::video::Material>();
  PostFXLayers layers_;
};

TEST_F(PostFXLayersTest, DisablingTheTopSwitchesToTheNextEnabledLayerBelowAtTheBlendsMidpoint) {
  layers_.SetLayerMaterial(0, base_, 0);
  layers_.SetLayerEnabled(0, true, 0);
  layers_.SetLayerMaterial(2, flash_, 0);
  layers_.SetLayerEnabled(2, true, 0);
  ASSERT_EQ(layers_.GetTop(), 2);
  EXPECT_EQ(layers_.GetMaterial(), flash_.get());

  layers_.SetLayerEnabled(2, false, 1000);
  EXPECT_EQ(layers_.GetNextTop(), 0);
  const struct {
    std::uint32_t ms;
    const kiv::video::Material* drawn;
    std::int32_t top;
  } steps[] = {
      {0, flash_.get(), 2}, {499, flash_.get(), 2}, {1, base_.get(), 2}, {499, base_.get(), 2}, {1, base_.get(), 0}};
  for (const auto& step : steps) {
    layers_.Update(step.ms);
    EXPECT_EQ(layers_.GetMaterial(), step.drawn) << layers_.GetBlendValue();
    EXPECT_EQ(layers_.GetTop(), step.top);
  }
  EXPECT_FALSE(layers_.IsBlending());
  EXPECT_EQ(layers_.GetNextTop(), -1);
}

TEST_F(PostFXLayersTest, ALayerEnabledBelowTheTopChangesNothingDrawn) {
  layers_.SetLayerMaterial(2, flash_, 0);
  layers_.SetLayerEnabled(2, true, 0);
  layers_.SetLayerMaterial(1, vignette_, 0);
  layers_.SetLayerEnabled(1, true, 500);
  EXPECT_FALSE(layers_.IsBlending());
  layers_.Update(1000);
  EXPECT_EQ(layers_.GetTop(), 2);
  EXPECT_EQ(layers_.GetMaterial(), flash_.get());
  // Out of the stack: nothing.
  layers_.SetLayerEnabled(3, true, 0);
  layers_.SetLayerEnabled(-1, true, 0);
  EXPECT_EQ(layers_.GetTop(), 2);
}

TEST_F(PostFXLayersTest, ANewMaterialOnTheTopBlendsInAndANullOneIsIgnored) {
  layers_.SetLayerMaterial(0, base_, 0);
  EXPECT_EQ(layers_.GetMaterial(), base_.get()) << "layer 0 is the top while none is enabled";
  layers_.SetLayerMaterial(0, vignette_, 400);
  EXPECT_TRUE(layers_.IsBlending());
  EXPECT_EQ(layers_.GetMaterial(), vignette_.get()) << "the same layer's new material";
  layers_.SetLayerMaterial(0, nullptr, 0);
  EXPECT_EQ(layers_.GetLayer(0).material, vignette_);
  // A material below the top starts no blend.
  layers_.Update(400);
  layers_.SetLayerEnabled(1, true, 0);
  layers_.SetLayerMaterial(0, flash_, 300);
  EXPECT_FALSE(layers_.IsBlending());
}

}  // namespace
