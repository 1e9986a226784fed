// Pop-ups opened, shown and closed one after the other through the pop-up gate and the screen
// group's list on layer 2, against the same screens queued and popped on a bare screen layer.
//   PopUps/ThroughGate  1 000 message pop-ups: each opened through PopUpGate::AddPopUp, shown by
//                       the next step of the screen group and stack (entered, its layout built,
//                       activated on GUI layer 11), answered, and dropped and popped by the step
//                       after
//   PopUps/BareLayer    the anchor: the same 1 000 pop-ups queued on layer 2 of the stack directly
//                       and asked to close, with the same two steps each
// The pop-ups' layouts come from the shared pop-up layout writer; the GUI itself is not drawn.
// The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

constexpr int kPopUps = 1000;

std::vector<std::shared_ptr<GS_PopUpMessage>> MakePopUps() {
  std::vector<std::shared_ptr<GS_PopUpMessage>> popUps;
  popUps.reserve(kPopUps);
  for (int i = 0; i < kPopUps; ++i)
    popUps.push_back(std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), nullptr, 0));
  return popUps;
}

void PopUps_ThroughGate(benchmark::State& state) {
  testkit::ScreenHarness h;
  h.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle()));
  PopUpGate gate;
  std::int64_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<GS_PopUpMessage>> popUps = MakePopUps();
    state.ResumeTiming();
    for (const auto& popUp : popUps) {
      gate.AddPopUp(popUp, 0, GS_PopUp::kPopUpLayer);
      h.StepScreens(16);
      shown += popUp->Presence() == GS_PopUp::kOnScreen ? 1 : 0;
      popUp->OnAccept();
      h.StepScreens(16);
    }
  }
  state.counters["shown_share"] = static_cast<double>(shown) / (static_cast<double>(state.iterations()) * kPopUps);
}
BENCHMARK(PopUps_ThroughGate)->Name("PopUps/ThroughGate")->Unit(benchmark::kMicrosecond);

void PopUps_BareLayer(benchmark::State& state) {
  testkit::ScreenHarness h;
  h.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle()));
  std::int64_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<GS_PopUpMessage>> popUps = MakePopUps();
    state.ResumeTiming();
    for (const auto& popUp : popUps) {
      h.Screens().QueueScreen(popUp, GS_PopUp::kPopUpLayer);
      h.StepScreens(16);
      shown += popUp->Presence() == GS_PopUp::kOnScreen ? 1 : 0;
      popUp->OnAccept();
      h.StepScreens(16);
    }
  }
  state.counters["shown_share"] = static_cast<double>(shown) / (static_cast<double>(state.iterations()) * kPopUps);
}
BENCHMARK(PopUps_BareLayer)->Name("PopUps/BareLayer")->Unit(benchmark::kMicrosecond);

}  // namespace
