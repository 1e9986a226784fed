// GUI labels a frame from warm layouts, against recording their glyph quads plainly. A label
// shapes its text only when something it depends on changed; a warm frame shapes nothing, it
// places the cached glyph runs and records their quads.
//   Labels/UpdateAndDraw  a screen of 1 000 labels of 40 characters (DejaVu Sans Mono, 16 pixels,
//                         warm layouts and glyph atlas): GUIManager::Update, GUIManager::Render
//                         into the painter, Painter::Flush (over the fake driver: no GL)
//   Labels/CachedQuads    the anchor: the same labels' glyph quads, taken once from the text
//                         renderer, recorded a frame by a plain loop: each quad's four vertices
//                         moved to its label's place and written into one vertex array
//   Labels/CachedQuadsToGeometry
//                         the fairer anchor: the same loop writing what the frame's geometry must
//                         hold, the vertices in the painter's geometry layout and their indices
//   HarfBuzz/ShapeOnce    (a figure) hb_buffer_add_utf8 + hb_shape of the same 1 000 strings over
//                         the same font at the same size
// Counter: glyphs = glyphs a frame (drawn, or shaped); quads = quads a frame.
#include <benchmark/benchmark.h>

#include <hb.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/FakeVideo.h"
#include "testkit/Fonts.h"
#include "testkit/GuiFixture.h"
#include "text/TextPainter.h"
#include "text/TextRenderer.h"
#include "video/Painter.h"

namespace {

constexpr int kLabels = 1000;
constexpr int kLength = 40;
constexpr float kPixelScale = 4.0f;
constexpr float kHeight = 4.0f;  // layout units: 16 pixels

std::vector<std::string> Strings() {
  std::mt19937 random(29);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789     .,";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::vector<std::string> strings(kLabels);
  for (std::string& s : strings) {
    for (int i = 0; i < kLength; ++i) s += letters[pick(random)];
  }
  return strings;
}

struct Screen {
  testkit::MountedFonts fonts;
  testkit::FakeVideo video;
  GUIManager gui;
  std::shared_ptr<WidgetContainer> root = std::make_shared<WidgetContainer>();
  kiv::video::Painter painter{65535, 16, 4};
  std::vector<std::shared_ptr<LabelWidget>> labels;
  TextStyle style;

