// 1000 gameplay frames of a 200-decoration level through the screen stack, against the level's own
// update and render called directly.
//   GameplayScreen/ScreenStack  the gameplay state on layer 0 of a screen manager (its start
//                               countdown and bars taken away): each frame the stack's update (the
//                               gameplay state's shader clocks, GameLevel::Update, the audio
//                               listener, the gameplay-mode play time, run start and music volume)
//                               and its render (GameLevel::Render)
//   GameplayScreen/Direct       GameLevel::Update and GameLevel::Render of the same level
//
// The driver accepts every ready item and counts it (no GL), so the ratio is the screen stack's and
// the gameplay state's own cost over the level's frame. On the release preset (a shared 8-core
// machine, 3 repetitions): ScreenStack 18.6 ms, Direct 18.8 ms per 1000 frames, a ratio of 0.99:
// the stack and the gameplay state cost nothing measurable beside the level's own frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "DecoLevelStage.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameStates/GS_GamePlay.h"
#include "KivSystem/Application.h"
#include "Screens/ScreenManager.h"

namespace {

constexpr int kDecorations = 200;
constexpr int kFrames = 1000;
constexpr std::uint32_t kFrameMs = 16;

void SetFrame() {
  LevelFrameState& frame = LevelFrameState::Instance();
  frame.frameTimeUs = kFrameMs * 1000;
  frame.frameTimeMs = kFrameMs;
  frame.frameTimeS = static_cast<float>(kFrameMs) * 0.001f;
  frame.applicationMode = kiv::Application::kAppModeGameplay;
}

void BM_ScreenStack(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {20, 1.2f, -12, 1.2f, -6});
  SetFrame();
  ScreenManager screens;
  auto gameplay = std::make_shared<GS_GamePlay>();
  screens.QueueScreen(gameplay, 0);
  screens.Update(0);
  // The start countdown and its bars go: the frames measured are the run's.
  for (const ScreenPtr& screen : screens.Layer(0).Stack())
    if (screen != gameplay) screen->lifeFlags |= ScreenBase::kCloseRequested;
  screens.Update(0);
  ScreenRenderContext context;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      screens.Update(kFrameMs);
      screens.Render(context);
    }
  }
  state.counters["screens"] = static_cast<double>(screens.Layer(0).Stack().size());
  state.SetItemsProcessed(state.iterations() * kFrames);
  screens.Layer(0).Flush();
}

void BM_Direct(benchmark::State& state) {
  DecoLevelStage stage(kDecorations, {20, 1.2f, -12, 1.2f, -6});
  SetFrame();
  GameLevel& level = stage.harness.Level();
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      level.Update(kFrameMs * 1000);
      level.Render();
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(BM_ScreenStack)->Name("GameplayScreen/ScreenStack")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct)->Name("GameplayScreen/Direct")->Unit(benchmark::kMillisecond);
