// The bitmap text renderer over a descriptor font with known glyph boxes, and over a TrueType bitmap
// font that re-packs for missing characters.
#include <gtest/gtest.h>

#include <sstream>

#include "stream/MemoryStream.h"
#include "testkit/Fonts.h"
#include "text/BitmapTextRenderer.h"
#include "text/FontLoader.h"
#include "thread/Job.h"

namespace {

using kiv::BitmapTextRenderer;
using kiv::Font;
using testkit::FontDirTest;
using testkit::RecordedQuad;
using testkit::RecordingPainter;

// Every printable ASCII character, '\n' and '\t': 8 x 12 boxes at (id % 16 x 8, id / 16 x 12) on a
// 128 x 128 page, offsets (1, 2), advance 10; '_' is one texel high; "AV" kerns by -2.
std::string Descriptor() {
  std::ostringstream xml;
  xml << "<font><info size=\"16\"/><pages><page id=\"0\" file=\"glyphs.png\"/></pages><chars count=\"97\">";
  for (int id = 32; id < 127; ++id) {
    xml << "<char id=\"" << id << "\" x=\"" << (id % 16) * 8 << "\" y=\"" << (id / 16) * 12
        << "\" width=\"8\" height=\"" << (id == '_' ? 1 : 12)
        << "\" xoffset=\"1\" yoffset=\"2\" xadvance=\"10\" page=\"0\"/>";
  }
  xml << "<char id=\"10\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xadvance=\"0\" page=\"0\"/>";
  xml << "<char id=\"9\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" xadvance=\"0\" page=\"0\"/></chars>";
  xml << "<kernings count=\"1\"><kerning first=\"65\" second=\"86\" amount=\"-2\"/></kernings></font>";
  return xml.str();
}

class BitmapTextTest : public FontDirTest {
 protected:
  void SetUp() override {
    FontDirTest::SetUp();
    if (IsSkipped()) return;
    File("glyphs.png", "texture");
    font_ = std::make_shared<Font>(kiv::FontKind::Descriptor);
    const std::string xml = Descriptor();
    font_->SetStream(std::make_unique<kiv::MemoryStream>(xml.data(), static_cast<std::uint32_t>(xml.size())));
    ASSERT_TRUE(font_->Load());
    font_->pages[0]->size = {128, 128};
    renderer_.font = font_;
    renderer_.painter = &painter_;
  }
  std::vector<RecordedQuad> Draw(const char* text, std::int32_t x = 0, std::int32_t y = 0, std::int32_t wrap = 0,
                                 std::uint32_t flags = 0) {
    painter_.quads.clear();
    renderer_.DrawText(text, x, y, wrap, flags);
    return painter_.quads;
  }
  // Left and top of a glyph quad, without the glyph offsets (1, 2): the pen position.
  static float PenX(const RecordedQuad& q) { return q.v[0].x - 1; }
  static float PenY(const RecordedQuad& q) { return q.v[0].y - 2; }

