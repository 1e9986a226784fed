// The road sign and the checkpoint post on a loaded level with a fake runner as the level's
// runner (GimmicksLevel): the sign's lap materials on a looping level and its standing animation,
// the post's enabling by the gimmicks manager only, its leaving behind the activity window, and the
// rings it banks with and without a HUD.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Deco.h"
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRoadSign.h"
#include "GameLevel/LevelDefinition.h"
#include "GimmicksLevel.h"
#include "Profile/MissionManager.h"
#include "scene/AnimPlayer.h"
#include "scene/Model.h"

namespace gimmicks_test {
namespace {

// A HUD that keeps what the post tells its ring bank.
class BankHud : public FakeHud {
 public:
  void MarkRingsBanked() override { ++marks; }
  void SetRingsBank(std::int32_t value) override { shown.push_back(value); }
  int marks = 0;
  std::vector<std::int32_t> shown;
};

class SignAndPostTest : public GimmicksLevel {
 protected:
  // The composed records, but for the run statistics, which the fixture keeps.
  class Statistics : public testkit::RecordsOver {
   public:
    Statistics(RunRecords& records, SignAndPostTest& test) : RecordsOver(records), test_(test) {}
    float RunStatistic(std::int32_t kind) const override {
      auto found = test_.stats_.find(kind);
      return found == test_.stats_.end() ? 0.0f : found->second;
    }
    void AddStat(std::int32_t kind, float amount) override {
      test_.added_.push_back({kind, amount});
      test_.stats_[kind] += amount;
    }

   private:
    SignAndPostTest& test_;
  };

  SignAndPostTest() {
    // A sign model with three meshes.
    testkit::ModelFile sign = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    sign.meshes[0].entries[0].second.subMeshes[0].material = "face0";
    for (const char* material : {"face1", "face2"}) {
      testkit::ModelFileMesh mesh = sign.meshes[0];
      mesh.entries[0].second.subMeshes[0].material = material;
      sign.meshes.push_back(mesh);
    }
    File("sign.kob", testkit::WriteModel(sign));
    UseRecords(std::make_unique<Statistics>(harness_.Services().Records(), *this));
  }
  // The level loops that often; the sign's definition has materials for the laps 1 to 3.
  bool LoadSign(std::int32_t loops) {
    LevelDefinition definition;
    definition.loopsCount = loops;
    missions_.SetCurrentLevelDefinition(definition);
    Add(Record("deco", "signModel").Text("Model", "sign.kob"));
    Add(Record("GimmickDef", "sign")
            .Text("Type", "Road_Sign")
            .Path("Model", "signModel")
            .Path("Trigger", "ringTrigger")
            .Text("TriggerSound", "none"));
    Add(Gimmick("signProto", "sign"));
    return Load();
  }
  // Distinct draw layers tell the materials apart: the meshes' own 1x, the laps' 10x.
  void MarkMaterials(GimmickEntityRoadSign& sign) {
    for (std::int32_t lap = 1; lap <= 3; ++lap) sign.definition->materials[lap].renderOrder = 10 * lap;
    sign.savedMaterial1.renderOrder = 1;
    sign.savedMaterial2.renderOrder = 2;
  }
  static std::int32_t Mesh(GimmickEntityRoadSign& sign, std::size_t mesh) {
    return sign.model->GetModel()->materials[mesh].renderOrder;
  }

