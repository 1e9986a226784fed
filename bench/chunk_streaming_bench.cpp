// A 300-chunk course streamed at 30 units per second for 10 000 frames (5 000 units, about 170
// chunks), against a plain loop that creates and deletes the same chunks by x.
//   ChunkStreaming/Streamer   GameLevel::Update of a gameplay level whose chunk streamer builds
//                             ahead (one chunk a frame, children within the building budget) and
//                             tears down behind (within the teardown budget) on the real budget
//                             clock, 16 666 us frames with the runner 0.5 units further each frame
//   ChunkStreaming/PlainLoop  per frame: a chunk made from its template, spawned at once and
//                             activated while the last one ends within 80 units ahead, and the
//                             first one unlinked once it lies 10 units behind
// Each chunk template is 30 units long and spawns 8 markers (respawn points) in its cells.
//
// PlainLoop is a floor, not a fair anchor: it makes and drops the same chunks with the engine's own
// calls, but the streamer's figure is a whole level frame each time (the managers' passes, the
// level's scripts, the chunks' activity by range, the budget clock read around every build and
// teardown step), which no plain loop does. The ratio to the floor says how much the frame around
// the chunks costs, and is not a goal; the frame's parts are held to their own anchors
// (level_update_bench for the walk of the lists).
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "RunnerAt.h"
#include "testkit/LevelRecords.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelHarness.h"

namespace {

constexpr int kTemplates = 10;
constexpr int kCourse = 300;
constexpr int kFrames = 10000;
constexpr float kStep = 0.5f;  // 30 units per second at 60 frames per second

struct Stage {
  Stage() {
    harness.UseGameMode();
    harness.UseRunner(runner);
    harness.FrameState().SetBudgetClock({});  // the real monotonic clock
    level_test::RecordLevel level;
    level.Add(level_test::Record("RespawnPoint", "marker"));
    std::vector<level_test::Record> cells;
    for (int u = 0; u < 8; ++u)
      cells.push_back(
          level_test::Record("GridCell").Floats("Location", {u * 0.375f, 0}).Paths("NodeEntities", {"marker"}));
    for (int i = 0; i < kTemplates; ++i)
      level.Add(level_test::Record("NodeGrid", "chunk" + std::to_string(i))
                    .Floats("Size", {10, 1})
                    .Floats("AttachIn", {0, 0})
                    .Floats("AttachOut", {3, 0})
                    .Entities("NodesUsed", cells));
    ChunkSequence course;
    for (int i = 0; i < kCourse; ++i) course.push_back(kiv::String(("chunk" + std::to_string(i % kTemplates)).c_str()));
    LevelDefinition definition;
    definition.sequence = std::make_shared<const ChunkSequence>(std::move(course));
    missions.SetCurrentLevelDefinition(definition);
    loaded = level.Load(harness);
    if (loaded) harness.Level().StartRun();
  }
  float runnerX = 0.0f;
  RunnerAt runner{runnerX};
  MissionManager missions;
  testkit::LevelHarness harness;
  bool loaded = false;
};

void BM_Streamer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<Stage>();
    if (!stage->loaded) {
      state.SkipWithError("the course did not load");
      return;
    }
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      stage->runnerX += kStep;
      stage->harness.Frame();
    }
    state.PauseTiming();
    // The course went by: the chunks behind the runner were torn down.
    const MgrGridNodeChunks::Track& track = MgrGridNodeChunks::Instance()->CurrentTrack();
    if (track.loaded.empty() || track.loaded.front()->GetPosition()[0] < kFrames * kStep - 100) {
      state.SkipWithError("the course was not streamed");
      return;
    }
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainLoop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<Stage>();
    if (!stage->loaded) {
      state.SkipWithError("the course did not load");
      return;
    }
    // The streamer's first chunk stays; the plain loop builds its own course beside it.
    std::vector<ChunkGridNode*> templates;
    for (int i = 0; i < kTemplates; ++i)
      templates.push_back(stage->harness.Find<ChunkGridNode>(("chunk" + std::to_string(i)).c_str()));
    std::deque<ChunkGridNode*> chunks;
    int next = 0;
    float runner = 0.0f;
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      runner += kStep;
      if (chunks.empty() || chunks.back()->GetPosition()[0] + chunks.back()->exitPoint[0] < runner + 80.0f) {
        ChunkGridNode* source = templates[static_cast<std::size_t>(next++ % kTemplates)];
        auto* chunk = new ChunkGridNode(source->GetTemplate());
        chunk->Create(source);
        chunk->BeginSpawn(false);
        if (!chunks.empty()) chunk->AttachTo(*chunks.back(), true);
        chunk->Activate();
        chunks.push_back(chunk);
      }
      if (chunks.front()->GetPosition()[0] + chunks.front()->exitPoint[0] < runner - 10.0f) {
        chunks.front()->Unlink();
        chunks.pop_front();
      }
    }
    state.PauseTiming();
    for (ChunkGridNode* chunk : chunks) chunk->Unlink();
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(BM_Streamer)->Name("ChunkStreaming/Streamer")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoop)->Name("ChunkStreaming/PlainLoop")->Unit(benchmark::kMillisecond)->Iterations(3);
