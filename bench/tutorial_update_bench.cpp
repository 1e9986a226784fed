// 10 000 frames of MgrTutorial::Update over the full catalogue (the fixed chapters, 20 hint chapters
// from the design database and the win-game chapter) while no trigger is true: each frame walks the
// chapters, skips none (nothing is completed) and asks every trigger. Against it, the same triggers
// asked in a plain loop, the floor of that walk. The profile holds ten completed keys of other
// chapters, so each look-up compares against a list of realistic length.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "tutorial/MgrTutorial.h"

namespace {

constexpr int kFrames = 10000;

std::string Design() {
  std::string text = "<vexildb><Tutorial>";
  for (int i = 0; i < 20; ++i)
    text += "<chapter type='" + std::string(i % 2 ? "GamePlayHint" : "BonusLevel") + "' id='hint" + std::to_string(i) +
            "' mission_id='" + std::to_string(i + 1) + "' body='b' title='t'/>";
  return text + "</Tutorial></vexildb>";
}

struct Stage {
  Stage() {
    design.load_string(Design().c_str());
    for (int i = 0; i < 10; ++i)
      profiles.GetProfile()->SetTutorialChapterCompleted(kiv::String("Other_" + std::to_string(i)), true);
    tutorial = std::make_unique<MgrTutorial>(&design);
  }
  ProfileManager profiles;
  pugi::xml_document design;
  std::unique_ptr<MgrTutorial> tutorial;
};

void BM_ManagerUpdate(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) stage.tutorial->Update(16);
    benchmark::DoNotOptimize(stage.tutorial->Current());
  }
  if (stage.tutorial->Current()) state.SkipWithError("a chapter started");
}
BENCHMARK(BM_ManagerUpdate)->Unit(benchmark::kMillisecond);

void BM_PlainTriggers(benchmark::State& state) {
  Stage stage;
  std::vector<std::function<bool()>> triggers;
  for (const auto& chapter : stage.tutorial->Chapters()) triggers.push_back(chapter->trigger);
  for (auto _ : state) {
    int started = 0;
    for (int frame = 0; frame < kFrames; ++frame)
      for (const auto& trigger : triggers) started += trigger && trigger() ? 1 : 0;
    benchmark::DoNotOptimize(started);
  }
}
BENCHMARK(BM_PlainTriggers)->Unit(benchmark::kMillisecond);

}  // namespace
