// A top-bar screen's frames through the screen stack while its credits counter animates, against
// the bare GUI update and draw of the same scene.
//   TopBar/ScreenFrames  1 000 frames of 16 ms: the screen stack's step (the menu's update with the
//                        locale check, the bar's pulse and count writing the grouped amount into
//                        three labels), then the GUI's update and draw; the balance changes every
//                        80th frame, so the pulse and the count run the whole time
//   TopBar/GuiOnly       the anchor: 1 000 GUI updates and draws of the same scene on the same
//                        layer, no screen
// Over the fake video driver, through the painter. The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameStates/GS_TopBar.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/ScreenHarness.h"
#include "video/Painter.h"

namespace {

constexpr int kFrames = 1000;

template <class T>
std::shared_ptr<T> Make(const char* name, std::initializer_list<std::shared_ptr<Widget>> children = {}) {
  auto w = std::make_shared<T>();
  w->SetName(kiv::String(name));
  if constexpr (std::is_base_of_v<WidgetContainer, T>) {
    for (const auto& c : children) w->AddChild(c);
  }
  return w;
}

// The bar and a list of twenty labelled rows under it.
std::shared_ptr<WidgetContainer> BarScene() {
  auto credits = Make<ButtonContainer>(
      "btn_credits", {Make<StackContainer>("Default", {Make<LabelWidget>("default_label"), Make<LabelWidget>("txt_lbl"),
                                                       Make<TransformContainer2>("credit_icon_container")}),
                      Make<StackContainer>("Pressed", {Make<LabelWidget>("pressed_label")})});
  auto list = std::make_shared<HVContainer>(1);  // a column
  list->SetName(kiv::String("list"));
  for (int i = 0; i < 20; ++i) {
    const std::string name = "row_" + std::to_string(i);
    auto row = Make<StackContainer>(name.c_str(), {Make<LabelWidget>("txt")});
    std::static_pointer_cast<LabelWidget>(row->FindChild(kiv::String("txt")))->SetText(kiv::String("Row"));
    list->AddChild(row);
  }
  return Make<StackContainer>(
      "scene", {list, Make<StackContainer>(
                          "top_bar", {Make<StackContainer>("content", {Make<LabelWidget>("val_caption"),
                                                                       Make<ButtonContainer>("btn_profile"),
                                                                       Make<ButtonContainer>("btn_settings"), credits,
                                                                       Make<ButtonContainer>("btn_back")})})});
}

class BenchBar : public GS_TopBar {
 public:
  BenchBar() : GS_TopBar(30, 7) {}
  void OnEnter(std::int32_t) override {
    SetScene(BarScene());
    Setup setup;
    setup.caption = kiv::String("Level select");
    SetupContent(scene_, setup);
  }
};

void TopBar_ScreenFrames(benchmark::State& state) {
  testkit::ScreenHarness h;
  kiv::video::Painter painter(5000, 100, 100);
  h.Currencies().SetAmount(0, 1000, 0);
  const auto bar = std::make_shared<BenchBar>();
  h.Screens().QueueScreen(bar, 0);
  h.Frames(3);
  int counted = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame % 80 == 0) h.Currencies().Earn(0, 1234, 0);
      h.StepScreens(16);
      testkit::FakeGuiFrame(h.Video(), h.Gui(), painter, 16);
      counted += bar->counting ? 1 : 0;
    }
  }
  state.counters["counting_share"] = static_cast<double>(counted) / (static_cast<double>(state.iterations()) * kFrames);
}
BENCHMARK(TopBar_ScreenFrames)->Name("TopBar/ScreenFrames")->Unit(benchmark::kMicrosecond);

void TopBar_GuiOnly(benchmark::State& state) {
  testkit::ScreenHarness h;
  kiv::video::Painter painter(5000, 100, 100);
  auto root = std::make_shared<TransitionContainer>();
  auto scene = BarScene();
  scene->SetSize(h.Gui().screenSize);
  root->AddChild(scene);
  h.Layers().ShowLayer(7, true, false);
  h.Layers().SetLayerContent(7, root);
  h.Frames(3);
  for (auto _ : state)
    for (int frame = 0; frame < kFrames; ++frame) testkit::FakeGuiFrame(h.Video(), h.Gui(), painter, 16);
}
BENCHMARK(TopBar_GuiOnly)->Name("TopBar/GuiOnly")->Unit(benchmark::kMicrosecond);

}  // namespace
