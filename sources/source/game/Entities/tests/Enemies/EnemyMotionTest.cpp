// The ordinary enemy's model on its route, its idle sound and its converted look, on a loaded level:
// the route's midpoint placed on the enemy, the model there when the runner is level with it and
// ahead or behind by the scaled distance (clamped at the route's ends), the drift by the last step
// while the runner dies; the idle sound once per entry into full view of the level's camera (the
// real sound layer on a fresh audio engine); the conversion look switched by the enemy registry per
// grid, on enemies registered before and after.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EnemiesLevel.h"
#include "Entities/Deco.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "Entities/MaterialEntity.h"
#include "Entities/PathEntity.h"
#include "GameLevel/GameLevel.h"
#include "testkit/RoleFakes.h"
#include "testkit/SoundLayer.h"

namespace enemies_test {
namespace {

class EnemyMotionTest : public EnemiesLevel {
 protected:
  EnemyMotionTest() { runnerXSource_ = &runnerX_; }
  // A definition moving along a route from (0, 0, 0) to (8, 0, 4), placed far from any enemy.
  void AddMover(const std::string& name, float ratio) {
    Add(Route(name + "Route", 0, 8).At(100, 0, 0));
    records_.back().values.clear();
    records_.back()
        .Text("InterpType", "Linear")
        .Entities("Points", {Record("PathPoint").At(0, 0, 0), Record("PathPoint").At(8, 0, 4)});
    Add(Definition(name)
            .Bool("HasMovement", true)
            .Float("MovementRatio", ratio)
            .Path("MovementPathRef", name + "Route"));
    Add(Enemy(name + "Proto", name));
  }
  // The enemy's update with the runner at x.
  const float* UpdateAt(EnemyEntity& enemy, float x) {
    runnerX_ = x;
    enemy.Update();
    return enemy.GetModel()->GetPosition();
  }

  float runnerX_ = 0.0f;
};

void ExpectAt(const float* at, float x, float y, float z, const char* what) {
  EXPECT_NEAR(at[0], x, 1e-4f) << what;
  EXPECT_NEAR(at[1], y, 1e-4f) << what;
  EXPECT_NEAR(at[2], z, 1e-4f) << what;
}

TEST_F(EnemyMotionTest, TheModelStandsAtTheRouteMidpointWhenTheRunnerIsLevelAndMovesByTheScaledDistance) {
  AddMover("mover", 1.0f);
  AddMover("slow", 0.5f);
  ASSERT_TRUE(Load());
  EnemyEntity* enemy = Make("moverProto", 20, 3, 1);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->movementPath, nullptr);
  EXPECT_NE(enemy->movementPath, Def("mover")->movementPath) << "a copy of its own";
  // The copy was moved so that its midpoint (4, 0, 2 from its start) lies on the enemy.
  const float* start = enemy->movementPath->GetPath()->Point(0);
  ExpectAt(start, 16, 3, -1, "the route's start");
  ExpectAt(Def("mover")->movementPath->GetPath()->Point(0), 100, 0, 0, "the definition's route is left alone");

  ExpectAt(UpdateAt(*enemy, 20), 20, 3, 1, "level with the runner");
  const float unit[3] = {8 / std::sqrt(80.0f), 0, 4 / std::sqrt(80.0f)};
  ExpectAt(UpdateAt(*enemy, 18), 20 - 2 * unit[0], 3, 1 - 2 * unit[2], "2 behind");
  ExpectAt(UpdateAt(*enemy, 23), 20 + 3 * unit[0], 3, 1 + 3 * unit[2], "3 ahead");
  ExpectAt(UpdateAt(*enemy, -500), 16, 3, -1, "clamped at the start");
  ExpectAt(UpdateAt(*enemy, 500), 24, 3, 3, "clamped at the end");

  EnemyEntity* slow = Make("slowProto", 40, 0, 0);
  ExpectAt(UpdateAt(*slow, 36), 40 - 2 * unit[0], 0, -2 * unit[2], "half the distance");

