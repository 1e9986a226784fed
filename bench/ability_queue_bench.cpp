// The main character's ability requests posted from a second thread while the controller drains
// them, 1 000 000 requests, against plain double-ended queues under a mutex.
//   AbilityQueue/AbilitiesMgr      a second thread posts {none, Die} with
//                                  AbilitiesMgr::RequestAbilityKind while the level's physics step
//                                  counts as running (so every post is queued under the controller's
//                                  lock); the main thread runs ProcessQueues until every request has
//                                  restarted the die ability (a stand-in that counts its starts); the
//                                  character made at the start of a level loaded from writer-made
//                                  records
//   AbilityQueue/DequeThenProcess  the anchor doing the same work: a second thread pushes the same
//                                  records into a std::deque under a std::mutex; the main thread
//                                  takes what arrived under the lock and hands each request to the
//                                  same controller's ProcessAbilityRequest (the die ability stopped
//                                  and started again, as the drain does), on the same stage
//   AbilityQueue/PlainDeque        the queue alone: the same pushes, popped under the lock and
//                                  dropped; the floor of the hand-over, not of the work
#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "testkit/LevelRecords.h"
#include "CapsuleCharacterStage.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsWorld.h"
#include "stream/StreamManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kRequests = 1000000;

class CountingDie : public AbilityDie {
 public:
  using AbilityDie::AbilityDie;
  void Start() override {
    AbilityDie::Start();
    starts.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<int> starts{0};
};

// A level whose runner has a fresh controller with the counting die ability; the physics step
// counts as running from the end of the set-up.
struct RunnerStage {
  RunnerStage() {
    level.AddToLibrary("lMainCharacters",
                       level_test::Record("MainCharacterDef", "Vexil").Text("ShapeDef", "capsule.xml"));
    level.Add(level_test::Record("MainCharacterDef", "MainCharacterDef"));
    if (!level.Load(harness) || !MgrCharacterMain::Instance() || !MgrCharacterMain::Instance()->character) {
      error = "the character was not made";
      return;
    }
    Character& runner = *MgrCharacterMain::Instance()->character;
    runner.abilities = std::make_shared<AbilitiesMgr>(runner);
    abilities = runner.abilities.get();
    die = std::make_shared<CountingDie>(nullptr, &runner, abilities);
    abilities->AddAbility(die);
    harness.Level().SetAsyncPhysics(true);
    harness.FrameState().frameTimeUs = testkit::LevelHarness::kFrameUs;
    harness.Frames(1);  // a step is running from here on
    if (!harness.Level().IsPhysicsStepRunning()) {
      error = "no asynchronous physics step";
      return;
    }
    harness.Level().GetPhysics().GetWorld()->WaitStep();
  }
  ~RunnerStage() { harness.DestroyLevel(); }

  testkit::LevelHarness harness;
  level_test::RecordLevel level;
  AbilitiesMgr* abilities = nullptr;
  std::shared_ptr<CountingDie> die;
  const char* error = nullptr;
};

void BM_AbilitiesMgr(benchmark::State& state) {
  const CapsuleCharacterStage characters;
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<RunnerStage>();
    if (stage->error) {
      state.SkipWithError(stage->error);
      break;
    }
    AbilitiesMgr& abilities = *stage->abilities;
    CountingDie& die = *stage->die;
    state.ResumeTiming();

    std::thread poster([&] {
      for (int i = 0; i < kRequests; ++i) abilities.RequestAbilityKind({nullptr, AbilityKind::Die});
    });
    while (die.starts.load(std::memory_order_relaxed) < kRequests) abilities.ProcessQueues();
    poster.join();

    state.PauseTiming();
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_DequeThenProcess(benchmark::State& state) {
  const CapsuleCharacterStage characters;
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<RunnerStage>();
    if (stage->error) {
      state.SkipWithError(stage->error);
      break;
    }
    AbilitiesMgr& abilities = *stage->abilities;
    CountingDie& die = *stage->die;
    state.ResumeTiming();

    std::deque<AbilityRequest> queue;
    std::mutex mutex;
    std::thread poster([&] {
      for (int i = 0; i < kRequests; ++i) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({nullptr, AbilityKind::Die});
      }
    });
    std::deque<AbilityRequest> arrived;
    while (die.starts.load(std::memory_order_relaxed) < kRequests) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        arrived.swap(queue);
      }
      for (const AbilityRequest& request : arrived) abilities.ProcessAbilityRequest(request);
      arrived.clear();
    }
    poster.join();

    state.PauseTiming();
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_PlainDeque(benchmark::State& state) {
  for (auto _ : state) {
    std::deque<AbilityRequest> queue;
    std::mutex mutex;
    std::thread poster([&] {
      for (int i = 0; i < kRequests; ++i) {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back({nullptr, AbilityKind::Die});
      }
    });
    int received = 0;
    while (received < kRequests) {
      std::lock_guard<std::mutex> lock(mutex);
      while (!queue.empty()) {
        benchmark::DoNotOptimize(queue.front());
        queue.pop_front();
        ++received;
      }
    }
    poster.join();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

}  // namespace

BENCHMARK(BM_AbilitiesMgr)->Name("AbilityQueue/AbilitiesMgr")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DequeThenProcess)->Name("AbilityQueue/DequeThenProcess")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainDeque)->Name("AbilityQueue/PlainDeque")->Unit(benchmark::kMillisecond)->Iterations(3);
