// 1 000 transform containers a frame, each scaling, turning and tinting one coloured quad, against
// the same quads transformed by hand and drawn through the painter. The containers set the
// painter's transform and colour around each child and put them back; the cost over the plain
// quads is that bookkeeping and the widget walk.
//   Transform/Containers  1 000 TransformContainer2 items, each with one quad child: new scale,
//                         angle and content colour each frame, GUIManager::Update (16 ms),
//                         GUIManager::Render, Painter::Flush
//   Transform/ByHand      the same 1 000 quads: the same matrix and colour product computed in
//                         place, the four corners transformed and drawn with Painter::DrawQuad,
//                         Painter::Flush
// Both over the fake driver (no GL). Counter: quads = quads recorded a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/Widget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/FakeVideo.h"
#include "testkit/GuiFixture.h"
#include "video/Painter.h"

namespace {

constexpr int kItems = 1000;
constexpr float kPixelScale = 4.0f;
constexpr std::uint32_t kQuadColour = 0xFF80C0FFu;

// A coloured quad over its rectangle.
class Quad : public Widget {
 public:
  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter& painter, std::uint32_t) override {
    const Vec2 g = GetGlobalPosition() * kPixelScale;
    GUIManager::Instance()->FillColourRect(painter, g, g + GetSize() * kPixelScale, kQuadColour);
  }
  std::shared_ptr<Widget> Clone() const override { return std::make_shared<Quad>(); }
};

// Item i's place on a 40 x 25 grid of 6 x 6 cells, and its settings in frame f.
Vec2 PlaceOf(int i) { return {static_cast<float>(i % 40) * 6.0f, static_cast<float>(i / 40) * 6.0f + 10.0f}; }
Vec2 ScaleOf(int i, int f) {
  const float s = 0.75f + 0.25f * std::sin(0.01f * static_cast<float>(i + f));
  return {s, s};
}
float AngleOf(int i, int f) { return 0.002f * static_cast<float>(i * 7 + f); }
std::uint32_t ColourOf(int i, int f) {
  return 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u + f) & 0xFFFFFFu);
}

struct Screen {
  testkit::FakeVideo video;
  GUIManager gui;
  std::shared_ptr<WidgetContainer> root = std::make_shared<WidgetContainer>();
  kiv::video::Painter painter{65535, 16, 4};
  std::vector<std::shared_ptr<TransformContainer2>> items;
  int frame = 0;

  Screen() {
    gui.pixelScale = kPixelScale;
    gui.screenSize = {256, 192};
    gui.visibleRect = {0, 0, 256, 192};
    gui.primitiveMaterial = testkit::GuiTestMaterial(1);
    root->SetSize(gui.screenSize);
    gui.SetRoot(root);
  }
  void AddContainers() {
    for (int i = 0; i < kItems; ++i) {
      auto item = std::make_shared<TransformContainer2>();
      item->SetName(kiv::String::Format("item%d", i));
      item->SetPosition(PlaceOf(i));
      item->SetSize({5, 5});
      item->AddChild(std::make_shared<Quad>());
      root->AddChild(item);
      items.push_back(item);
    }
    ContainerFrame();
  }
  void ContainerFrame() {
    ++frame;
    for (int i = 0; i < kItems; ++i) {
      TransformContainer2& item = *items[static_cast<std::size_t>(i)];
      item.contentScale = ScaleOf(i, frame);
      item.contentAngle = AngleOf(i, frame);
      item.contentColour = ColourOf(i, frame);
    }
    testkit::FakeGuiFrame(video, gui, painter, 16);
  }
  void HandFrame() {
    ++frame;
    video.driver.BeginFrame();
    painter.SetMaterial(gui.primitiveMaterial);
    for (int i = 0; i < kItems; ++i) {
      const Vec2 at = PlaceOf(i) * kPixelScale;
      const float side = 5.0f * kPixelScale;
      const Vec2 pivot = at + Vec2{side, side} * 0.5f;
      const Vec2 scale = ScaleOf(i, frame);
      const float half = AngleOf(i, frame) * 0.5f;
      const float qs = std::sin(half), qc = std::cos(half);
      const float cosine = 1.0f - 2.0f * qs * qs, sine = 2.0f * qs * qc;
      const std::uint32_t colour = TransformContainer2::MultiplyColours(kQuadColour, ColourOf(i, frame));
      kiv::video::PainterVertex corners[4];
      const Vec2 local[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
      for (int k = 0; k < 4; ++k) {
        const Vec2 d = at + local[k] - pivot;
        const float x = pivot.x + scale.x * cosine * d.x + scale.y * sine * d.y;
        const float y = pivot.y - scale.x * sine * d.x + scale.y * cosine * d.y;
        corners[k] = kiv::video::PainterVertex{x, y, 0, 0, 0, colour, 2};
      }
      painter.DrawQuad(corners[0], corners[1], corners[2], corners[3]);
    }
    painter.Flush();
    video.driver.EndFrame();
    video.driver.submitted.clear();
  }
};

void Transform_Containers(benchmark::State& state) {
  Screen screen;
  screen.AddContainers();
  for (auto _ : state) screen.ContainerFrame();
  state.counters["quads"] = kItems;
}
BENCHMARK(Transform_Containers)->Name("Transform/Containers")->Unit(benchmark::kMicrosecond);

void Transform_ByHand(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.HandFrame();
  state.counters["quads"] = kItems;
}
BENCHMARK(Transform_ByHand)->Name("Transform/ByHand")->Unit(benchmark::kMicrosecond);

}  // namespace
