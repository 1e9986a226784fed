// Scanning, wrapping, bidirectional ordering and shaping of texts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "stream/MemoryStream.h"
#include "testkit/Fonts.h"
#include "text/FontFace.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "core/Utf8.h"

namespace {

using kiv::CodepointRecord;
using kiv::FontFace;
using kiv::ShapedGlyph;
using testkit::DejaVuSansBytes;

std::u32string Codepoints(const std::vector<CodepointRecord>& records) {
  std::u32string s;
  for (const auto& r : records) s.push_back(r.codepoint);
  return s;
}

std::u32string Decode(const char* utf8) {
  std::vector<std::uint32_t> cps;
  Utf8ToCodepoints(utf8, cps);
  return std::u32string(cps.begin(), cps.end());
}

class FaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DejaVuSansBytes().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    face_ = std::make_shared<FontFace>(kiv::String("dejavusans.ttf"));
    const std::string& bytes = DejaVuSansBytes();
    face_->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_TRUE(face_->Load());
  }
  std::vector<CodepointRecord> Scan(const char* text) {
    std::vector<CodepointRecord> records;
    face_->ScanText(records, text, 20);
    return records;
  }
  std::shared_ptr<FontFace> face_;
};

struct ScanCase {
  const char* text;
  const char* expected;              // code points produced
  std::vector<std::uint32_t> words;  // word of each record
};

class ScanTextTest : public FaceFixture, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTextTest, ColourCodesAndArrows) {
  const ScanCase& c = GetParam();
  const auto records = Scan(c.text);
  EXPECT_EQ(Codepoints(records), Decode(c.expected));
  ASSERT_EQ(records.size(), c.words.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].word, c.words[i]) << i;
}

constexpr std::uint32_t kRed = 0x01FF0000u;  // bit 24 + 0xFF0000
INSTANTIATE_TEST_SUITE_P(Cases, ScanTextTest,
                         ::testing::Values(ScanCase{"#FF0000red#00FF00", "red", {kRed, kRed, kRed}},
                                           // A code takes the six characters after '#' when all are hexadecimal digits.
                                           ScanCase{"a#12345g", "a12345g", {0, 0, 0, 0, 0, 0, 0}},
                                           ScanCase{"a#12345bc", "ac", {0, 0x0112345Bu}},
                                           ScanCase{"#FF0000ABC", "ABC", {kRed, kRed, kRed}}, ScanCase{"##", "#", {0}},
                                           ScanCase{"ab#", "ab", {0, 0}},
                                           ScanCase{"#000000x#zy", "xzy", {0x01000000u, 0, 0}},
                                           ScanCase{"#FF0000#FF", "#FF", {kRed, kRed, kRed}},
                                           ScanCase{"\xE2\x86\x90x\xE2\x86\x91\xE2\x86\x92\xE2\x87\x87\xE2\x87\x89",
                                                    "\xE2\x80\xAB"
                                                    "x"
                                                    "\xE2\x80\xAC\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAD",
                                                    {0, 0, 0, 0, 0, 0}}));

TEST_F(FaceFixture, ScanMeasuresEveryCharacter) {
  const auto records = Scan("Wi\xF0\x9F\x98\x80");  // W, i and a character DejaVu Sans lacks
  ASSERT_EQ(records.size(), 3u);
  EXPECT_GT(records[0].advance, records[1].advance);
  EXPECT_GT(records[1].advance, 0);
  kiv::GlyphMetrics m;
  face_->SetPixelSize(20);
  ASSERT_TRUE(face_->GetGlyphMetrics('W', m));
  EXPECT_EQ(records[0].advance, static_cast<std::int16_t>(m.advance));
  face_->ScanText(const_cast<std::vector<CodepointRecord>&>(records), nullptr, 20);  // null: nothing
  EXPECT_EQ(records.size(), 3u);
}

// --- wrapping -----------------------------------------------------------------------------------

std::vector<CodepointRecord> Records(const char* utf8, std::int16_t advance) {
  std::vector<CodepointRecord> records;
  for (char32_t c : Decode(utf8)) {
    CodepointRecord r;
    r.codepoint = c;
    r.advance = advance;
    records.push_back(r);
  }
  return records;
}

