// The text renderer's quads: alignment, effect passes, gradients, colour codes and measuring.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "stream/MemoryStream.h"
#include "testkit/Fonts.h"
#include "text/FontFace.h"
#include "text/TextRenderer.h"

namespace {

using kiv::TextRenderer;
using testkit::DejaVuSansBytes;
using testkit::MemoryDriver;
using testkit::RecordingPainter;

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DejaVuSansBytes().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    auto face = std::make_shared<kiv::FontFace>(kiv::String("dejavusans.ttf"));
    const std::string& bytes = DejaVuSansBytes();
    face->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_TRUE(face->Load());
    renderer_.style.face = face;
    renderer_.style.pixelSize = 20;
  }
  const kiv::LineMetrics& Metrics() { return renderer_.style.face->GetLineMetrics(renderer_.style.pixelSize); }
  float LineAdvance() { return renderer_.style.scale * (Metrics().ascender + Metrics().descender); }
  std::vector<testkit::RecordedQuad> Draw(const char* text, float x, float y, std::uint32_t flags) {
    RecordingPainter painter;
    renderer_.DrawText(painter, text, x, y, flags, 0);
    return painter.quads;
  }

  MemoryDriver driver_;
  TextRenderer renderer_;
};

TEST_F(TextRendererTest, QuadsCoverTheAtlasCellsAtThePen) {
  RecordingPainter painter;
  const kiv::TextPen end = renderer_.DrawText(painter, "AV", 100, 50, 0, 0);
  ASSERT_EQ(painter.quads.size(), 2u);
  EXPECT_EQ(painter.begins, 1);
  EXPECT_EQ(painter.materialChanges, 1);  // both glyphs on one page
  const auto& q = painter.quads[0];
  // Order top-left, top-right, bottom-right, bottom-left; z 0 and flags 1 | 2.
  EXPECT_FLOAT_EQ(q.v[0].x, q.v[3].x);
  EXPECT_FLOAT_EQ(q.v[1].x, q.v[2].x);
  EXPECT_FLOAT_EQ(q.v[0].y, q.v[1].y);
  EXPECT_FLOAT_EQ(q.v[2].y, q.v[3].y);
  EXPECT_LT(q.v[0].x, q.v[1].x);
  EXPECT_LT(q.v[0].y, q.v[3].y);
  for (const auto& v : q.v) {
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.flags, 3);
    EXPECT_EQ(v.colour, 0xFFFFFFFFu);
  }
  // The glyph hangs from the baseline at y = 50 and starts near the pen x = 100.
  EXPECT_LT(q.v[0].y, 50.0f - 10.0f);
  EXPECT_NEAR(q.v[3].y, 51.0f, 1.5f);
  EXPECT_NEAR(q.v[0].x, 100.0f, 2.0f);
  // Texture coordinates are the cell over the square page size.
  ASSERT_NE(q.texture, nullptr);
  const float page = static_cast<float>(q.texture->GetSize().width);
  EXPECT_FLOAT_EQ((q.v[1].u - q.v[0].u) * page, q.v[1].x - q.v[0].x);
  EXPECT_FLOAT_EQ((q.v[3].v - q.v[0].v) * page, q.v[3].y - q.v[0].y);
  EXPECT_GT(end.x, 100.0f + 20.0f);
  EXPECT_FLOAT_EQ(end.y, 50.0f + LineAdvance());
}