  Screen() {
    video.driver.textureFactory = [] { return std::make_shared<testkit::MemoryTexture>(); };
    gui.pixelScale = kPixelScale;
    gui.screenSize = {256, 192};
    gui.visibleRect = {0, 0, 256, 192};
    gui.textMaterial = testkit::GuiTestMaterial(4);
    style.fontName.name = kiv::String(testkit::MountedFonts::kSansMono);
    style.maxHeight = 100.0f;
    style.primaryColor = 0xFFFFFFFFu;
    gui.SetDefaultStyles(style);
    root->SetSize(gui.screenSize);
    gui.SetRoot(root);
    std::mt19937 random(31);
    std::uniform_real_distribution<float> x(0.0f, 150.0f), y(0.0f, 186.0f);
    for (const std::string& s : Strings()) {
      auto label = std::make_shared<LabelWidget>(kiv::String(s.c_str()));
      label->SetName(kiv::String::Format("label%d", static_cast<int>(labels.size())));
      label->SetAlignment(LabelWidget::AlignLeft | LabelWidget::AlignVCenter);
      label->SetPosition({x(random), y(random)});
      label->SetSize({100, kHeight});
      root->AddChild(label);
      labels.push_back(label);
    }
    Frame();  // lays out and fills the glyph atlas
  }
  void Frame() { testkit::FakeGuiFrame(video, gui, painter, 16); }
  std::size_t Glyphs() const {
    std::size_t n = 0;
    for (const auto& label : labels) n += label->GetRuns().size();
    return n;
  }
};

void Labels_UpdateAndDraw(benchmark::State& state) {
  if (!testkit::MountedFonts::Installed()) {
    state.SkipWithError("the DejaVu fonts are not installed");
    return;
  }
  Screen screen;
  const std::size_t glyphs = screen.Glyphs();
  if (glyphs != static_cast<std::size_t>(kLabels * kLength)) {
    state.SkipWithError("the labels did not lay out");
    return;
  }
  for (auto _ : state) screen.Frame();
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(Labels_UpdateAndDraw)->Name("Labels/UpdateAndDraw")->Unit(benchmark::kMicrosecond);

// Keeps the quads the text renderer emits.
struct QuadRecorder : kiv::TextPainter {
  std::vector<kiv::video::PainterVertex> vertices;
  kiv::video::Material material;
  void Begin() override {}
  kiv::video::Material CurrentMaterial() override { return material; }
  void SetMaterial(const kiv::video::Material& m) override { material = m; }
  void DrawQuad(const kiv::video::PainterVertex& a, const kiv::video::PainterVertex& b,
                const kiv::video::PainterVertex& c, const kiv::video::PainterVertex& d) override {
    vertices.insert(vertices.end(), {a, b, c, d});
  }
  void Flush() override {}
};

// Each label's quads about its text origin, and where that origin lies on the screen, as a frame
// that changes nothing could keep them; quads counts them.
struct CachedLabel {
  float x, y;
  std::vector<kiv::video::PainterVertex> vertices;
};

std::vector<CachedLabel> CacheLabelQuads(Screen& screen, std::size_t& quads) {
  std::vector<CachedLabel> cached;
  kiv::TextRenderer renderer;
  renderer.style = screen.style.MakeRenderParams(kHeight);
  quads = 0;
  for (const auto& label : screen.labels) {
    QuadRecorder recorder;
    renderer.DrawLayout(recorder, label->GetRuns(), 0, 0, LabelWidget::AlignLeft | LabelWidget::AlignVCenter);
    const Vec2 at = label->GetGlobalPosition();
    quads += recorder.vertices.size() / 4;
    cached.push_back({at.x * kPixelScale, (at.y + kHeight / 2) * kPixelScale, std::move(recorder.vertices)});
  }
  return cached;
}

void Labels_CachedQuads(benchmark::State& state) {
  if (!testkit::MountedFonts::Installed()) {
    state.SkipWithError("the DejaVu fonts are not installed");
    return;
  }
  Screen screen;
  std::size_t quads = 0;
  const std::vector<CachedLabel> cached = CacheLabelQuads(screen, quads);
  if (quads == 0) {
    state.SkipWithError("no quads were recorded");
    return;
  }
  std::vector<kiv::video::PainterVertex> frame(4 * quads);
  for (auto _ : state) {
    kiv::video::PainterVertex* out = frame.data();
    for (const CachedLabel& label : cached) {
      for (const kiv::video::PainterVertex& v : label.vertices)
        *out++ = kiv::video::PainterVertex{v.x + label.x, v.y + label.y, v.z, v.u, v.v, v.colour, v.flags};
    }
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = static_cast<double>(screen.Glyphs());
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(Labels_CachedQuads)->Name("Labels/CachedQuads")->Unit(benchmark::kMicrosecond);

// The same cached quads written the way a frame hands them to the GPU: the vertices interleaved as
// the painter's geometry holds them (position, texture coordinates, colour bytes R, G, B, A: 24
// bytes) and six 16-bit indices a quad, numbered from 0 again every 16 384 quads as each geometry
// starts afresh. Labels/CachedQuads leaves the indices and the colour order out.
void Labels_CachedQuadsToGeometry(benchmark::State& state) {
  if (!testkit::MountedFonts::Installed()) {
    state.SkipWithError("the DejaVu fonts are not installed");
    return;
  }
  Screen screen;
  std::size_t quads = 0;
  const std::vector<CachedLabel> cached = CacheLabelQuads(screen, quads);
  if (quads == 0) {
    state.SkipWithError("no quads were recorded");
    return;
  }
  struct GeometryVertex {
    float x, y, z, u, v;
    std::uint32_t colour;
  };
  std::vector<GeometryVertex> vertices(4 * quads);
  std::vector<std::uint16_t> indices(6 * quads);
  for (auto _ : state) {
    GeometryVertex* out = vertices.data();
    std::uint16_t* index = indices.data();
    std::uint32_t inRun = 0;
    for (const CachedLabel& label : cached) {
      for (std::size_t k = 0; k < label.vertices.size(); k += 4) {
        for (std::size_t c = 0; c < 4; ++c) {
          const kiv::video::PainterVertex& v = label.vertices[k + c];
          const std::uint32_t rgba = (v.colour & 0xFF00FF00u) | ((v.colour >> 16) & 0xFFu) | ((v.colour & 0xFFu) << 16);
          *out++ = GeometryVertex{v.x + label.x, v.y + label.y, v.z, v.u, v.v, rgba};
        }
        const auto b = static_cast<std::uint16_t>(4 * inRun);
        *index++ = b;
        *index++ = static_cast<std::uint16_t>(b + 1);
        *index++ = static_cast<std::uint16_t>(b + 2);
        *index++ = b;
        *index++ = static_cast<std::uint16_t>(b + 2);
        *index++ = static_cast<std::uint16_t>(b + 3);
        inRun = inRun + 1 == kiv::video::Painter::kMaxQuadsPerRun ? 0 : inRun + 1;
      }
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(indices.data());
    benchmark::ClobberMemory();
  }
  state.counters["glyphs"] = static_cast<double>(screen.Glyphs());
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(Labels_CachedQuadsToGeometry)->Name("Labels/CachedQuadsToGeometry")->Unit(benchmark::kMicrosecond);

void HarfBuzz_ShapeOnce(benchmark::State& state) {
  const std::string& bytes = testkit::DejaVuSansMonoBytes();
  if (bytes.empty()) {
    state.SkipWithError("the DejaVu fonts are not installed");
    return;
  }
  hb_blob_t* blob =
      hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const int scale = static_cast<int>(kHeight * kPixelScale) * 64;
  hb_font_set_scale(font, scale, scale);
  hb_buffer_t* buffer = hb_buffer_create();
  const std::vector<std::string> strings = Strings();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const std::string& s : strings) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, s.data(), static_cast<int>(s.size()), 0, static_cast<int>(s.size()));
      hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
      hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
      hb_shape(font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
    }
    benchmark::DoNotOptimize(glyphs);
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(HarfBuzz_ShapeOnce)->Name("HarfBuzz/ShapeOnce")->Unit(benchmark::kMicrosecond);

}  // namespace