struct WrapCase {
  const char* text;
  float width;
  bool characterWrapping;
  const char* expected;  // '\n' marks inserted breaks
  std::uint32_t lines;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksOnlyWhereAllowed) {
  const WrapCase& c = GetParam();
  auto records = Records(c.text, 12);
  const std::uint32_t lines = kiv::WrapRecordLines(records, c.width, 1.0f, 6.0f, c.characterWrapping);
  EXPECT_EQ(Codepoints(records), Decode(c.expected));
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        // The break goes before the word that crosses the width; the space ends the first line.
        WrapCase{"aaaa bbbb", 100, false, "aaaa \nbbbb", 2}, WrapCase{"aaaa bbbb", 200, false, "aaaa bbbb", 1},
        // No break before '?' after a space without character wrapping; with it, the space after
        // the inserted break is removed.
        WrapCase{"Hello ?", 40, false, "Hello ?", 1}, WrapCase{"Hello ?", 40, true, "Hello\n?", 2},
        // A line without a break position is never broken.
        WrapCase{"abcdefghijklmnop", 30, false, "abcdefghijklmnop", 1},
        WrapCase{"abcdefghijklmnop", 30, true, "abcdefghijklmnop", 1},
        // Ideographs break anywhere with character wrapping; a Latin word inside stays whole.
        WrapCase{"\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89"
                 "abc123"
                 "\xE5\x9B\x9B\xE4\xBA\x94",
                 25, true,
                 "\xE4\xB8\x80\xE4\xBA\x8C\n\xE4\xB8\x89\n"
                 "abc123\n"
                 "\xE5\x9B\x9B\xE4\xBA\x94",
                 4},
        // Existing line breaks restart the measure; '|' allows a break after it.
        WrapCase{"aaaaaa\nbb cc", 70, false, "aaaaaa\nbb cc", 2},
        WrapCase{"aaaaaa\nbb cc", 60, false, "aaaaaa\nbb \ncc", 3}, WrapCase{"aaa|bbbb", 50, false, "aaa|\nbbbb", 2},
        // A space before U+0E46 does not allow a break.
        WrapCase{"aaa \xE0\xB9\x86\xE0\xB9\x86", 50, false, "aaa \xE0\xB9\x86\xE0\xB9\x86", 1},
        // Spaces and tabs right after an inserted break are removed; those before it stay.
        WrapCase{"aaaa   \tbbbb", 80, true, "aaaa  \nbbbb", 2}, WrapCase{"aaaa \t bbbb", 50, true, "aaaa\nbbbb", 2}));

TEST(WrapTabTest, TabGrowsByFourSpacesScaledTwice) {
  // Tab advance 0, space width 5, scale 2: a tab adds 4 x 5 x 2 x 2 = 80.
  auto records = Records("a\tb", 0);
  records[0].advance = 1;
  records[2].advance = 1;
  EXPECT_EQ(kiv::WrapRecordLines(records, 85, 2.0f, 5.0f, false), 1u);
  EXPECT_EQ(kiv::WrapRecordLines(records, 83, 2.0f, 5.0f, false), 2u);
  EXPECT_EQ(Codepoints(records), Decode("a\t\nb"));
}

// --- bidirectional order ------------------------------------------------------------------------