  std::shared_ptr<Font> font_;
  RecordingPainter painter_;
  BitmapTextRenderer renderer_;
};

TEST_F(BitmapTextTest, QuadsFollowTheGlyphBoxes) {
  const auto quads = Draw("AB", 100, 50);
  ASSERT_EQ(quads.size(), 2u);
  const auto& a = quads[0];
  EXPECT_EQ(a.v[0].x, 101.0f);  // top-left = pen + offset
  EXPECT_EQ(a.v[0].y, 52.0f);
  EXPECT_EQ(a.v[2].x, 109.0f);  // bottom-right
  EXPECT_EQ(a.v[2].y, 64.0f);
  EXPECT_FLOAT_EQ(a.v[0].u, (65 % 16) * 8 / 128.0f);
  EXPECT_FLOAT_EQ(a.v[0].v, (65 / 16) * 12 / 128.0f);
  EXPECT_FLOAT_EQ(a.v[2].u, ((65 % 16) * 8 + 8) / 128.0f);
  EXPECT_EQ(a.v[0].flags, 3);
  EXPECT_EQ(PenX(quads[1]), 110.0f);
  EXPECT_EQ(painter_.materialChanges, 1);
  // Kerning moves the second glyph of "AV".
  EXPECT_EQ(PenX(Draw("AV")[1]), 8.0f);
  const BitmapTextRenderer::Point end = renderer_.DrawText("AV", 0, 0, 0, 0);
  EXPECT_EQ(end.x, 18);
}

TEST_F(BitmapTextTest, ColourCodes) {
  auto quads = Draw("a#FF0000b");
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].v[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(quads[1].v[0].colour, 0xFFFF0000u);
  EXPECT_EQ(Draw("a#FF00b").size(), 7u);
  quads = Draw("a##b");
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[1].v[0].u, ('#' % 16) * 8 / 128.0f);
  EXPECT_EQ(Draw("ab#").size(), 3u);
  EXPECT_EQ(Draw("#FF0000ABCDEFG").size(), 7u);  // a seventh digit is a glyph
}

TEST_F(BitmapTextTest, OneTexelGlyphIsDrawnTwoPixelsHigh) {
  const auto quads = Draw("_");
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].v[3].y - quads[0].v[0].y, 2.0f);
  EXPECT_FLOAT_EQ(quads[0].v[0].v, ('_' / 16) * 12 / 128.0f);
  EXPECT_FLOAT_EQ(quads[0].v[3].v, (('_' / 16) * 12 + 1) / 128.0f);
}

TEST_F(BitmapTextTest, EffectPassesAreOffsetCopies) {
  renderer_.effect = 1;
  renderer_.effectSize = 2;
  renderer_.effectColour = 0x80000000u;
  renderer_.colour = 0x80FFFFFFu;
  auto quads = Draw("A", 10, 10);
  ASSERT_EQ(quads.size(), 5u);
  const float offsets[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[i].v[0].x - quads[4].v[0].x, offsets[i][0]);
    EXPECT_EQ(quads[i].v[0].y - quads[4].v[0].y, offsets[i][1]);
    EXPECT_EQ(quads[i].v[0].colour, 0x40000000u);  // alpha 0x80 x 0x80 / 255
  }
  EXPECT_EQ(quads[4].v[0].colour, 0x80FFFFFFu);
  renderer_.effect = 2;
  renderer_.effectSize = 1;
  renderer_.gradientKind = 1;
  quads = Draw("A#00FF00B", 10, 10);
  ASSERT_EQ(quads.size(), 9u * 2u);
  for (int i = 0; i < 16; ++i) {
    for (const auto& v : quads[i].v) EXPECT_EQ(v.colour, 0x40000000u);  // effect colour on every glyph
  }
}

TEST_F(BitmapTextTest, WrappingKeepsWordsAndBreaksLines) {
  // "Hello ?" moves to the next line whole: the space before '?' belongs to the word.
  auto quads = Draw("xx Hello ?", 0, 0, 70);
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_EQ(PenY(quads[2]), 16.0f);  // 'H' on the second line
  EXPECT_EQ(PenX(quads[2]), 0.0f);
  EXPECT_EQ(PenY(quads[8]), 16.0f);  // '?' with it
  // A word wider than the wrap width on a line of its own is not broken.
  quads = Draw("abcdefghijkl", 0, 0, 50);
  for (const auto& q : quads) EXPECT_EQ(PenY(q), 0.0f);
  // A wrap width of 10000 (or 0) wraps nothing.
  quads = Draw("aaaa bbbb cccc dddd eeee ffff", 0, 0, 10000);
  for (const auto& q : quads) EXPECT_EQ(PenY(q), 0.0f);
  // Character wrapping breaks inside words.
  renderer_.characterWrapping = 1;
  quads = Draw("abcdefghijkl", 0, 0, 50);
  EXPECT_EQ(PenY(quads.back()), 32.0f);
  EXPECT_EQ(PenX(quads[5]), 0.0f);  // five glyphs fit before the width is reached
  EXPECT_EQ(PenY(quads[5]), 16.0f);
}

