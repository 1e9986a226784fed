// A 300-chunk course streamed at 30 units per second for 10 000 frames (5 000 units, about 170
// chunks), against the same chunks made and dropped by hand inside the same level frames.
//   ChunkStreaming/Streamer           GameLevel::Update of a gameplay level whose chunk streamer
//                                     builds ahead (one chunk a frame, children within the building
//                                     budget) and tears down behind (within the teardown budget) on
//                                     the real budget clock, 16 666 us frames with the runner 0.5
//                                     units further each frame
//   ChunkStreaming/HandInLevelFrames  the anchor doing the same work: per frame, the same level's
//                                     frame (its runner held at 0, so its streamer builds its first
//                                     chunks and then rests) and a hand-made course moved on by
//                                     0.5 units: a chunk made from its template, spawned at once and
//                                     activated while the last one ends within 80 units ahead, and
//                                     the first one unlinked once it lies 10 units behind. The
//                                     resting chunks stay in the level (neither a chunk nor its
//                                     markers is in the level's update list), and the resting
//                                     streamer's per-frame look at its track stays in the anchor's
//                                     figure (about 4 % of its instructions)
//   ChunkStreaming/PlainLoop          the hand-made course alone, without the level's frames: the
//                                     floor of making and dropping the chunks, not of the frame
// Each chunk template is 30 units long and spawns 8 markers (respawn points) in its cells.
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

// The chunks made and dropped by hand, as the streamer would: one made from its template, spawned
// at once and activated while the last one ends within 80 units of `runner`, the first one unlinked
// once it lies 10 units behind.
class HandCourse {
 public:
  explicit HandCourse(testkit::LevelHarness& harness) {
    for (int i = 0; i < kTemplates; ++i)
      templates_.push_back(harness.Find<ChunkGridNode>(("chunk" + std::to_string(i)).c_str()));
  }
  ~HandCourse() {
    for (ChunkGridNode* chunk : chunks_) chunk->Unlink();
  }
  HandCourse(const HandCourse&) = delete;
  HandCourse& operator=(const HandCourse&) = delete;

  void Step(float runner) {
    if (chunks_.empty() || chunks_.back()->GetPosition()[0] + chunks_.back()->exitPoint[0] < runner + 80.0f) {
      ChunkGridNode* source = templates_[static_cast<std::size_t>(next_++ % kTemplates)];
      auto* chunk = new ChunkGridNode(source->GetTemplate());
      chunk->Create(source);
      chunk->BeginSpawn(false);
      if (!chunks_.empty()) chunk->AttachTo(*chunks_.back(), true);
      chunk->Activate();
      chunks_.push_back(chunk);
    }
    if (chunks_.front()->GetPosition()[0] + chunks_.front()->exitPoint[0] < runner - 10.0f) {
      chunks_.front()->Unlink();
      chunks_.pop_front();
    }
  }
  // Whether the course went by: its first chunk lies near the end.
  bool WentBy() const { return !chunks_.empty() && chunks_.front()->GetPosition()[0] >= kFrames * kStep - 100; }

 private:
  std::vector<ChunkGridNode*> templates_;
  std::deque<ChunkGridNode*> chunks_;
  int next_ = 0;
};

// The hand-made course moved on by the runner's step each frame, alone or inside the level's frames
// (the level's runner stays at 0: its streamer builds its first chunks and then rests, while the
// hand-made course moves on). The streamer's first chunk stays; the course is built beside it.
void RunHandCourse(benchmark::State& state, bool inLevelFrames) {
  for (auto _ : state) {
    state.PauseTiming();
    auto stage = std::make_unique<Stage>();
    if (!stage->loaded) {
      state.SkipWithError("the course did not load");
      return;
    }
    auto course = std::make_unique<HandCourse>(stage->harness);
    float runner = 0.0f;
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) {
      runner += kStep;
      course->Step(runner);
      if (inLevelFrames) stage->harness.Frame();
    }
    state.PauseTiming();
    if (!course->WentBy()) {
      state.SkipWithError("the hand-made course did not go by");
      return;
    }
    course.reset();
    stage.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlainLoop(benchmark::State& state) { RunHandCourse(state, false); }
void BM_HandInLevelFrames(benchmark::State& state) { RunHandCourse(state, true); }

}  // namespace

BENCHMARK(BM_Streamer)->Name("ChunkStreaming/Streamer")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLoop)->Name("ChunkStreaming/PlainLoop")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandInLevelFrames)->Name("ChunkStreaming/HandInLevelFrames")->Unit(benchmark::kMillisecond)->Iterations(3);
