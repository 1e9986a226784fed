// The direct camera entity's construction and ownership, and the side-box camera's target rules.
#include <gtest/gtest.h>

#include <memory>

#include "Entities/CameraDirectEntity.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "mirel/BaseUpdatable.h"

namespace {

class FixedTarget : public SideCameraTarget {
 public:
  explicit FixedTarget(float x) : x_(x) {}
  void GetPosition(float out[3]) const override {
    out[0] = x_;
    out[1] = 0;
    out[2] = 1;
  }
  void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
  bool IsOnGround() const override { return true; }
  bool HasSecondContact() const override { return false; }
  bool IsColliding() const override { return true; }

 private:
  float x_;
};

TEST(CameraDirectEntity, ItStartsWithoutACameraUpdatedLastAndDeletesTheCameraItOwns) {
  EntityTemplate entityTemplate;
  CameraDirectEntity entity(entityTemplate);
  EXPECT_EQ(entity.GetCamera(), nullptr);
  EXPECT_EQ(entity.updateOrder, -500);
  EXPECT_EQ(entity.transformPending, 1);
  EXPECT_STREQ(entity.GetTypeName(), "CameraDirectEntity");
  EXPECT_TRUE(entity.IsKindOf(CameraEntity::StaticTypeId()));
  // The level lists it as an updatable.
  EXPECT_EQ(entity.Cast(BaseUpdatable::StaticTypeId()), static_cast<void*>(static_cast<BaseUpdatable*>(&entity)));

  // Owned: replaced and destroyed with the entity (the sanitizer build sees a leak or a double free).
  entity.SetDirectCamera(std::make_unique<DirectCamera>());
  entity.SetDirectCamera(std::make_unique<DirectCamera>());
  ASSERT_NE(entity.GetCamera(), nullptr);
  EXPECT_TRUE(entity.GetCamera()->IsKindOf(DirectCamera::StaticTypeId()));
}

TEST(SideBoxCamera, ItKeepsItsTargetWeaklyAndIgnoresAnExpiredOne) {
  SideBoxCamera camera;
  auto first = std::make_shared<FixedTarget>(4.0f);
  camera.SetTarget(first);
  EXPECT_EQ(camera.GetTarget(), first);
  EXPECT_EQ(first.use_count(), 1);

  std::weak_ptr<SideCameraTarget> gone;
  {
    auto temporary = std::make_shared<FixedTarget>(9.0f);
    gone = temporary;
  }
  camera.SetTarget(gone);
  camera.SetTarget(std::weak_ptr<SideCameraTarget>());
  EXPECT_EQ(camera.GetTarget(), first);

  // Its position is the focus moved by the zoomed offset; a reset puts the focus on the target.
  GameplayCameraParams params;
  params.offset[0] = -2;
  params.offset[2] = 3;
  camera.SetParams(params);
  camera.zoom = 2;
  camera.Reset();
  float position[3];
  camera.GetPosition(position);
  EXPECT_EQ(position[0], 0.0f);
  EXPECT_EQ(position[1], 0.0f);
  EXPECT_EQ(position[2], 7.0f);
}

TEST(CameraGameplayEntity, ItMakesItsSideBoxCameraWhenCreated) {
  EntityTemplate entityTemplate;
  CameraGameplayEntity entity(entityTemplate);
  EXPECT_EQ(entity.GetCamera(), nullptr);
  entity.params.fov = 1.25f;
  entity.OnCreated();
  ASSERT_NE(entity.GetSideBoxCamera(), nullptr);
  EXPECT_EQ(entity.GetCamera(), entity.GetSideBoxCamera());
  EXPECT_EQ(entity.GetCamera()->GetFov(), 1.25f);
}

}  // namespace