// Each alignment moves every line by the width of that line (measured alone) and the whole text
// by the vertical amount.
TEST_F(TextRendererTest, AlignmentMovesLinesAndBaselines) {
  const char* text = "Wide line\nab\nmiddle";
  const float w[3] = {renderer_.MeasureText("Wide line", 0).width, renderer_.MeasureText("ab", 0).width,
                      renderer_.MeasureText("middle", 0).width};
  const std::size_t lineOf[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2};  // per drawn glyph
  const auto& m = Metrics();
  const float a = LineAdvance();
  struct Case {
    std::uint32_t flags;
    float dxPerWidth;  // times the line's width
    float dy;
  };
  const Case cases[] = {
      {0x20, -1.0f, 0},
      {0x08, -0.5f, 0},
      {0x02, 0, m.ascender},
      {0x40, 0, -m.descender - 2 * a},
      {0x10, 0, -a + m.capHeight / 2},
      {0x20 | 0x08, -1.0f, 0},                 // right wins over centre
      {0x40 | 0x02, 0, -m.descender - 2 * a},  // bottom wins over top
      {0x01 | 0x04 | 0x80, 0, 0},              // other bits are ignored
  };
  const auto base = Draw(text, 200, 100, 0);
  ASSERT_EQ(base.size(), 17u);  // the space draws an empty cell, the breaks nothing
  for (const Case& c : cases) {
    const auto quads = Draw(text, 200, 100, c.flags);
    ASSERT_EQ(quads.size(), base.size()) << c.flags;
    for (std::size_t i = 0; i < quads.size(); ++i) {
      EXPECT_NEAR(quads[i].v[0].x - base[i].v[0].x, c.dxPerWidth * w[lineOf[i]], 1e-3) << c.flags << " " << i;
      EXPECT_NEAR(quads[i].v[0].y - base[i].v[0].y, c.dy, 1e-3) << c.flags << " " << i;
    }
  }
}

TEST_F(TextRendererTest, RightAlignedLinesEndAtThePosition) {
  RecordingPainter painter;
  const kiv::TextPen end = renderer_.DrawText(painter, "one\nlonger line", 300, 40, 0x20, 0);
  EXPECT_NEAR(end.x, 300.0f, 1e-3);
  RecordingPainter centred;
  const kiv::TextPen mid = renderer_.DrawText(centred, "centred", 300, 40, 0x08, 0);
  EXPECT_NEAR(mid.x - 300.0f, renderer_.MeasureText("centred", 0).width / 2, 1e-3);
}

TEST_F(TextRendererTest, VerticalCentreCentresCapitals) {
  // One line with 0x10: the baseline is y + cap height / 2, so capitals straddle y.
  RecordingPainter painter;
  renderer_.DrawText(painter, "H", 10, 100, 0x10, 0);
  ASSERT_EQ(painter.quads.size(), 1u);
  const float top = painter.quads[0].v[0].y + 1, bottom = painter.quads[0].v[3].y - 1;  // cell border
  EXPECT_NEAR((top + bottom) / 2, 100.0f, 1.0f);
}

TEST_F(TextRendererTest, DropShadowAndOutlinePasses) {
  renderer_.style.effect = 1;
  renderer_.style.effectSize = 4;
  renderer_.style.effectColour = 0x80102030u;
  renderer_.style.colour = 0x80FFFFFFu;
  RecordingPainter painter;
  renderer_.DrawText(painter, "Hi", 10, 50, 0, 0);
  ASSERT_EQ(painter.quads.size(), 4u);
  // The shadow pass comes first, with the effect colour (alpha 0x80 x 0x80 / 255 = 0x40) and radius
  // 1 glyphs three pixels lower right: the outlined cell starts one texel further up and left.
  auto atlas = renderer_.style.face->GetGlyphAtlas();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(painter.quads[i].v[0].colour, 0x40102030u);
    EXPECT_EQ(painter.quads[i + 2].v[0].colour, 0x80FFFFFFu);
    EXPECT_NEAR(painter.quads[i].v[0].x - painter.quads[i + 2].v[0].x, 3.0f - 1.0f, 1.0f);
    EXPECT_NEAR(painter.quads[i].v[0].y - painter.quads[i + 2].v[0].y, 3.0f - 1.0f, 1.0f);
  }
  EXPECT_EQ(atlas->GlyphCount(), 4u);  // H and i at radius 0 and 1

  renderer_.style.effect = 2;
  RecordingPainter outline;
  renderer_.DrawText(outline, "Hi", 10, 50, 0, 0);
  ASSERT_EQ(outline.quads.size(), 4u);
  // Radius 4 at no offset: the outlined cell is 8 texels wider and centred on the glyph.
  for (int i = 0; i < 2; ++i) {
    const auto& o = outline.quads[i];
    const auto& t = outline.quads[i + 2];
    EXPECT_NEAR((o.v[1].x - o.v[0].x) - (t.v[1].x - t.v[0].x), 8.0f, 1.0f);
    EXPECT_NEAR((o.v[0].x + o.v[1].x) / 2, (t.v[0].x + t.v[1].x) / 2, 1.0f);
  }
  EXPECT_EQ(atlas->GlyphCount(), 6u);
}