  MissionManager missions_;
  std::map<std::int32_t, float> stats_;
  std::vector<std::pair<std::int32_t, float>> added_;
};

TEST_F(SignAndPostTest, ARoadSignShowsTheCurrentAndTheNextLapOnItsTwoMeshes) {
  struct Case {
    std::int32_t pass;
    std::int32_t mesh2, mesh1;
  };
  // Three loops: pass 0 counts as 1; on the last pass both meshes show their own materials.
  const Case cases[] = {{1, 10, 20}, {0, 10, 20}, {2, 20, 2}, {3, 2, 1}};
  ASSERT_TRUE(LoadSign(3));
  auto* sign = Make<GimmickEntityRoadSign>("signProto");
  ASSERT_NE(sign, nullptr);
  ASSERT_NE(sign->model, nullptr);
  ASSERT_GE(sign->model->GetModel()->materials.size(), 3u);
  MarkMaterials(*sign);
  for (const Case& c : cases) {
    MgrGridNodeChunks::Instance()->CurrentTrack().loopPassNumber = c.pass;
    const std::int32_t version = sign->model->GetModel()->materialVersion;
    sign->ApplyLapMaterials();
    EXPECT_EQ(Mesh(*sign, 2), c.mesh2) << c.pass;
    EXPECT_EQ(Mesh(*sign, 1), c.mesh1) << c.pass;
    EXPECT_EQ(sign->model->GetModel()->materialVersion, version + 2) << c.pass;
  }
  // A lap without a material of the definition keeps what the mesh starts from.
  sign->definition->materials.erase(2);
  MgrGridNodeChunks::Instance()->CurrentTrack().loopPassNumber = 1;
  sign->ApplyLapMaterials();
  EXPECT_EQ(Mesh(*sign, 2), 10);
  EXPECT_EQ(Mesh(*sign, 1), 1);
}

TEST_F(SignAndPostTest, WithoutLoopsTheSignKeepsItsMaterialsAndItsAnimationStandsUntilPassed) {
  ASSERT_TRUE(LoadSign(0));
  auto* sign = Make<GimmickEntityRoadSign>("signProto");
  ASSERT_NE(sign, nullptr);
  MarkMaterials(*sign);
  sign->model->GetModel()->materials[1].renderOrder = 7;
  const std::int32_t version = sign->model->GetModel()->materialVersion;
  sign->ApplyLapMaterials();
  EXPECT_EQ(Mesh(*sign, 1), 7);
  EXPECT_EQ(sign->model->GetModel()->materialVersion, version);
  kiv::scene::AnimPlayer& player = sign->model->GetModel()->PrimaryPlayer();
  EXPECT_EQ(player.playing, 0);
  Enter(sign->trigger);
  EXPECT_EQ(player.playing, 1);
  sign->Reset(1);
  EXPECT_EQ(player.playing, 0) << "rewound and still again";
  EXPECT_TRUE(requests_.empty());
}

class CheckpoleTest : public SignAndPostTest {
 protected:
  bool LoadPosts(bool withHud) {
    Add(Record("GimmickDef", "post")
            .Text("Type", "Checkpole")
            .Path("Model", "ringModel")
            .Path("Trigger", "ringTrigger"));
    Add(Gimmick("postProto", "post"));
    if (!withHud) return Load();
    harness_.UseGameMode();
    harness_.UseHud(banks_);
    if (!Load()) return false;
    harness_.Level().StartRun();
    return bank_ != nullptr;
  }
  // A post as a chunk holds it: made, reset, not yet asked for.
  GimmickEntityCheckpole* Post(float x) {
    auto* post = kiv::Cast<GimmickEntityCheckpole>(
        GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>("postProto")));
    if (!post) return nullptr;
    made_.push_back(post);
    const float at[3] = {x, 0, 0};
    static_cast<Entity*>(post)->SetPosition(at, 1);
    post->Reset(1);
    return post;
  }
  // What the chunk does when the gimmicks manager asks for its next post.
  static void AskFor(GimmickEntityCheckpole& post) {
    post.enabled = 1;
    post.Activate();
  }

  testkit::HudMaking<BankHud> banks_;
  BankHud*& bank_ = banks_.made;
};

TEST_F(CheckpoleTest, APostNeverAskedForCannotBeActivatedAndNeverReacts) {
  ASSERT_TRUE(LoadPosts(false));
  GimmickEntityCheckpole* post = Post(10);
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->enabled, 0);
  EXPECT_FALSE(post->Activate());
  post->UpdateActivityByRange(0, 20);
  EXPECT_FALSE(post->activated);
  post->ConnectTriggers();
  Enter(post->trigger);
  EXPECT_TRUE(added_.empty());
  EXPECT_EQ(post->model->GetModel()->PrimaryPlayer().playing, 0);
}

TEST_F(CheckpoleTest, APostLeftBehindTheWindowGoesAndCannotComeBackByItself) {
  ASSERT_TRUE(LoadPosts(false));
  GimmickEntityCheckpole* post = Post(10);
  AskFor(*post);
  ASSERT_TRUE(post->activated);
  post->UpdateActivityByRange(0, 20);
  EXPECT_TRUE(post->activated);
  post->UpdateActivityByRange(30, 60);
  EXPECT_FALSE(post->activated);
  EXPECT_EQ(post->enabled, 0);
  post->UpdateActivityByRange(0, 20);
  EXPECT_FALSE(post->activated);
  EXPECT_FALSE(post->Activate());
}

TEST_F(CheckpoleTest, APassedPostBanksTheCarriedRingsAndTheHudShowsTheBank) {
  struct Case {
    float carried;
    float bankBefore;
    std::int32_t shown;
  };
  const Case cases[] = {{37.6f, 0, 37}, {0, 37, 37}, {5, 37, 42}};
  ASSERT_TRUE(LoadPosts(true));
  for (const Case& c : cases) {
    stats_.clear();
    added_.clear();
    bank_->shown.clear();
    stats_[0] = c.carried;
    if (c.bankBefore != 0) stats_[1] = c.bankBefore;
    GimmickEntityCheckpole* post = Post(10);
    AskFor(*post);
    const int marks = bank_->marks;
    Enter(post->trigger);
    ASSERT_EQ(added_.size(), 1u) << c.carried;
    EXPECT_EQ(added_[0].first, 1);
    EXPECT_EQ(added_[0].second, static_cast<float>(static_cast<std::int32_t>(c.carried))) << "a whole number";
    EXPECT_EQ(bank_->marks, marks + 1);
    EXPECT_EQ(bank_->shown, std::vector<std::int32_t>{c.shown}) << c.carried;
    EXPECT_EQ(post->model->GetModel()->PrimaryPlayer().playing, 1);
  }
}

TEST_F(CheckpoleTest, WithoutAHudThePostOnlyBanks) {
  ASSERT_TRUE(LoadPosts(false));
  stats_[0] = 12;
  GimmickEntityCheckpole* post = Post(10);
  AskFor(*post);
  Enter(post->trigger);
  ASSERT_EQ(added_.size(), 1u);
  EXPECT_EQ(added_[0].second, 12.0f);
  EXPECT_EQ(stats_[1], 12.0f);
}

}  // namespace
}  // namespace gimmicks_test
