// The dummy camera entity (a camera entity without a camera, made by the level's camera priority
// manager) and the identity of the ability parameter records.
#include <gtest/gtest.h>

#include "Entities/Base/Parameters.h"
#include "Entities/DummyCameraEntity.h"
#include "Entities/SideCameraTarget.h"
#include "GameModes/CameraMgr.h"
#include "testkit/LevelHarness.h"

namespace {

// Another ability's parameter block.
class OtherParameters : public ParametersBase {
  DECLARE_TYPE_IDENTITY(OtherParameters, "Parameters", ParametersBase)
};

TEST(DummyCamera, ItIsACameraEntityWithoutACameraAndTheLevelsCameraManagerMakesOne) {
  testkit::LevelHarness harness;
  harness.CreateLevel(true);
  auto* manager = static_cast<CameraMgr*>(harness.Level().GetCameraObserver());
  DummyCameraEntity* dummy = manager->GetDummyCamera();
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(dummy->GetCamera(), nullptr);
  EXPECT_EQ(static_cast<const DummyCameraEntity*>(dummy)->GetCamera(), nullptr);
  for (kiv::TypeId id : {DummyCameraEntity::StaticTypeId(), CameraEntity::StaticTypeId(), GameEntity::StaticTypeId(),
                         CameraTarget::StaticTypeId(), Entity::StaticTypeId()})
    EXPECT_TRUE(dummy->IsKindOf(id));
  EXPECT_FALSE(dummy->IsKindOf(SideCameraTarget::StaticTypeId()));
  EXPECT_STREQ(dummy->GetTypeName(), "DummyCameraEntity");
}

TEST(ParametersIdentity, ARecordAnswersItsOwnIdAndTheCommonOneOnly) {
  Parameters parameters;
  OtherParameters other;
  EXPECT_TRUE(parameters.IsKindOf(Parameters::StaticTypeId()));
  EXPECT_TRUE(parameters.IsKindOf(ParametersBase::StaticTypeId()));
  EXPECT_FALSE(parameters.IsKindOf(OtherParameters::StaticTypeId()));
  EXPECT_EQ(parameters.Cast(OtherParameters::StaticTypeId()), nullptr);
  EXPECT_EQ(parameters.Cast(ParametersBase::StaticTypeId()), static_cast<void*>(&parameters));
  EXPECT_FALSE(other.IsKindOf(Parameters::StaticTypeId()));
  // Both answer the same name: only the identity tells them apart.
  EXPECT_STREQ(parameters.GetTypeName(), other.GetTypeName());
  EXPECT_EQ(parameters.producer, nullptr);
  EXPECT_EQ(parameters.flag, 0);
}

}  // namespace
