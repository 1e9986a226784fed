// A rail ride's steps along a 500-point path against the path's own walk over the same distances.
//   SplineRide/Ride      100 000 steps of AbilitySpline::Advance (0.001 s each at 4 units per second:
//                        the path walk, the point and rotation between two samples, the velocity and
//                        rotation handed to the character, the magnet and end checks) on a rail
//                        ride started through the ability controller; the character is the main
//                        character of a level loaded from writer-made records, with a linear path of
//                        500 points one unit apart
//   SplineRide/PathOnly  Path::Advance from the same start by the same 100 000 distances
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CapsuleCharacterStage.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilitySpline.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/PathEntity.h"
#include "Paths/Path.h"
#include "Physics/CollisionDef.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kSteps = 100000;
constexpr int kPoints = 500;
constexpr float kStepSeconds = 0.001f;
constexpr float kSpeed = 4.0f;

level_test::Record LongPath() {
  std::vector<level_test::Record> points;
  for (int i = 0; i < kPoints; ++i) points.push_back(level_test::Record("PathPoint").At(static_cast<float>(i), 0, 1));
  return level_test::Record("Path", "long").Text("InterpType", "Linear").Entities("Points", points);
}

void BM_Ride(benchmark::State& state) {
  const CapsuleCharacterStage stage;
  for (auto _ : state) {
    state.PauseTiming();
    testkit::LevelHarness harness;
    level_test::RecordLevel level;
    level.AddToLibrary("lMainCharacters", level_test::Record("MainCharacterDef", "Vexil")
                                              .Text("ShapeDef", "capsule.xml")
                                              .Paths("DefaultAbility", {"rail"}));
    level.Add(level_test::Record("AbilityDef", "rail").Text("abilityType", "Rail"));
    level.Add(LongPath());
    level.Add(level_test::Record("MainCharacterDef", "MainCharacterDef"));
    if (!level.Load(harness) || !MgrCharacterMain::Instance() || !MgrCharacterMain::Instance()->character) {
      state.SkipWithError("the character was not made");
      break;
    }
    Character& runner = *MgrCharacterMain::Instance()->character;
    auto ride = std::make_unique<AbilitySpline::Parameters>();
    ride->path = std::shared_ptr<PathEntity>(harness.Find<PathEntity>("long"), [](PathEntity*) {});
    ride->useOwnSpeed = true;
    ride->speed = kSpeed;
    harness.FrameState().frameTimeS = kStepSeconds;
    runner.abilities->RequestAbility(AbilityEvent::Rail, std::move(ride));
    runner.abilities->ProcessQueues();
    auto* rail = kiv::Cast<AbilitySpline>(runner.abilities->GetActiveAbility());
    if (!rail) {
      state.SkipWithError("the ride did not start");
      break;
    }
    state.ResumeTiming();
    for (int step = 0; step < kSteps; ++step) rail->Advance(kStepSeconds);
    benchmark::DoNotOptimize(rail->ride.param);
    state.PauseTiming();
    if (runner.abilities->GetActiveAbility() != rail) state.SkipWithError("the ride ended early");
    harness.DestroyLevel();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  kiv::StreamManager::Destroy();
}

void BM_PathOnly(benchmark::State& state) {
  std::vector<float> points, rotations;
  for (int i = 0; i < kPoints; ++i) {
    points.insert(points.end(), {static_cast<float>(i), 0.0f, 1.0f});
    rotations.insert(rotations.end(), {0.0f, 0.0f, 0.0f, 1.0f});
  }
  const Path path(points.data(), kPoints, rotations.data(), nullptr, PathEntity::kLinear, 0, 0xFFFFFFFFu, 1.0f, 0.0f,
                  0.0f);
  for (auto _ : state) {
    // The ride's first step, taken at its start, comes first.
    PathPosition at = path.Advance(0, 0.0f, kSpeed * kStepSeconds);
    for (int step = 0; step < kSteps; ++step) {
      float walked = 0.0f;
      at = path.Advance(at.segment, at.fraction, kSpeed * kStepSeconds, &walked);
      benchmark::DoNotOptimize(walked);
    }
    benchmark::DoNotOptimize(at.fraction);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

}  // namespace

BENCHMARK(BM_Ride)->Name("SplineRide/Ride")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PathOnly)->Name("SplineRide/PathOnly")->Unit(benchmark::kMillisecond)->Iterations(5);