TEST(BidiTest, ClassTable) {
  EXPECT_EQ(kiv::GetBidiClass('a'), kiv::BidiClass::L);
  EXPECT_EQ(kiv::GetBidiClass('5'), kiv::BidiClass::EN);
  EXPECT_EQ(kiv::GetBidiClass(' '), kiv::BidiClass::WS);
  EXPECT_EQ(kiv::GetBidiClass('!'), kiv::BidiClass::ON);
  EXPECT_EQ(kiv::GetBidiClass(0x05D0), kiv::BidiClass::R);   // alef
  EXPECT_EQ(kiv::GetBidiClass(0x0627), kiv::BidiClass::AL);  // arabic alef
  EXPECT_EQ(kiv::GetBidiClass(0x0661), kiv::BidiClass::AN);  // arabic-indic one
  EXPECT_EQ(kiv::GetBidiClass(0x0300), kiv::BidiClass::NSM);
  EXPECT_EQ(kiv::GetBidiClass(0x202B), kiv::BidiClass::RLE);
  EXPECT_EQ(kiv::GetBidiClass(0x202E), kiv::BidiClass::RLO);
  EXPECT_EQ(kiv::GetBidiClass(0x4E00), kiv::BidiClass::L);  // an ideograph inside a range
  EXPECT_EQ(kiv::GetBidiClass(0x10FFFF), kiv::BidiClass::ON);
  EXPECT_GT(kiv::BidiTableSize(), 400u);
}

struct BidiCase {
  const char* logical;
  const char* visual;
  const char* rtlMask;  // '1' where the visual record has the right-to-left bit
};

class BidiOrderTest : public ::testing::TestWithParam<BidiCase> {};

TEST_P(BidiOrderTest, LinesComeOutInVisualOrder) {
  const BidiCase& c = GetParam();
  auto records = Records(c.logical, 1);
  kiv::ReorderBidiLines(records.data(), static_cast<std::uint32_t>(records.size()));
  EXPECT_EQ(Codepoints(records), Decode(c.visual));
  std::string mask;
  for (const auto& r : records) mask.push_back((r.word & kiv::kRecordRightToLeft) ? '1' : '0');
  EXPECT_EQ(mask, c.rtlMask);
}

// Hebrew: alef bet gimel = \xD7\x90 \xD7\x91 \xD7\x92.
INSTANTIATE_TEST_SUITE_P(
    Cases, BidiOrderTest,
    ::testing::Values(BidiCase{"plain latin", "plain latin", "00000000000"},
                      BidiCase{"\xD7\x90\xD7\x91\xD7\x92", "\xD7\x92\xD7\x91\xD7\x90", "111"},
                      // Latin words keep their own order inside a right-to-left line.
                      BidiCase{"abc \xD7\x90\xD7\x91\xD7\x92 def", "def \xD7\x92\xD7\x91\xD7\x90 abc", "00011111000"},
                      // Numbers after Hebrew keep their digit order.
                      BidiCase{"\xD7\x90\xD7\x91 123", "123 \xD7\x91\xD7\x90", "000111"},
                      // Each line on its own: the Latin line stays in logical order.
                      BidiCase{"ab\n\xD7\x90\xD7\x91", "ab\n\xD7\x91\xD7\x90", "00011"},
                      // Trailing whitespace goes to the paragraph's (right-to-left) end, that is the left.
                      BidiCase{"\xD7\x90\xD7\x91  ", "  \xD7\x91\xD7\x90", "1111"}));

TEST(BidiTest, EmbeddingMarksBecomeInvisible) {
  // RLE x PDF inside a Hebrew line: the marks turn into U+001F.
  auto records = Records(
      "\xD7\x90\xE2\x80\xAB"
      "x"
      "\xE2\x80\xAC",
      1);
  EXPECT_TRUE(kiv::ReorderBidiLine(records.data(), static_cast<std::uint32_t>(records.size())));
  int invisible = 0;
  for (const auto& r : records) invisible += r.codepoint == kiv::kInvisibleCodepoint;
  EXPECT_EQ(invisible, 2);
  // A line without right-to-left characters is left alone.
  auto latin = Records("abc", 1);
  EXPECT_FALSE(kiv::ReorderBidiLine(latin.data(), 3));
  EXPECT_FALSE(kiv::ReorderBidiLine(nullptr, 0));
}

TEST_F(FaceFixture, ArrowInAHebrewLineBecomesAnInvisibleRecord) {
  auto records = Scan("\xE2\x86\x90\xD7\x90\xD7\x91");
  ASSERT_EQ(records[0].codepoint, 0x202Bu);
  kiv::ReorderBidiLines(records.data(), static_cast<std::uint32_t>(records.size()));
  int invisible = 0;
  for (const auto& r : records) invisible += r.codepoint == kiv::kInvisibleCodepoint;
  EXPECT_EQ(invisible, 1);
}

