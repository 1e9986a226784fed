// Entity helpers: page sizes and icon resolutions of the pre-render entities.
#include <gtest/gtest.h>

#include "Entities/Deco.h"
#include "Entities/PreRenderConfig.h"
#include "mirel/Project.h"

namespace {

// The entities are made in a project, from a template, as the scene database makes them.
class EntitiesTest : public testing::Test {
 protected:
  mirel::Project project_;
  EntityTemplate entityTemplate_;
};

TEST_F(EntitiesTest, PreRenderConfigPageSizeIsScaledAndRounded) {
  PreRenderConfig config(entityTemplate_);
  config.SetPageSize(300.4f, 199.5f, 1.0f);
  EXPECT_EQ(config.pageSize[0], 300u);
  EXPECT_EQ(config.pageSize[1], 200u);
  config.SetPageSize(300.0f, 200.0f, 0.5f);
  EXPECT_EQ(config.pageSize[0], 150u);
  EXPECT_EQ(config.pageSize[1], 100u);
  config.SetPageSize(-3.0f, 0.2f, 1.0f);
  EXPECT_EQ(config.pageSize[0], 0u);
  EXPECT_EQ(config.pageSize[1], 0u);
}

TEST_F(EntitiesTest, DecoResolutionIsTruncatedAndSetUpCopiesTheComponent) {
  Deco component(entityTemplate_);
  component.SetName(kiv::String("tree"));
  component.SetPreRenderResolution(255.9f, -4.0f);
  EXPECT_EQ(component.preRenderResolution[0], 255u);
  EXPECT_EQ(component.preRenderResolution[1], 0u);
  component.preRenderAnimationFrame = 7;
  const float at[3] = {4, 0, 0};
  const float turned[4] = {0, 0, 0.7071068f, 0.7071068f};
  component.SetPositionRotation(at, turned);
  Deco copy(component.GetTemplate(), component.GetModelData());
  copy.SetupFrom(component);
  EXPECT_TRUE(copy.GetName() == kiv::String("tree"));
  EXPECT_EQ(copy.preRenderResolution[0], 255u);
  EXPECT_EQ(copy.preRenderAnimationFrame, 7);
  EXPECT_EQ(copy.GetPosition()[0], 4.0f);
  EXPECT_EQ(copy.GetRotation()[2], 0.7071068f);
  EXPECT_EQ(copy.GetModel(), nullptr);  // no model data, no instance
  EXPECT_TRUE(kiv::IsKindOf<Entity>(&copy));
  EXPECT_TRUE(kiv::IsKindOf<DataEntity>(&copy));
  EXPECT_NE(copy.GetInstanceId(), component.GetInstanceId());
}

TEST_F(EntitiesTest, DecoEnablesUpdateAndRenderTogether) {
  Deco deco(entityTemplate_);
  EXPECT_TRUE(deco.IsEnabled());  // a new entity updates and renders
  deco.Enable(false);
  EXPECT_FALSE(deco.IsEnabled());
  EXPECT_EQ(deco.GetFlags() & 12, 0);
  deco.SetUpdateEnabled(true);
  EXPECT_FALSE(deco.IsEnabled());  // rendering is still off
  deco.Enable(true);
  EXPECT_EQ(deco.GetFlags() & 12, 12);
}

}  // namespace
