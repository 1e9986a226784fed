// The direction entity: its value is the x of the record's "Scale", its rotation the direction.
#include <gtest/gtest.h>

#include "Entities/DirectionEntity.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"

namespace {

using level_test::Record;

TEST(DirectionEntityTest, TheValueIsTheFirstScaleComponentAndTheRotationIsKept) {
  testkit::LevelHarness harness;
  level_test::RecordLevel level;
  const float half = 0.70710677f;
  level.Add(Record("DirectionEntity", "jump").Turned(0, 0, half, half).Floats("Scale", {2.5f, 7.0f, 9.0f}));
  level.Add(Record("directionentity", "negative").Floats("Scale", {-4.0f, 1.0f, 1.0f}));
  level.Add(Record("DirectionEntity", "plain").Scaled(3, 3, 3));
  ASSERT_TRUE(level.Load(harness));

  const struct {
    const char* name;
    float value;
  } cases[] = {{"jump", 2.5f}, {"negative", -4.0f}, {"plain", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* direction = harness.Find<DirectionEntity>(c.name);
    ASSERT_NE(direction, nullptr);
    EXPECT_STREQ(direction->GetTypeName(), "DirectionEntity");
    EXPECT_EQ(direction->value, c.value);
  }
  // The entity's own scale is not the value; the rotation is the record's.
  const float* rotation = harness.Find<DirectionEntity>("jump")->GetRotation();
  EXPECT_FLOAT_EQ(rotation[2], half);
  EXPECT_FLOAT_EQ(rotation[3], half);
}

}  // namespace
