// Text drawing: 1 000 labels of 40 characters per frame, laid out (scan, bidi check, HarfBuzz
// shaping), placed and emitted as quads from a warm glyph atlas, against shaping the same strings
// with HarfBuzz alone (the lower limit of the work).
//   TextRenderer/DrawLabels   TextRenderer::DrawText of every label into a painter that only counts
//   TextRenderer/LayoutLabels TextRenderer::Layout of every label (no placing, no quads)
//   HarfBuzz/ShapeLabels      hb_buffer_add_utf8 + hb_shape of every label over the same face
#include <benchmark/benchmark.h>

#include <hb-ft.h>
#include <hb.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "stream/MemoryStream.h"
#include "text/FontFace.h"
#include "text/TextRenderer.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"

namespace {

// Three timed loops share one fixture, built on first use, which holds the font face and a fixed
// set of random labels. The fixture installs a driver whose textures discard their pixels, and
// drawing goes to a painter that only tallies, so no GPU work enters the times. Each renderer
// benchmark makes its own TextRenderer at pixel size 18, while the HarfBuzz one sets that size on
// the shared face itself. Without a readable font the benchmarks are marked as skipped and return
// before their loops.
constexpr int kLabels = 1000;
constexpr int kLabelLength = 40;

// Records name and size and reports every upload as done, but stores no pixels. Such a texture can
// only be made through Create: attaching a source or loading one fails.
class NullTexture final : public kiv::video::Texture {
 public:
  bool Create(const kiv::String& n, const kiv::String&, std::uint32_t w, std::uint32_t h) override {
    name = n;
    size = {w, h};
    loaded = 1;
    return true;
  }
  bool UploadLevel(std::uint32_t, const void*) override { return true; }
  bool AttachSource(std::unique_ptr<kiv::IStream>) override { return false; }
  bool Load() override { return false; }
  void Unload() override {}
};

class NullDriver final : public kiv::video::Driver {
 public:
  bool Init(kiv::Display*) override { return true; }
  void DetachDisplay(kiv::Display*) override {}
  TexturePtr CreateTexture() override { return std::make_shared<NullTexture>(); }
};

class CountingPainter final : public kiv::TextPainter {
 public:
  void Begin() override {}
  kiv::video::Material CurrentMaterial() override { return material; }
  void SetMaterial(const kiv::video::Material& m) override { material = m; }
  void DrawQuad(const kiv::video::PainterVertex& a, const kiv::video::PainterVertex&, const kiv::video::PainterVertex&,
                const kiv::video::PainterVertex&) override {
    ++quads;
    // Reading a coordinate of each quad gives the placing work a visible result; DrawLabels hands
    // the sum to DoNotOptimize.
    checksum += a.x;
  }
  void Flush() override {}
  kiv::video::Material material;
  std::uint64_t quads = 0;
  float checksum = 0;
};

// Members are destroyed in reverse order, so the face goes before the font bytes its stream was
// made from, and before the driver.
struct Fixture {
  NullDriver driver;
  std::string fontBytes;
  std::shared_ptr<kiv::FontFace> face;
  std::vector<std::string> labels;
  bool ok = false;

  Fixture() {
    // The driver is installed before the face is created, so nothing the face does can run without
    // one.
    kiv::video::Driver::SetInstance(&driver);
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fontBytes = bytes.str();
    face = std::make_shared<kiv::FontFace>(kiv::String("dejavusans.ttf"));
    face->SetStream(
        std::make_unique<kiv::MemoryStream>(fontBytes.data(), static_cast<std::uint32_t>(fontBytes.size())));
    // A missing font file leaves fontBytes empty, and the short circuit then skips Load.
    ok = !fontBytes.empty() && face->Load();
    // Five of the 70 characters are spaces, so a label of 40 has about three (40 * 5 / 70). All
    // are ASCII, which makes 40 characters exactly 40 bytes.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     ,.!";
    // The fixed seed and the plain modulo give the same labels on every run.
    std::mt19937 rng(1234);
    for (int i = 0; i < kLabels; ++i) {
      std::string label;
      for (int c = 0; c < kLabelLength; ++c) label.push_back(alphabet[rng() % alphabet.size()]);
      labels.push_back(label);
    }
  }
  // Runs at program exit, as the fixture is a static; the global pointer is cleared before the
  // driver member it points to dies.
  ~Fixture() { kiv::video::Driver::SetInstance(nullptr); }
};

// The shared fixture, or null (and the benchmark marked as skipped) without the font.
Fixture* Ready(benchmark::State& state) {
  static Fixture fixture;
  if (fixture.ok) return &fixture;
  state.SkipWithError("DejaVu Sans is not installed");
  return nullptr;
}

kiv::TextRenderer LabelRenderer(const Fixture& f) {
  kiv::TextRenderer renderer;
  renderer.style.face = f.face;
  renderer.style.pixelSize = 18;
  return renderer;
}

void DrawLabels(benchmark::State& state) {
  Fixture* fixture = Ready(state);
  if (fixture == nullptr) return;
  Fixture& f = *fixture;
  kiv::TextRenderer renderer = LabelRenderer(f);
  CountingPainter painter;
  for (const auto& label : f.labels) renderer.DrawText(painter, label.c_str(), 0, 20, 0, 0);  // warm the atlas
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) {
      // The rows wrap after 40 labels: label 39 is drawn at 20 + 39 * 20 = 800, label 40 at 20
      // again.
      renderer.DrawText(painter, f.labels[i].c_str(), 10.0f, 20.0f + static_cast<float>(i % 40) * 20.0f, 0, 0);
    }
  }
  benchmark::DoNotOptimize(painter.checksum);
  state.SetItemsProcessed(state.iterations() * kLabels);
  // The painter also counted the warming pass, hence the extra frame: after 9 iterations it holds
  // the quads of 10 passes.
  state.counters["quads/frame"] = static_cast<double>(painter.quads) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(DrawLabels)->Name("TextRenderer/DrawLabels")->Unit(benchmark::kMillisecond);

void LayoutLabels(benchmark::State& state) {
  Fixture* fixture = Ready(state);
  if (fixture == nullptr) return;
  Fixture& f = *fixture;
  kiv::TextRenderer renderer = LabelRenderer(f);
  std::vector<kiv::ShapedGlyph> shaped;
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) renderer.Layout(shaped, f.labels[i].c_str(), 0);
    benchmark::DoNotOptimize(shaped.data());
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(LayoutLabels)->Name("TextRenderer/LayoutLabels")->Unit(benchmark::kMillisecond);

void HarfBuzzShape(benchmark::State& state) {
  Fixture* fixture = Ready(state);
  if (fixture == nullptr) return;
  Fixture& f = *fixture;
  // The size has to be set before the HarfBuzz font is created, because that font takes its scale
  // from the FreeType face at creation.
  f.face->SetPixelSize(18);
  hb_font_t* font = hb_ft_font_create_referenced(f.face->GetFtFace());
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    for (int i = 0; i < kLabels; ++i) {
      // Clearing keeps the buffer object for the next label but also resets its direction and
      // script, so both are set again each time.
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, f.labels[i].c_str(), kLabelLength, 0, kLabelLength);
      hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
      hb_shape(font, buffer, nullptr, 0);
      benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(HarfBuzzShape)->Name("HarfBuzz/ShapeLabels")->Unit(benchmark::kMillisecond);

}  // namespace