TEST_F(BitmapTextTest, MeasuringGivesTheLastLinesEndAndTheHeight) {
  const BitmapTextRenderer::Point two = renderer_.MeasureText("abcd\nab", 0);
  EXPECT_EQ(two.x, 20);
  EXPECT_EQ(two.y, 32);
  const BitmapTextRenderer::Point tab = renderer_.MeasureText("a\tb|", 0);
  EXPECT_EQ(tab.x, 10 + 40 + 10);  // a tab is four spaces; '|' is not drawn
  EXPECT_EQ(renderer_.MeasureText("", 0).x, 0);
  EXPECT_EQ(renderer_.MeasureText(nullptr, 0).y, 0);
  EXPECT_EQ(renderer_.MeasureText("\xFF\xFE", 0).x, 0);  // undecodable: nothing
  EXPECT_EQ(Draw("\xFF\xFE", 3, 4).size(), 0u);
}

TEST_F(BitmapTextTest, AlignmentFlags) {
  struct Case {
    std::uint32_t flags;
    float penX0, penY0, penX1;  // pen of the first glyph of line 1 and of line 2
  };
  // "abcd\nab" at (100, 100): widths 40 and 20, two lines of 16.
  const Case cases[] = {
      {0x00, 100, 100, 100}, {0x08, 60, 100, 80}, {0x01, 80, 100, 90}, {0x20, 100, 68, 100}, {0x02, 100, 84, 100},
  };
  for (const Case& c : cases) {
    const auto quads = Draw("abcd\nab", 100, 100, 0, c.flags);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(PenX(quads[0]), c.penX0) << c.flags;
    EXPECT_EQ(PenY(quads[0]), c.penY0) << c.flags;
    EXPECT_EQ(PenX(quads[4]), c.penX1) << c.flags;
    EXPECT_EQ(PenY(quads[4]), c.penY0 + 16) << c.flags;
  }
}

TEST_F(BitmapTextTest, GradientsAndBars) {
  renderer_.colour = 0xFF0000FFu;
  renderer_.gradientColour = 0xFFFF0000u;
  renderer_.gradientKind = 3;  // bottom C, top G
  auto quads = Draw("A");
  EXPECT_EQ(quads[0].v[0].colour, 0xFFFF0000u);
  EXPECT_EQ(quads[0].v[3].colour, 0xFF0000FFu);
  renderer_.gradientKind = 0;
  renderer_.underlineThickness = 2;
  renderer_.strikeThickness = 4;
  quads = Draw("AB#00FF00C", 10, 20);
  ASSERT_EQ(quads.size(), 5u);  // three glyphs, one merged strike bar, one merged underline
  const auto& strike = quads[3];
  const auto& underline = quads[4];
  EXPECT_EQ(strike.v[0].x, 10.0f);
  EXPECT_EQ(strike.v[1].x, 40.0f);
  EXPECT_EQ(strike.v[0].y, 20.0f + 2 + 8);
  EXPECT_EQ(strike.v[3].y, 20.0f + 2 + 8 + 4);
  EXPECT_EQ(strike.v[0].colour, 0xFF0000FFu);  // the first span's colour
  EXPECT_EQ(underline.v[0].y, 36.0f);
  EXPECT_EQ(underline.v[3].y, 38.0f);
  // Both texture coordinates of a bar sit at the last glyph's (right, top).
  EXPECT_FLOAT_EQ(underline.v[0].u, (('C' % 16) * 8 + 8) / 128.0f);
  EXPECT_FLOAT_EQ(underline.v[2].v, ('C' / 16) * 12 / 128.0f);
  // Two lines give two bars each.
  EXPECT_EQ(Draw("A\nB").size(), 2u + 4u);
}