TEST(BidiTest, OverrideForcesDirection) {
  // RLO abc PDF: the Latin letters are laid out right to left.
  auto records = Records(
      "\xE2\x80\xAE"
      "abc"
      "\xE2\x80\xAC",
      1);
  EXPECT_TRUE(kiv::ReorderBidiLine(records.data(), static_cast<std::uint32_t>(records.size())));
  std::u32string letters;
  for (const auto& r : records)
    if (r.codepoint >= 'a' && r.codepoint <= 'c') letters.push_back(r.codepoint);
  EXPECT_EQ(letters, U"cba");
}

// --- shaping ------------------------------------------------------------------------------------

TEST_F(FaceFixture, LatinRunShapesToNominalGlyphsWithClusters) {
  auto records = Scan("Hello");
  std::vector<ShapedGlyph> shaped;
  face_->Shape(shaped, records, 20);
  ASSERT_EQ(shaped.size(), 5u);
  const char* text = "Hello";
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(shaped[i].codepoint, static_cast<std::uint32_t>(text[i]));
    EXPECT_EQ(shaped[i].glyphIndex, FT_Get_Char_Index(face_->GetFtFace(), text[i]));
    EXPECT_NEAR(shaped[i].xAdvance, records[i].advance, 1);
    EXPECT_EQ(shaped[i].yAdvance, 0);
  }
  face_->Shape(shaped, {}, 20);
  EXPECT_TRUE(shaped.empty());
}

TEST_F(FaceFixture, ArabicRunShapesContextualFormsInVisualOrder) {
  // beh, yeh, teh: the layout puts the run in visual order and marks it right to left.
  kiv::TextRenderer renderer;
  renderer.style.face = face_;
  renderer.style.pixelSize = 24;
  std::vector<ShapedGlyph> shaped;
  renderer.Layout(shaped, "\xD8\xA8\xD9\x8A\xD8\xAA", 0);
  ASSERT_EQ(shaped.size(), 3u);
  const std::uint32_t visual[] = {0x062A, 0x064A, 0x0628};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shaped[i].codepoint, visual[i]) << i;
    EXPECT_TRUE(shaped[i].word & kiv::kRecordRightToLeft);
  }
  // Beh starts the word and yeh is inside it: both take contextual forms, not the nominal glyphs.
  EXPECT_NE(shaped[2].glyphIndex, FT_Get_Char_Index(face_->GetFtFace(), 0x0628));
  EXPECT_NE(shaped[1].glyphIndex, FT_Get_Char_Index(face_->GetFtFace(), 0x064A));
  EXPECT_NE(shaped[2].glyphIndex, 0u);
}

TEST_F(FaceFixture, MixedRunsShapeSeparately) {
  kiv::TextRenderer renderer;
  renderer.style.face = face_;
  std::vector<ShapedGlyph> shaped;
  renderer.Layout(shaped, "ab \xD7\x90\xD7\x91", 0);
  ASSERT_EQ(shaped.size(), 5u);
  // Visual order: bet alef space a b.
  EXPECT_EQ(shaped[0].codepoint, 0x05D1u);
  EXPECT_EQ(shaped[1].codepoint, 0x05D0u);
  EXPECT_EQ(shaped[3].codepoint, static_cast<std::uint32_t>('a'));
  EXPECT_EQ(shaped[4].codepoint, static_cast<std::uint32_t>('b'));
  EXPECT_NE(shaped[0].glyphIndex, 0u);
}

TEST_F(FaceFixture, MissingCharacterShapesToGlyphZero) {
  auto records = Scan("\xE4\xB8\x80");  // an ideograph DejaVu Sans lacks
  std::vector<ShapedGlyph> shaped;
  face_->Shape(shaped, records, 20);
  ASSERT_EQ(shaped.size(), 1u);
  EXPECT_EQ(shaped[0].glyphIndex, 0u);
}

}  // namespace
