// A horizontal box of 1 000 children laid out again after one child's minimum width changed,
// against the same share-and-clamp arithmetic over plain float vectors (the limit).
//   BoxLayout/Widgets       SetMinSize on child (iteration mod 1000), then UpdateLayout on the box:
//                           the change climbs as a layout request and the box reads every child's
//                           limits, factor, size and place; where the new minimum stays below all
//                           that child was offered (most iterations) it keeps its last layout,
//                           otherwise it lays out and tells the children their sizes and places.
//                           The leaves have no layout of their own and are not asked for one
//   BoxLayout/PlainVectors  minimum, maximum and stretch factor per child in vectors: the content
//                           minimum, normalised weights, first shares clamped to the limits, the
//                           redistribution loop and the placement, once
// Children: stretch factors 1, 2 or 3; every tenth is capped at 3 units wide, so the
// redistribution loop has work to do. The box is 10 000 units wide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/Widget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/FloatCompare.h"

namespace {

constexpr int kChildren = 1000;
constexpr float kWidth = 10000.0f, kHeight = 20.0f;

float Factor(int i) { return static_cast<float>(1 + i % 3); }
bool Capped(int i) { return i % 10 == 0; }
float ChangedMinimum(std::int64_t iteration) { return static_cast<float>(1 + iteration % 7); }

class Leaf : public Widget {
 public:
  void Update(std::uint32_t) override {}
  void Render(kiv::video::Painter&, std::uint32_t) override {}
  std::shared_ptr<Widget> Clone() const override { return std::make_shared<Leaf>(); }
};

class Row : public WidgetContainer {
 public:
  void Layout() override {
    WidgetContainer::Layout();
    LayoutChildren(false);
  }
};

void Widgets(benchmark::State& state) {
  GUIManager gui;
  auto row = std::make_shared<Row>();
  row->SetSize({kWidth, kHeight});
  std::vector<std::shared_ptr<Leaf>> leaves;
  for (int i = 0; i < kChildren; ++i) {
    auto leaf = std::make_shared<Leaf>();
    leaf->SetName(kiv::String::Format("c%d", i));
    leaf->SetStretchFactor(Factor(i));
    if (Capped(i)) leaf->SetMaxSize({3.0f, Widget::kMaxExtent});
    row->AddChild(leaf);
    leaves.push_back(leaf);
  }
  row->UpdateLayout(false);
  std::int64_t iteration = 0;
  for (auto _ : state) {
    leaves[static_cast<std::size_t>(iteration % kChildren)]->SetMinSize({ChangedMinimum(iteration), 0.0f});
    row->UpdateLayout(false);
    benchmark::DoNotOptimize(leaves.back()->GetPosition().x);
    ++iteration;
  }
}

// The box layout's arithmetic on vectors: one pass for one box.
struct PlainBox {
  std::vector<float> min, max, factor, size, position, weight;

  void Layout() {
    const std::size_t n = min.size();
    float content = 0.0f;
    for (float m : min) content += m;
    const float box = std::max(kWidth, content);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) sum += factor[i];
    for (std::size_t i = 0; i < n; ++i) weight[i] = sum > 0.0f ? factor[i] / sum : factor[i];
    const auto clamp = [this](std::size_t i, float s) { return std::min(std::max(s, min[i]), max[i]); };
    float used = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      size[i] = clamp(i, box * weight[i]);
      used += size[i];
    }
    while (std::fabs(box - used) > 0.1f) {
      const float rest = box - used;
      float next = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        const float d = rest * weight[i];
        if (std::fabs(d) > kiv::kFloatEpsilon) size[i] = clamp(i, size[i] + d);
        next += size[i];
      }
      if (kiv::NearlyEqual(next, used)) break;
      used = next;
    }
    float cursor = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      position[i] = cursor;
      cursor += size[i];
    }
  }
};

void PlainVectors(benchmark::State& state) {
  PlainBox box;
  for (int i = 0; i < kChildren; ++i) {
    box.min.push_back(0.0f);
    box.max.push_back(Capped(i) ? 3.0f : Widget::kMaxExtent);
    box.factor.push_back(Factor(i));
  }
  box.size.resize(kChildren);
  box.position.resize(kChildren);
  box.weight.resize(kChildren);
  box.Layout();
  std::int64_t iteration = 0;
  for (auto _ : state) {
    box.min[static_cast<std::size_t>(iteration % kChildren)] = ChangedMinimum(iteration);
    box.Layout();
    benchmark::DoNotOptimize(box.position.back());
    ++iteration;
  }
}

BENCHMARK(Widgets)->Name("BoxLayout/Widgets");
BENCHMARK(PlainVectors)->Name("BoxLayout/PlainVectors");

}  // namespace
