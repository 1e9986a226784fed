// A scrolling list of 1 000 sprite rows with 20 of them in view, against a screen of just those
// 20 rows. The list lays out all of its rows, but a frame should cost about what the visible rows
// cost: the physics runs in fixed steps and only the rows that overlap the viewport are drawn.
//   Scroll/ListOf1000    a vertical ScrollContainer 50 x 100 of 1 000 rows 5 long (one nine-patch
//                        sprite each): a new offset each frame (ScrollToFraction at once),
//                        GUIManager::Update (16 ms), GUIManager::Render, Painter::Flush
//   Scroll/Visible20     the 20 rows alone in a plain container: GUIManager::Update (16 ms),
//                        GUIManager::Render, Painter::Flush
// Both run over the fake driver (no GL). Counter: rows = rows drawn a frame; the list also draws
// a row that only touches its edge (a row is drawn when its rectangle overlaps or touches the
// list's), so it draws about 22 where the plain container draws 20.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "WickLoader/SpriteBank.h"
#include "WickLoader/SpriteDesc.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/Widget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/FakeVideo.h"
#include "testkit/Fonts.h"
#include "testkit/GuiFixture.h"
#include "video/Painter.h"

namespace {

constexpr int kRows = 1000;
constexpr int kVisible = 20;
constexpr float kRowLength = 5.0f;

// A row that draws its sprite over its rectangle.
class SpriteRow : public Widget {
 public:
  explicit SpriteRow(const SpriteDesc& s) : sprite(s) {}
  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter& painter, std::uint32_t) override {
    ++renders;
    GUIManager::Instance()->DrawSprite(painter, sprite, GetGlobalPosition(), GetSize());
  }
  std::shared_ptr<Widget> Clone() const override { return std::make_shared<SpriteRow>(sprite); }

  SpriteDesc sprite;
  int renders = 0;
};

struct Screen {
  testkit::FakeVideo video;
  GUIManager gui;
  std::shared_ptr<WidgetContainer> root = std::make_shared<WidgetContainer>();
  kiv::video::Painter painter{65535, 16, 4};
  std::vector<std::shared_ptr<SpriteRow>> rows;
  std::shared_ptr<SpriteBank> bank;
  SpriteDesc sprite;

  Screen() {
    video.driver.textureFactory = [] { return std::make_shared<testkit::MemoryTexture>(); };
    gui.pixelScale = 4.0f;
    gui.screenSize = {256, 192};
    gui.visibleRect = {0, 0, 256, 192};
    root->SetSize(gui.screenSize);
    gui.SetRoot(root);
    bank = std::make_shared<SpriteBank>(std::make_shared<testkit::MemoryTexture>(), nullptr, 64, 64);
    SpriteModuleProperties nine;
    nine.nineMode = SpriteModule::kClassic;
    nine.left = nine.right = nine.top = nine.bottom = 6;
    const std::int32_t module = bank->AddModule(kiv::String("row"));
    bank->SetModule(module, {0, 0}, {32, 32}, nine);
    const std::int32_t movie = bank->AddMovie(kiv::String("mov_row"));
    bank->movies[static_cast<std::size_t>(movie)].layers.emplace_back();
    bank->movies[static_cast<std::size_t>(movie)].layers.back().module = module;
    sprite.bank = bank;
    sprite.movie = static_cast<std::uint32_t>(movie);
    sprite.material = testkit::GuiTestMaterial(2);
  }
  std::shared_ptr<SpriteRow> Row() {
    auto row = std::make_shared<SpriteRow>(sprite);
    // Names are unique among siblings, the empty one included.
    row->SetName(kiv::String::Format("row%d", static_cast<int>(rows.size())));
    row->SetMinSize({0, kRowLength});
    row->SetStretchFactor(0);
    rows.push_back(row);
    return row;
  }
  void Frame() { testkit::FakeGuiFrame(video, gui, painter, 16); }
  int Drawn() {
    int n = 0;
    for (const auto& row : rows) {
      n += row->renders;
      row->renders = 0;
    }
    return n;
  }
};

void Scroll_ListOf1000(benchmark::State& state) {
  Screen screen;
  auto list = std::make_shared<ScrollContainer>();
  list->SetDirection(1);
  list->SetPosition({10, 10});
  list->SetSize({50, kVisible * kRowLength});
  for (int i = 0; i < kRows; ++i) list->AddChild(screen.Row());
  screen.root->AddChild(list);
  screen.Frame();
  screen.Drawn();
  // Whole rows in view: offsets that are multiples of the row length, stepping through the list.
  int first = 0;
  for (auto _ : state) {
    first = (first + 7) % (kRows - kVisible);
    list->ScrollToFraction(0, static_cast<float>(first) / static_cast<float>(kRows - kVisible));
    screen.Frame();
  }
  state.counters["rows"] = static_cast<double>(screen.Drawn()) / static_cast<double>(state.iterations());
}
BENCHMARK(Scroll_ListOf1000)->Name("Scroll/ListOf1000")->Unit(benchmark::kMicrosecond);

void Scroll_Visible20(benchmark::State& state) {
  Screen screen;
  auto box = std::make_shared<HVContainer>(1);
  box->SetPosition({10, 10});
  box->SetSize({50, kVisible * kRowLength});
  for (int i = 0; i < kVisible; ++i) box->AddChild(screen.Row());
  screen.root->AddChild(box);
  screen.Frame();
  screen.Drawn();
  for (auto _ : state) screen.Frame();
  state.counters["rows"] = static_cast<double>(screen.Drawn()) / static_cast<double>(state.iterations());
}
BENCHMARK(Scroll_Visible20)->Name("Scroll/Visible20")->Unit(benchmark::kMicrosecond);

}  // namespace
