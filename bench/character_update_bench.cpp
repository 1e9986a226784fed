// The main character's per-frame update with its body sync, 10 000 frames, against a plain loop
// that sets the same transforms on a Bullet ghost object.
//   CharacterUpdate/Character  per frame: the runner moved 0.5 units forward (its transform-changed
//                              handling writes the position and rotation into its ghost and refreshes
//                              the box centre), then Character::Update (visual, abilities, effects,
//                              the height clamp, the transform handling again); the character made at
//                              the start of a level loaded from writer-made records, its capsule
//                              ghost in the level's physics world
//   CharacterUpdate/PlainGhost per frame: the same position and rotation set twice as the world
//                              transform of a btGhostObject with a capsule shape
//
// No plain program does the same work, so there is no fair anchor: a frame of the runner is the
// game's own rules (the visual state and its animation, the abilities' update and transitions, the
// effects that follow the body, the height clamp, the box centre, the ghost's transform and its
// broadphase box), and a hand-written copy of them would be a second character, not a baseline.
// PlainGhost is the floor of the one part a library does (Bullet's ghost transform); the ratio to
// it says how much of the frame is the game's own rules, and is not a goal.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <string>

#include "testkit/LevelRecords.h"
#include "CapsuleCharacterStage.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "Physics/CollisionDef.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kFrames = 10000;
constexpr float kStep = 0.5f;
constexpr float kFacing[4] = {0.0f, 0.0f, -0.70710677f, 0.70710677f};

void BM_Character(benchmark::State& state) {
  const CapsuleCharacterStage stage;
  for (auto _ : state) {
    state.PauseTiming();
    testkit::LevelHarness harness;
    level_test::RecordLevel level;
    level.AddToLibrary("lMainCharacters",
                       level_test::Record("MainCharacterDef", "Vexil").Text("ShapeDef", "capsule.xml"));
    level.Add(level_test::Record("MainCharacterDef", "MainCharacterDef"));
    if (!level.Load(harness) || !MgrCharacterMain::Instance() || !MgrCharacterMain::Instance()->character) {
      state.SkipWithError("the character was not made");
      break;
    }
    Character& runner = *MgrCharacterMain::Instance()->character;
    harness.FrameState().frameTimeUs = testkit::LevelHarness::kFrameUs;
    harness.Frames(1);  // the body enters the world
    state.ResumeTiming();
    float position[3] = {0, 0, 1};
    for (int frame = 0; frame < kFrames; ++frame) {
      position[0] += kStep;
      runner.SetPositionRotation(position, kFacing);
      runner.Update();
    }
    benchmark::DoNotOptimize(runner.worldBoxCenter[0]);
    state.PauseTiming();
    harness.DestroyLevel();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  kiv::StreamManager::Destroy();
}

void BM_PlainGhost(benchmark::State& state) {
  btCapsuleShapeZ shape(0.5f, 2.0f);
  for (auto _ : state) {
    btGhostObject ghost;
    ghost.setCollisionShape(&shape);
    const btQuaternion facing(kFacing[0], kFacing[1], kFacing[2], kFacing[3]);
    float x = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      x += kStep;
      const btTransform transform(facing, btVector3(x, 0, 1));
      ghost.setWorldTransform(transform);
      ghost.setWorldTransform(transform);
    }
    benchmark::DoNotOptimize(ghost.getWorldTransform().getOrigin().x());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(BM_Character)->Name("CharacterUpdate/Character")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainGhost)->Name("CharacterUpdate/PlainGhost")->Unit(benchmark::kMillisecond)->Iterations(5);