TEST_F(TextRendererTest, GradientKindsColourTheCorners) {
  renderer_.style.colour = 0xFF0000FFu;
  renderer_.style.gradientColour = 0xFFFF0000u;
  const std::uint32_t C = 0xFF0000FFu, G = 0xFFFF0000u;
  // Expected colours of top-left, top-right, bottom-right, bottom-left.
  const std::map<std::uint32_t, std::array<std::uint32_t, 4>> expected = {
      {0, {C, C, C, C}}, {1, {C, G, G, C}}, {2, {G, C, C, G}}, {3, {G, G, C, C}}, {4, {C, C, G, G}}, {9, {C, C, C, C}}};
  for (const auto& [kind, colours] : expected) {
    renderer_.style.gradientKind = kind;
    const auto quads = Draw("X", 0, 30, 0);
    ASSERT_EQ(quads.size(), 1u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(quads[0].v[k].colour, colours[k]) << kind << " " << k;
  }
  // The effect pass never takes the gradient.
  renderer_.style.gradientKind = 1;
  renderer_.style.effect = 2;
  renderer_.style.effectColour = 0xFF00FF00u;
  const auto quads = Draw("X", 0, 30, 0);
  ASSERT_EQ(quads.size(), 2u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(quads[0].v[k].colour, 0xFF00FF00u);
}

TEST_F(TextRendererTest, ColourCodesBarsAndInvisibleRecords) {
  auto quads = Draw("a#FF0000b", 0, 30, 0);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].v[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(quads[1].v[0].colour, 0xFFFF0000u);
  EXPECT_EQ(Draw("a|b", 0, 30, 0).size(), 2u);
  EXPECT_EQ(Draw("a||b", 0, 30, 0).size(), 3u);
  EXPECT_FLOAT_EQ(renderer_.MeasureText("a|b", 0).width, renderer_.MeasureText("ab", 0).width);
  EXPECT_EQ(Draw("a\x1F"
                 "b",
                 0, 30, 0)
                .size(),
            2u);
  EXPECT_FLOAT_EQ(renderer_
                      .MeasureText("a\x1F"
                                   "b",
                                   0)
                      .width,
                  renderer_.MeasureText("ab", 0).width);
}

TEST_F(TextRendererTest, MeasuringLinesTabsAndWrapping) {
  const float a = LineAdvance();
  EXPECT_FLOAT_EQ(renderer_.MeasureText("one\ntwo", 0).height, 2 * a);
  EXPECT_FLOAT_EQ(renderer_.MeasureText("one", 0).height, a);
  const kiv::TextSize none = renderer_.MeasureText("", 0);
  EXPECT_EQ(none.width, 0.0f);
  EXPECT_EQ(renderer_.MeasureText(nullptr, 0).height, 0.0f);
  EXPECT_NEAR(renderer_.MeasureText("a\tb", 0).width - renderer_.MeasureText("ab", 0).width, 4 * Metrics().spaceWidth,
              1e-3);
  // A wrap width splits the text into lines no wider than it (where breaks are allowed).
  const kiv::TextSize wrapped = renderer_.MeasureText("alpha beta gamma delta", 80);
  EXPECT_GT(wrapped.height, 2 * a - 1e-3);
  EXPECT_LE(wrapped.width, 80.0f + renderer_.MeasureText("alpha ", 0).width);
  renderer_.style.scale = 2.0f;
  EXPECT_FLOAT_EQ(renderer_.MeasureText("one", 0).height, 2 * a);
}

TEST_F(TextRendererTest, NoFaceDrawsNothing) {
  renderer_.style.face.reset();
  RecordingPainter painter;
  const kiv::TextPen pen = renderer_.DrawText(painter, "text", 5, 6, 0, 0);
  EXPECT_EQ(pen.x, 5.0f);
  EXPECT_EQ(pen.y, 6.0f);
  EXPECT_TRUE(painter.quads.empty());
  EXPECT_EQ(renderer_.MeasureText("text", 0).width, 0.0f);
}

TEST_F(TextRendererTest, WarmAtlasUploadsNothing) {
  RecordingPainter painter;
  renderer_.DrawText(painter, "The quick brown fox", 0, 30, 0, 0);
  EXPECT_EQ(driver_.TotalUploads(), 1);
  renderer_.DrawText(painter, "The quick brown fox", 0, 60, 0, 0);
  renderer_.DrawText(painter, "brown fox", 0, 90, 0x08, 0);
  EXPECT_EQ(driver_.TotalUploads(), 1);
  renderer_.DrawText(painter, "Z", 0, 90, 0, 0);
  EXPECT_EQ(driver_.TotalUploads(), 2);  // one new glyph: one upload of the page
}

// A layout drawn through a cache sends its painter what a fresh draw sends, whether the cache
// answers (nothing changed) or has to draw again (the place, the style, the glyphs, the alignment
// or the atlas changed): a stale cache shows as other vertices or another page texture.
TEST_F(TextRendererTest, ACachedLayoutSendsWhatAFreshDrawSends) {
  renderer_.style.effect = 1;  // two passes
  std::vector<kiv::ShapedGlyph> hello, other;
  renderer_.Layout(hello, "Hello, world", 0);
  renderer_.Layout(other, "Other words", 0);
  kiv::TextLayoutCache cache;
  struct Step {
    const char* what;
    float x;
    std::uint32_t colour;
    const std::vector<kiv::ShapedGlyph>* glyphs;
    std::uint32_t flags;
    bool resetAtlas;
  };
  const Step steps[] = {
      {"first", 10, 0xFFFFFFFFu, &hello, 0, false},         {"unchanged", 10, 0xFFFFFFFFu, &hello, 0, false},
      {"moved", 12, 0xFFFFFFFFu, &hello, 0, false},         {"recoloured", 12, 0xFF00FF00u, &hello, 0, false},
      {"other text", 12, 0xFF00FF00u, &other, 0, false},    {"centred", 12, 0xFF00FF00u, &other, 0x08, false},
      {"atlas reset", 12, 0xFF00FF00u, &other, 0x08, true}, {"unchanged again", 12, 0xFF00FF00u, &other, 0x08, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    renderer_.style.colour = s.colour;
    if (s.resetAtlas) renderer_.style.face->GetGlyphAtlas()->Reset();
    RecordingPainter cached, fresh;
    const kiv::TextPen a = renderer_.DrawLayout(cached, *s.glyphs, s.x, 40, s.flags, cache);
    EXPECT_TRUE(cache.valid);
    const kiv::TextPen b = renderer_.DrawLayout(fresh, *s.glyphs, s.x, 40, s.flags);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(cached.begins, fresh.begins);
    EXPECT_EQ(cached.materialChanges, fresh.materialChanges);
    ASSERT_EQ(cached.quads.size(), fresh.quads.size());
    ASSERT_FALSE(fresh.quads.empty());
    for (std::size_t q = 0; q < fresh.quads.size(); ++q) {
      EXPECT_EQ(cached.quads[q].texture, fresh.quads[q].texture) << q;
      for (int k = 0; k < 4; ++k) {
        const kiv::video::PainterVertex& u = cached.quads[q].v[k];
        const kiv::video::PainterVertex& v = fresh.quads[q].v[k];
        EXPECT_TRUE(u.x == v.x && u.y == v.y && u.u == v.u && u.v == v.v && u.colour == v.colour) << q << " " << k;
      }
    }
  }
}

}  // namespace
