// The level's global parameters: gravity (absent: negative zero) handed to the physics world at
// post-initialisation, values a record lacks left as they were, and the game-wide sound names.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "Entities/GlobalParams.h"
#include "GameLevel/GameLevel.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace {

using H = testkit::LevelHarness;

class GlobalParamsTest : public testing::Test {
 protected:
  // A level whose scene holds a "GlobalParams" record with the given floats and a
  // "GlobalSoundParams" record with the given texts.
  bool Load(const std::vector<std::pair<std::string, float>>& floats,
            const std::vector<std::pair<std::string, std::string>>& sounds) {
    testkit::TemplateLibraryWriter library = H::Library();
    std::vector<std::pair<std::string, std::uint32_t>> params;
    testkit::SceneBody body;
    // The parameter's declaration and its value block are appended in the same pass. The block
    // carries no name, so the two lists have to stay in the same order and of the same length.
    for (const auto& [name, value] : floats) {
      params.emplace_back(name, H::kFloat);
      body.params.emplace_back(testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, value).bytes);
    }
    library.AddTemplate("GlobalParams", params);
    std::vector<std::pair<std::string, std::uint32_t>> soundParams;
    testkit::SceneBody soundBody;
    for (const auto& [name, value] : sounds) {
      soundParams.emplace_back(name, H::kText);
      soundBody.params.emplace_back(testkit::SceneWriter().Header(1).Text(value).bytes);
    }
    library.AddTemplate("GlobalSoundParams", soundParams);
    testkit::SceneFolder scene("level");
    H::AddLevelDef(scene);
    body.name = "params";
    scene.AddEntity("GlobalParams", testkit::WriteEntityBody(body));
    soundBody.name = "sounds";
    scene.AddEntity("GlobalSoundParams", testkit::WriteEntityBody(soundBody));
    return harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", scene));
  }
  // Reads the vector back from the physics world, not from the entity, so the tests see what was
  // really handed over.
  void WorldGravity(float out[3]) { harness_.Level().GetPhysics().GetWorld()->GetGravity(out); }

  testkit::LevelHarness harness_;
};

TEST_F(GlobalParamsTest, WithoutGravityTheWorldFallsWithNegativeZero) {
  ASSERT_TRUE(Load({{"ParaboloidDistance", 4.0f}}, {}));
  GlobalParams* params = GlobalParams::Instance();
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->gravity, 0.0f);
  // The comparison above cannot tell the two zeros apart, because -0.0f == 0.0f holds; only the
  // sign bit shows which one is stored.
  EXPECT_TRUE(std::signbit(params->gravity));
  // Starts at 1 on each axis, so the zeros below must have been written by the query.
  float gravity[3] = {1, 1, 1};
  WorldGravity(gravity);
  EXPECT_EQ(gravity[0], 0.0f);
  EXPECT_EQ(gravity[1], 0.0f);
  EXPECT_EQ(gravity[2], 0.0f);
  EXPECT_TRUE(std::signbit(gravity[2]));
  EXPECT_FLOAT_EQ(params->paraboloidDistance, 4.0f);
}

TEST_F(GlobalParamsTest, GravityIsADownwardAccelerationAlongZ) {
  ASSERT_TRUE(Load({{"Gravity", 9.8f}, {"Buddies_DistanceBetween", 1.5f}}, {}));
  float gravity[3];
  WorldGravity(gravity);
  EXPECT_EQ(gravity[0], 0.0f);
  EXPECT_EQ(gravity[1], 0.0f);
  // The record's 9.8 arrives with its sign flipped; the same flip applied to 0 gives the negative
  // zero of the test above.
  EXPECT_FLOAT_EQ(gravity[2], -9.8f);
  EXPECT_FLOAT_EQ(GlobalParams::Instance()->buddySettings->distanceBetween, 1.5f);
}

TEST_F(GlobalParamsTest, AMissingLowerBoundaryKeepsTheOldValueSilently) {
  ASSERT_TRUE(Load({{"LowerBoundary", -20.0f}}, {}));
  GlobalParams* params = GlobalParams::Instance();
  EXPECT_FLOAT_EQ(params->lowerBoundary, -20.0f);
  ASSERT_TRUE(Load({{"Gravity", 1.0f}}, {}));
  // Fetched again because the second load has built another level; the pointer from the first load
  // must not be used any more.
  params = GlobalParams::Instance();
  // Neither record holds 7, so finding it after the sync shows that the field was left alone, not
  // read again or reset.
  params->lowerBoundary = 7.0f;
  // Holding a reference keeps the old block alive, so its address cannot be reused for the new one
  // and the inequality at the end is reliable.
  const std::shared_ptr<BuddySettings> before = params->buddySettings;
  // Created after both loads, so the counts below belong to the one sync call.
  testkit::LogCapture log;
  params->SyncTransformFromNode();
  EXPECT_FLOAT_EQ(params->lowerBoundary, 7.0f);
  EXPECT_EQ(log.Count("LowerBoundary"), 0u);
  EXPECT_GT(log.Count("ParaboloidDistance"), 0u);  // other missing values are logged by their getters
  EXPECT_NE(params->buddySettings, before);        // a fresh block at each read
}

TEST_F(GlobalParamsTest, NoneInAnyCaseEmptiesASoundNameAndLongerTextsStay) {
  // The match ignores case but needs the whole text: "NONE" becomes a null name, while "nonex",
  // which merely begins with the same letters, is kept.
  ASSERT_TRUE(Load({}, {{"mc_jump", "NONE"}, {"mc_fall", "nonex"}, {"respawnPopup", "sfx_respawn"}}));
  EXPECT_TRUE(GlobalSoundParams::SoundName("mc_jump").IsNull());
  EXPECT_STREQ(GlobalSoundParams::SoundName("mc_fall").CStr(), "nonex");
  EXPECT_STREQ(GlobalSoundParams::SoundName("respawnPopup").CStr(), "sfx_respawn");
  // An unknown key also gives a null name, so a caller cannot tell it from a sound that was set to
  // none.
  EXPECT_TRUE(GlobalSoundParams::SoundName("not_a_sound").IsNull());
  // Pins the size of the key table; adding or removing a key has to change this number too.
  EXPECT_EQ(GlobalSoundParams::kSoundKeys.size(), 42u);
}

}  // namespace