TEST_F(BitmapTextTest, CharactersWithoutGlyphsAreSkipped) {
  kiv::BitmapTextRenderer::GlyphList glyphs;
  EXPECT_FALSE(renderer_.MapGlyphs(glyphs, "a\xC3\xA9z"));  // no glyph for U+00E9
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[1], nullptr);
  EXPECT_EQ(Draw("a\xC3\xA9z").size(), 2u);
  EXPECT_EQ(painter_.flushes, 0);  // descriptor fonts never re-pack
  renderer_.painter = nullptr;
  EXPECT_EQ(renderer_.DrawText("abc", 5, 6, 0, 0).x, 5);
}

class TrueTypeBitmapTextTest : public FontDirTest {
 protected:
  void SetUp() override {
    FontDirTest::SetUp();
    if (IsSkipped()) return;
    jobs_ = std::make_unique<kiv::thread::JobManager>();
    jobs_->CreateWorkers();
    loader_ = std::make_unique<kiv::FontLoader>();
    renderer_.painter = &painter_;
  }
  void TearDown() override {
    loader_.reset();
    jobs_.reset();
    FontDirTest::TearDown();
  }
  std::unique_ptr<kiv::thread::JobManager> jobs_;
  std::unique_ptr<kiv::FontLoader> loader_;
  RecordingPainter painter_;
  BitmapTextRenderer renderer_;
};

TEST_F(TrueTypeBitmapTextTest, MissingCharactersRepackOnceAndThenDraw) {
  renderer_.font = loader_->GetTrueTypeFont("dejavusans.ttf", 20, 256, 2);
  ASSERT_NE(renderer_.font, nullptr);
  BitmapTextRenderer::GlyphList glyphs;
  EXPECT_TRUE(renderer_.MapGlyphs(glyphs, "Hi \xD0\x9C"));
  EXPECT_EQ(painter_.flushes, 1);  // queued geometry goes before the pages change
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[3]->id, 0x41Cu);
  EXPECT_TRUE(renderer_.MapGlyphs(glyphs, "iH"));
  EXPECT_EQ(painter_.flushes, 1);  // everything present: no re-pack
  renderer_.DrawText("Hi", 0, 0, 0, 0);
  EXPECT_EQ(painter_.quads.size(), 2u);
  EXPECT_EQ(painter_.flushes, 1);
  // The old glyphs are kept: "Hi" and 'M' all present after adding 'x'.
  EXPECT_TRUE(renderer_.MapGlyphs(glyphs, "x"));
  EXPECT_TRUE(renderer_.MapGlyphs(glyphs, "Hi\xD0\x9Cx"));
  EXPECT_EQ(painter_.flushes, 2);
  // With 0x02, one line of a TrueType font is centred on its line height.
  jobs_->WaitChannel(kiv::thread::kChannelBackground);
  painter_.quads.clear();
  renderer_.DrawText("H", 0, 100, 0, 0x02);
  const std::int32_t lineHeight = static_cast<std::int32_t>(renderer_.font->lineHeight);
  const kiv::FontChar* h = renderer_.font->FindChar('H');
  EXPECT_EQ(painter_.quads[0].v[0].y, static_cast<float>(100 - lineHeight / 2 + h->yoffset));
}

TEST_F(TrueTypeBitmapTextTest, ExhaustedPagesDoNotRepackWithoutEnd) {
  renderer_.font = loader_->GetTrueTypeFont("dejavusans.ttf", 40, 64, 1);
  ASSERT_NE(renderer_.font, nullptr);
  BitmapTextRenderer::GlyphList glyphs;
  const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_FALSE(renderer_.MapGlyphs(glyphs, text));
  EXPECT_EQ(painter_.flushes, 1);
  EXPECT_FALSE(renderer_.MapGlyphs(glyphs, text));
  EXPECT_EQ(painter_.flushes, 1);  // the same characters do not cause another re-pack
  renderer_.DrawText(text, 0, 0, 0, 0);
  EXPECT_TRUE(painter_.quads.empty());
}

}  // namespace
