// Entity helpers: look-at rotations of camera entities in the engine's convention, page sizes and
// icon resolutions of the pre-render entities.
#include <cmath>

#include <gtest/gtest.h>

#include "Entities/CameraEntity.h"
#include "Entities/Deco.h"
#include "Entities/PreRenderConfig.h"
#include "mirel/Project.h"
#include "scene/Camera.h"

namespace {

// The entities are made in a project, from a template, as the scene database makes them.
class EntitiesTest : public testing::Test {
 protected:
  mirel::Project project;
  EntityTemplate entityTemplate;
};

void ExpectVector(const float* actual, float x, float y, float z) {
  EXPECT_NEAR(actual[0], x, 1e-5f);
  EXPECT_NEAR(actual[1], y, 1e-5f);
  EXPECT_NEAR(actual[2], z, 1e-5f);
}

TEST(CameraEntity, LookAtTurnsTheCameraForwardTowardsTheTarget) {
  const float eye[3] = {1, 2, 3};
  const float targets[][3] = {{4, 6, 3}, {1, 2, -5}, {-3, 2, 0}, {1, 2, 9}};
  for (const auto& target : targets) {
    float q[4];
    ASSERT_TRUE(CameraEntity::LookAtRotation(eye, target, q));
    kiv::scene::Camera camera(eye, q);
    float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float* forward = camera.GetForward();
    ExpectVector(forward, d[0] / length, d[1] / length, d[2] / length);
    // The camera does not roll: its right axis stays horizontal.
    EXPECT_NEAR(camera.GetRight()[2], 0.0f, 1e-5f);
  }
  float q[4] = {9, 9, 9, 9};
  EXPECT_FALSE(CameraEntity::LookAtRotation(eye, eye, q));
  EXPECT_EQ(q[0], 9);
}

TEST_F(EntitiesTest, CameraReportsTheLookAtRotationOnlyWithATarget) {
  CameraEntity camera(entityTemplate);
  const float turned[4] = {0, 0, 1, 0};
  camera.SetRotation(turned);
  float q[4];
  camera.GetOrientation(q);
  EXPECT_EQ(q[2], 1.0f);
  Entity target(entityTemplate);
  const float ahead[3] = {0, -5, 0};  // straight ahead of the identity camera
  target.SetPosition(ahead);
  camera.SetTarget(&target);
  camera.GetOrientation(q);
  kiv::scene::Camera view(camera.GetPosition(), q);
  ExpectVector(view.GetForward(), 0, -1, 0);
  ExpectVector(view.GetUp(), 0, 0, 1);
}

TEST_F(EntitiesTest, PreRenderConfigPageSizeIsScaledAndRounded) {
  PreRenderConfig config(entityTemplate);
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
  Deco component(entityTemplate);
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
  Deco deco(entityTemplate);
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
