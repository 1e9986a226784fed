// The character visual on a loaded level: a character with a writer-made model and tail follows
// its entity and plays the states its labels ask for; a character without a model tracks its
// labels all the same.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "testkit/ActorStateFixture.h"
#include "testkit/CharacterLevel.h"
#include "Characters/CharacterVisual.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "scene/Model.h"

namespace characters_test {
namespace {

class CharacterVisualTest : public CharacterLevel {
 protected:
  CharacterVisualTest() {
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    File("hero.kob", actor_test::ModelBytes());
    for (const char* clip : {"idle.anim", "run.anim", "jump.anim", "land.anim", "choice.anim"})
      File(clip, actor_test::ClipBytes());
    File("states", testkit::WriteStateSets({actor_test::HeroSet()}));
    library_ = std::make_unique<StateSetLibrary>();
    loaded_ = library_->Load(kiv::String("states"));
  }
  ~CharacterVisualTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    ActorStateSet::ClearCache();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
  }

  bool LoadWith(Record definition) {
    level_.AddToLibrary("lMainCharacters", std::move(definition));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "die"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f));
    level_.Add(Placement());
    return level_.Load(harness_);
  }
  CharacterVisual& Visual() { return *Runner().visual; }

  std::unique_ptr<StateSetLibrary> library_;
  bool loaded_ = false;
};

TEST_F(CharacterVisualTest, AModelLessCharacterTracksItsLabelsAndDrawsNothing) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(LoadWith(Definition().Text("AnimStateSet", "hero")));
  CharacterVisual& visual = Visual();
  ASSERT_TRUE(visual.IsStarted());
  EXPECT_EQ(visual.GetModel(), nullptr);
  EXPECT_EQ(visual.animator.currentIndex, actor_test::kEntryPoint);
  EXPECT_EQ(visual.GetStateLabel(), 0);  // "Entry Point" carries label 0

  visual.SetStateLabel(4);
  EXPECT_EQ(visual.GetRequestedLabel(), 4);
  EXPECT_EQ(visual.GetStateLabel(), 4);
  // A label that no state carries: only the requested label changes.
  visual.SetStateLabel(13);
  EXPECT_EQ(visual.GetRequestedLabel(), 13);
  EXPECT_EQ(visual.GetStateLabel(), 4);

  float nodePosition[3], nodeRotation[4];
  EXPECT_FALSE(Runner().GetNodeTransform(kiv::String("body"), nodePosition, nodeRotation));
  harness_.Frames(3);
  Runner().RenderVisual();
  Runner().RenderVisualShadow();
  LevelScene& scene = *harness_.Level().GetLevelScene();
  for (std::uint32_t bucket = 0; bucket < LevelScene::kBuckets; ++bucket) EXPECT_EQ(scene.Count(bucket), 0u);
  // The run ability drives a playback speed of its own without a model.
  visual.MakeAnimationPlayer();
  visual.SetPlaybackSpeed(40000);
  EXPECT_EQ(visual.GetPlaybackSpeed(), 40000);
}

TEST_F(CharacterVisualTest, ACharacterWithoutStateDataStartsWithNoState) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(LoadWith(Definition().Text("AnimStateSet", "villain")));
  CharacterVisual& visual = Visual();
  EXPECT_EQ(visual.GetStateLabel(), 0);
  visual.SetStateLabel(2);
  EXPECT_EQ(visual.GetRequestedLabel(), 2);
  EXPECT_EQ(visual.GetStateLabel(), 0);
  harness_.Frames(2);
}

TEST_F(CharacterVisualTest, TheModelAndItsTailFollowTheCharacterAndPlayTheRequestedState) {
  ASSERT_TRUE(loaded_);
  ASSERT_TRUE(LoadWith(Definition()
                           .Text("Model", "hero.kob")
                           .Text("AnimStateSet", "hero")
                           .Bool("IsTail", true)
                           .Text("TailModel", "hero.kob")
                           .Text("TailDummy", "body")
                           .Text("TailStateSet", "hero")));
  CharacterVisual& visual = Visual();
  std::shared_ptr<kiv::scene::Model> model = visual.GetModel();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(visual.tailModel, nullptr);
  ASSERT_NE(visual.tailDummy, nullptr);
  EXPECT_EQ(visual.tailAnimator.currentIndex, actor_test::kEntryPoint);

  visual.SetStateLabel(2);
  EXPECT_EQ(visual.GetStateLabel(), 2);
  EXPECT_EQ(visual.tailAnimator.currentIndex, actor_test::kRun);
  EXPECT_EQ(model->PrimaryPlayer().speed, 98304);
  const std::int32_t before = model->PrimaryPlayer().frame;

  const float moved[3] = {5.0f, 1.0f, 2.0f};
  Runner().SetPosition(moved);
  visual.offset[2] = 0.5f;
  visual.Update(20);
  EXPECT_EQ(model->PrimaryPlayer().frame, before + 30);  // 20 ms at 1.5
  const float* root = model->GetNode(0)->GetPosition();
  EXPECT_FLOAT_EQ(root[0], 5.0f);
  EXPECT_FLOAT_EQ(root[1], 1.0f);
  EXPECT_FLOAT_EQ(root[2], 2.5f);
  // The tail hangs at the dummy node's world position.
  visual.tailDummy->UpdateWorld();
  const float* tail = visual.tailModel->GetNode(0)->GetPosition();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(tail[i], visual.tailDummy->worldMatrix[12 + i], 1e-5f);
  EXPECT_NEAR(tail[0], 5.0f, 1e-5f);

  // Named nodes of the model are found in the world; the model-less lookups fail.
  float nodePosition[3], nodeRotation[4];
  ASSERT_TRUE(Runner().GetNodeTransform(kiv::String("body"), nodePosition, nodeRotation));
  EXPECT_FLOAT_EQ(nodePosition[0], 5.0f);
  EXPECT_FLOAT_EQ(nodePosition[2], 2.5f);
  EXPECT_FALSE(Runner().GetNodeTransform(kiv::String("nowhere"), nodePosition, nodeRotation));

  // The run ability's playback speed is the model's player's.
  visual.SetPlaybackSpeed(50000);
  EXPECT_EQ(model->PrimaryPlayer().speed, 50000);
  EXPECT_TRUE(visual.HasAnimationPlayer());
}

}  // namespace
}  // namespace characters_test