  // A reset puts the route back on the enemy where it now stands.
  const float moved[3] = {60, 0, 0};
  static_cast<Entity*>(enemy)->SetPosition(moved, 0);
  enemy->Reset(1);
  ExpectAt(UpdateAt(*enemy, 60), 60, 0, 0, "after the move and reset");
}

TEST_F(EnemyMotionTest, WhileTheRunnerDiesAMovingModelDriftsOnByItsLastStep) {
  AddMover("mover", 1.0f);
  ASSERT_TRUE(Load());
  EnemyEntity* enemy = Make("moverProto", 20, 0, 0);
  ASSERT_NE(enemy, nullptr);
  UpdateAt(*enemy, 17);
  float before[3];
  const float* at = UpdateAt(*enemy, 18);
  std::copy(at, at + 3, before);
  const float* last = UpdateAt(*enemy, 19.5f);
  const float step[3] = {last[0] - before[0], last[1] - before[1], last[2] - before[2]};
  const float from[3] = {last[0], last[1], last[2]};
  ability_ = Runner::State::kDie;
  for (int i = 1; i <= 5; ++i) {
    // Where the runner is no longer matters.
    at = UpdateAt(*enemy, -1000.0f);
    ExpectAt(at, from[0] + i * step[0], from[1] + i * step[1], from[2] + i * step[2], "drifting");
  }
  EXPECT_GT(enemy->GetModel()->GetPosition()[0], 24.0f) << "past the route's end";

  // A model that never moved stays where it is.
  ability_ = Runner::State::kRun;
  EnemyEntity* fresh = Make("moverProto", 50, 0, 0);
  ability_ = Runner::State::kDie;
  ExpectAt(UpdateAt(*fresh, 0), 50, 0, 0, "no step yet");
}

TEST_F(EnemyMotionTest, TheRegistryConvertsTheEnemiesOfOneGridAndTheEndRestoresOnlyThatGrid) {
  Add(Record("material", "red").Text("Shader", "none.xml"));
  Add(Record("material", "gold").Text("Shader", "none.xml"));
  Add(Record("deco", "painted").Text("Model", "enemy.kob").Path("Materials", "red"));
  Add(Record("EnemyDef", "convertible").Path("Model", "painted").NamedPaths("MaterialsConvert", {{"all", "gold"}}));
  Add(Record("EnemyDef", "plain").Path("Model", "painted"));
  Add(Enemy("convertibleProto", "convertible"));
  Add(Enemy("plainProto", "plain"));
  ASSERT_TRUE(Load());
  MgrEnemies* registry = MgrEnemies::Instance();
  ASSERT_NE(registry, nullptr);
  auto* red = harness_.Find<MaterialEntity>("red");
  auto* gold = harness_.Find<MaterialEntity>("gold");
  auto materialOf = [](EnemyEntity* enemy) { return enemy->GetModel()->GetMaterials().at(0).second; };

  EnemyEntity* early = Make("convertibleProto", 10);
  EnemyEntity* plain = Make("plainProto", 12);
  EnemyEntity* other = Make("convertibleProto", 14);
  registry->RegisterEnemy(0, nullptr, early);
  registry->RegisterEnemy(0, nullptr, plain);
  registry->RegisterEnemy(1, nullptr, other);
  EXPECT_EQ(materialOf(early), red);

  registry->SetGroupConverted(0, true);  // the conversion booster starts on grid 0
  EXPECT_EQ(materialOf(early), gold);
  EXPECT_EQ(materialOf(plain), red) << "no conversion material: unchanged";
  EXPECT_EQ(materialOf(other), red) << "another grid";
  EnemyEntity* late = Make("convertibleProto", 16);
  registry->RegisterEnemy(0, nullptr, late);
  EXPECT_EQ(materialOf(late), gold) << "registered while the grid is converted";
  registry->SetGroupConverted(0, true);  // twice on: the first materials are still the ones kept
  registry->SetGroupConverted(1, true);
  EXPECT_EQ(materialOf(other), gold);

  registry->SetGroupConverted(0, false);  // the booster ends: only the grid it stored
  EXPECT_EQ(materialOf(early), red);
  EXPECT_EQ(materialOf(late), red);
  EXPECT_EQ(materialOf(other), gold);
  registry->UnregisterEnemy(0, nullptr, early);
  registry->UnregisterEnemy(0, nullptr, plain);
  registry->UnregisterEnemy(0, nullptr, late);
  registry->UnregisterEnemy(1, nullptr, other);

  // An enemy going back to its pool (not activated) takes the look off.
  other->Deactivate();
  other->Reset(1);
  EXPECT_EQ(materialOf(other), red);
}

// The sound layer is made before the level and gone after it (the level's entities hold emitters).
class EnemyIdleSoundTest : public testkit::SoundLayer, public EnemiesLevel {
 protected:
  EnemyIdleSoundTest() : testkit::SoundLayer({{"growl", 1.0, 220}}) {}
  // The level's camera at (0, 20, 1) looking along -y, 45 degrees high, 640 x 480.
  void AimCamera() {
    kiv::scene::Camera& camera = harness_.Level().GetMainCamera();
    const float position[3] = {0, 20, 1};
    const float rotation[4] = {0, 0, 0, 1};
    camera.SetTransform(position, rotation);
    camera.SetViewport(0, 0, 639, 479);
    camera.SetAspect(640.0f / 480.0f);
    camera.SetFieldOfView(0.7853982f);
  }
  // The enemy moved to x, then one update; answers the number of emitters playing.
  std::uint32_t UpdateAt(EnemyEntity& enemy, float x) {
    const float at[3] = {x, 0, 0};
    static_cast<Entity*>(&enemy)->SetPosition(at, 0);
    enemy.Update();
    return soundEngine.Internal().GetEmitterCount();
  }
};

TEST_F(EnemyIdleSoundTest, TheIdleSoundPlaysOncePerEntryIntoFullView) {
  ASSERT_TRUE(soundsReady);
  Add(Definition("grunt"));
  Add(Enemy("growler", "grunt").Text("IdleSound", "growl"));
  Add(Enemy("silent", "grunt").Text("IdleSound", "NONE"));
  ASSERT_TRUE(Load());
  AimCamera();
  EnemyEntity* silent = Make("silent");
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(UpdateAt(*silent, 0), 0u) << "no idle sound";

  EnemyEntity* enemy = Make("growler");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(UpdateAt(*enemy, 500), 0u) << "out of view";
  EXPECT_EQ(UpdateAt(*enemy, 10), 0u) << "partly in view";
  EXPECT_EQ(enemy->fullyInView, 0);
  EXPECT_EQ(UpdateAt(*enemy, 0), 1u) << "entering full view";
  EXPECT_EQ(enemy->fullyInView, 1);
  EXPECT_EQ(UpdateAt(*enemy, 1), 1u) << "staying in view";
  EXPECT_EQ(UpdateAt(*enemy, 10), 1u) << "partly out";
  EXPECT_EQ(UpdateAt(*enemy, -2), 2u) << "back in full view";
  // Without its render bit the enemy is not heard.
  enemy->SetRenderFlag(false);
  EXPECT_EQ(UpdateAt(*enemy, 500), 2u);
  EXPECT_EQ(UpdateAt(*enemy, 0), 2u);
}

}  // namespace
}  // namespace enemies_test
