// An animal released in a level with the main character: its arc follows the runner's speed as the
// level's runner reports it (the length of the character's velocity).
#include <gtest/gtest.h>

#include "testkit/CharacterLevel.h"
#include "Entities/AnimalEntity.h"
#include "Entities/MgrAnimals.h"
#include "Entities/Runner.h"
#include "Physics/PhysicsWorld.h"

namespace {

using characters_test::CharacterLevel;
using level_test::Record;

class AnimalReleaseTest : public CharacterLevel {};

TEST_F(AnimalReleaseTest, TheArcFollowsTheRunnersSpeed) {
  level_.Add(Record("AnimalThrow", "throw")
                 .Float("SpeedDefault", 10)
                 .Float("HeightAtSpeedDefault", 2)
                 .Float("WidthAtSpeedDefault", 6)
                 .Float("HeightGrowFactor", 0)
                 .Float("WidthGrowFactor", 1)
                 .Float("EndProgressFactor", 1));
  level_.Add(Record("AnimalDef", "bird"));
  ASSERT_TRUE(Load());
  const float gravity[3] = {0, 0, -9.8f};
  harness_.Level().GetPhysics().GetWorld()->SetGravity(gravity);
  float speed = 0;
  Runner().velocity[0] = 12;
  Runner().velocity[1] = 0;
  Runner().velocity[2] = 16;
  ASSERT_TRUE(harness_.Level().Runner().Speed(speed));
  EXPECT_FLOAT_EQ(speed, 20.0f);
  const float at[3] = {4, 0, 1};
  MgrAnimals::Instance()->ReleaseAnimal(at);
  AnimalEntity& bird = *MgrAnimals::Instance()->GetAnimals().at(0);
  ASSERT_EQ(bird.flying, 1);
  EXPECT_FLOAT_EQ(bird.endX - bird.startX, 12.0f) << "twice the reference speed, twice the width";
  EXPECT_FLOAT_EQ(bird.arcHeight, 2.0f);
}

}  // namespace
