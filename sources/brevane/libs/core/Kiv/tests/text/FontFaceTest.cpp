// TrueType faces and the glyph atlas: loading, line metrics, shelf placement, page lifecycle and
// uploads.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "stream/MemoryStream.h"
#include "testkit/Fonts.h"
#include "text/FontFace.h"

namespace {

using kiv::AtlasGlyph;
using kiv::FontFace;
using kiv::GlyphAtlas;
using kiv::GlyphAtlasSettings;
using testkit::DejaVuSansBytes;
using testkit::MemoryDriver;

// Builds a face over the bytes DejaVuSansBytes() hands out by reference and loads it. The result
// is null when Load fails, which SetUp turns into a test failure.
std::shared_ptr<FontFace> LoadDejaVu() {
  auto face = std::make_shared<FontFace>(kiv::String("dejavusans.ttf"));
  const std::string& bytes = DejaVuSansBytes();
  face->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  if (!face->Load()) return nullptr;
  return face;
}

// Each test gets its own driver and a freshly loaded face. Members are destroyed in reverse order,
// so face_ goes before driver_; keep driver_ declared first.
class FontFaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, leaving face_ null; GoogleTest then does not run the
    // test body.
    if (DejaVuSansBytes().empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    face_ = LoadDejaVu();
    ASSERT_NE(face_, nullptr);
  }
  // The settings are one shared instance, and some tests shrink pageSize to 64 or 32. Without this
  // reset, later tests that count on 512-texel pages would fail.
  void TearDown() override { GlyphAtlasSettings::Instance() = GlyphAtlasSettings(); }

  MemoryDriver driver_;
  std::shared_ptr<FontFace> face_;
};

TEST_F(FontFaceTest, StreamsThatCannotOpenAFaceFail) {
  FontFace face;
  EXPECT_FALSE(face.SetStream(nullptr));
  EXPECT_FALSE(face.Load());
  const char garbage[] = "definitely not a font file";
  // SetStream accepts any non-null stream here; the content is judged only by Load.
  ASSERT_TRUE(face.SetStream(std::make_unique<kiv::MemoryStream>(garbage, sizeof garbage)));
  EXPECT_FALSE(face.Load());
  EXPECT_FALSE(face.IsLoaded());
  EXPECT_FALSE(face.SetPixelSize(12));
  // A failed Load leaves the source attached but closed.
  EXPECT_TRUE(face.source && !face.source->IsOpen());
  // An empty stream fails without reading anything.
  ASSERT_TRUE(face.SetStream(std::make_unique<kiv::MemoryStream>()));
  EXPECT_FALSE(face.Load());
}

TEST_F(FontFaceTest, DroppedStreamKeepsTheFaceUsable) {
  FontFace face;
  face.dropStreamAfterLoad = 1;
  const std::string& bytes = DejaVuSansBytes();
  face.SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(face.Load());
  // The stream is gone after Load, yet the metrics below must still come from the face itself.
  EXPECT_EQ(face.source, nullptr);
  kiv::GlyphMetrics m;
  face.SetPixelSize(20);
  ASSERT_TRUE(face.GetGlyphMetrics('W', m));
  EXPECT_GT(m.advance, 10.0f);
}

TEST_F(FontFaceTest, LineMetricsFollowTheFaceAndAreCachedPerSize) {
  // This call also leaves the face at 32 pixels. GetGlyphMetrics takes no size, so the two calls
  // below measure at that size and can be compared with m.
  const kiv::LineMetrics& m = face_->GetLineMetrics(32);
  kiv::GlyphMetrics capital, space;
  ASSERT_TRUE(face_->GetGlyphMetrics('M', capital));
  ASSERT_TRUE(face_->GetGlyphMetrics(' ', space));
  EXPECT_GT(m.ascender, 20.0f);
  EXPECT_GT(m.descender, 4.0f);  // positive downwards
  EXPECT_FLOAT_EQ(m.ascenderPlusDescender, m.ascender + m.descender);
  EXPECT_GE(m.lineHeight, m.ascenderPlusDescender - 1.0f);
  EXPECT_FLOAT_EQ(m.capHeight, capital.height);
  EXPECT_FLOAT_EQ(m.spaceWidth, space.advance);
  EXPECT_LT(m.capHeight, m.ascender);
  // The same address shows that the second query is served from the cache. m is read again after
  // size 16 has been added, so a cached entry must keep its address.
  EXPECT_EQ(&face_->GetLineMetrics(32), &m);
  const kiv::LineMetrics& small = face_->GetLineMetrics(16);
  EXPECT_NEAR(small.ascender * 2.0f, m.ascender, 1.0f);
}

TEST_F(FontFaceTest, PixelSizeZeroRequestsOnePixel) {
  ASSERT_TRUE(face_->SetPixelSize(40));
  EXPECT_EQ(face_->GetFtFace()->size->metrics.y_ppem, 40);
  EXPECT_EQ(face_->CurrentPixelSize(), 40u);
  ASSERT_TRUE(face_->SetPixelSize(0));
  // y_scale is the factor from font units to pixels, so equal scales mean equal sizes. The check
  // with size 2 shows that the scale does follow the request.
  const FT_Fixed zeroScale = face_->GetFtFace()->size->metrics.y_scale;
  ASSERT_TRUE(face_->SetPixelSize(1));
  EXPECT_EQ(face_->GetFtFace()->size->metrics.y_scale, zeroScale);
  ASSERT_TRUE(face_->SetPixelSize(2));
  EXPECT_NE(face_->GetFtFace()->size->metrics.y_scale, zeroScale);
}

TEST_F(FontFaceTest, UnloadKeepsMetricsAndAtlas) {
  // Size 24 has to be asked for before Unload: afterwards there is no FreeType face to measure,
  // and only the cached value can answer.
  const float ascender = face_->GetLineMetrics(24).ascender;
  auto atlas = face_->GetGlyphAtlas();
  face_->Unload();
  EXPECT_FALSE(face_->IsLoaded());
  EXPECT_EQ(face_->GetFtFace(), nullptr);
  EXPECT_FLOAT_EQ(face_->GetLineMetrics(24).ascender, ascender);
  EXPECT_EQ(face_->GetGlyphAtlas(), atlas);
  // No new SetStream is needed, so the source outlives Unload.
  EXPECT_TRUE(face_->Load());
}

// Shelf placement on an empty 512 page.
TEST_F(FontFaceTest, PlacementOnShelves) {
  GlyphAtlas atlas;
  atlas.Begin();
  std::vector<std::uint8_t> bitmap(20 * 30, 0xAB);
  AtlasGlyph a;
  // Place is called directly with a made-up bitmap, without rendering. The border adds one texel
  // on each side, so 20 x 30 takes a cell of 22 x 32, with right and bottom exclusive.
  ASSERT_TRUE(atlas.Place(bitmap.data(), 20, 30, 20, a));
  EXPECT_EQ(a.cellLeft, 0);
  EXPECT_EQ(a.cellTop, 0);
  EXPECT_EQ(a.cellRight, 22);
  EXPECT_EQ(a.cellBottom, 32);
  EXPECT_EQ(atlas.CursorX(), 22);
  EXPECT_TRUE(atlas.Dirty());
  // The bitmap lies one texel right and down from the cell corner; the border stays empty.
  const std::uint8_t* staging = atlas.Staging();
  EXPECT_EQ(staging[0], 0);
  EXPECT_EQ(staging[1 * 512 + 1], 0xAB);
  // The bitmap's last texel lands at (20, 30), since its first is at (1, 1); (21, 31) is already
  // border.
  EXPECT_EQ(staging[30 * 512 + 20], 0xAB);
  EXPECT_EQ(staging[31 * 512 + 21], 0);

  // A shorter glyph beside it keeps the row height; a glyph that no longer fits starts a row at
  // y = previous y + row height.
  AtlasGlyph b;
  std::vector<std::uint8_t> wide(480 * 10, 1);
  // The cell is 482 wide and 22 + 482 = 504 still fits in 512. Its height of 12 is below the row's
  // 32, so the row stays at 32.
  ASSERT_TRUE(atlas.Place(wide.data(), 480, 10, 480, b));
  EXPECT_EQ(b.cellLeft, 22);
  EXPECT_EQ(b.cellTop, 0);
  EXPECT_EQ(atlas.RowHeight(), 32);
  AtlasGlyph c;
  // 504 + 22 = 526 exceeds 512, so this cell opens a row at 0 + 32.
  ASSERT_TRUE(atlas.Place(bitmap.data(), 20, 30, 20, c));
  EXPECT_EQ(c.cellLeft, 0);
  EXPECT_EQ(c.cellTop, 32);
  EXPECT_EQ(atlas.CursorX(), 22);
  EXPECT_EQ(atlas.CursorY(), 32);
  // A glyph as wide as the page never fits.
  std::vector<std::uint8_t> huge(510 * 2, 1);
  AtlasGlyph d;
  // 510 + 2 gives exactly 512, and that is already refused: the width check is strict.
  EXPECT_FALSE(atlas.Place(huge.data(), 510, 2, 510, d));
  atlas.End();
}

TEST_F(FontFaceTest, GlyphsRenderOnlyInsideABracketAndUploadOncePerBracket) {
  auto atlas = face_->GetGlyphAtlas();
  const std::uint32_t glyphA = FT_Get_Char_Index(face_->GetFtFace(), 'A');
  // Outside a bracket the result has page -1 and nothing is kept, so the same request inside the
  // bracket below still renders.
  EXPECT_EQ(atlas->GetGlyph(*face_, glyphA, 24, 0).page, -1);
  EXPECT_TRUE(atlas->Pages().empty());

  atlas->Begin();
  // The reference is read after 25 more glyphs have been added, so atlas entries must not move
  // when the atlas grows.
  const AtlasGlyph& a = atlas->GetGlyph(*face_, glyphA, 24, 0);
  EXPECT_EQ(a.page, 0);
  EXPECT_LT(a.xOffset, 2);
  EXPECT_LT(a.yOffset, -10);  // 'A' rises above the baseline
  EXPECT_GT(a.cellRight - a.cellLeft, 10);
  for (char c = 'B'; c <= 'Z'; ++c) atlas->GetGlyph(*face_, FT_Get_Char_Index(face_->GetFtFace(), c), 24, 0);
  EXPECT_EQ(driver_.TotalUploads(), 0);
  atlas->End();
  ASSERT_EQ(atlas->Pages().size(), 1u);
  EXPECT_EQ(driver_.TotalUploads(), 1);
  EXPECT_EQ(driver_.textures[0]->formatText, kiv::String("8"));
  EXPECT_EQ(driver_.textures[0]->GetName(), kiv::String::Format("font_%x", atlas->Id()));
  EXPECT_EQ(driver_.textures[0]->GetSize().width, 512u);
  // The uploaded page holds the coverage of 'A' inside its cell.
  const auto& pixels = driver_.textures[0]->pixelsCopy;
  // Counts the texels of the cell that are more than half covered; rows are 512 bytes apart.
  int covered = 0;
  for (int y = a.cellTop; y < a.cellBottom; ++y)
    for (int x = a.cellLeft; x < a.cellRight; ++x) covered += pixels[static_cast<std::size_t>(y) * 512 + x] > 128;
  EXPECT_GT(covered, 20);

  // A warm atlas renders and uploads nothing more.
  atlas->Begin();
  EXPECT_EQ(&atlas->GetGlyph(*face_, glyphA, 24, 0), &a);
  atlas->End();
  EXPECT_EQ(driver_.TotalUploads(), 1);
  EXPECT_EQ(atlas->GlyphCount(), 26u);
}

TEST_F(FontFaceTest, OutlinedGlyphIsASecondLargerEntry) {
  auto atlas = face_->GetGlyphAtlas();
  const std::uint32_t glyph = FT_Get_Char_Index(face_->GetFtFace(), 'O');
  kiv::GlyphAtlasBracket bracket(*atlas);
  // Both results are copied, and the bracket closes by itself at the end of the scope.
  const AtlasGlyph plain = atlas->GetGlyph(*face_, glyph, 30, 0);
  const AtlasGlyph outlined = atlas->GetGlyph(*face_, glyph, 30, 2);
  EXPECT_EQ(atlas->GlyphCount(), 2u);
  EXPECT_NE(plain.cellLeft, outlined.cellLeft);
  // An outline of 2 widens the glyph on both sides, by about 4 in all, and moves its left edge
  // about 2 further left. The tolerance of 1 allows for rounding.
  EXPECT_NEAR((outlined.cellRight - outlined.cellLeft) - (plain.cellRight - plain.cellLeft), 4, 1);
  EXPECT_NEAR(plain.xOffset - outlined.xOffset, 2, 1);
}

TEST_F(FontFaceTest, PagesOpenWhenFullAndTheAtlasResetsPastTheLimit) {
  // Small pages fill after a few 40-pixel glyphs. The size is set before the atlas is fetched and
  // any page opens.
  GlyphAtlasSettings::Instance().pageSize = 64;
  auto atlas = face_->GetGlyphAtlas();
  FT_Face ft = face_->GetFtFace();
  std::vector<std::uint32_t> glyphs;
  for (std::uint32_t c = 'A'; c <= 'Z'; ++c) glyphs.push_back(FT_Get_Char_Index(ft, c));
  for (std::uint32_t c = 'a'; c <= 'z'; ++c) glyphs.push_back(FT_Get_Char_Index(ft, c));

  atlas->Begin();
  std::size_t placed = 0;
  // Stops as soon as the ninth page opens, one past the limit; the second condition keeps the
  // index within the 52 letters.
  while (atlas->Pages().size() < 9 && placed < glyphs.size()) {
    atlas->GetGlyph(*face_, glyphs[placed++], 40, 0);
  }
  ASSERT_EQ(atlas->Pages().size(), 9u);
  // Every full page was uploaded when the next one opened; the newest one waits for the bracket.
  EXPECT_EQ(driver_.TotalUploads(), 8);
  atlas->End();
  EXPECT_EQ(driver_.TotalUploads(), 9);
  for (const auto& texture : driver_.textures) EXPECT_EQ(texture->uploads, 1);

  // The next first bracket drops everything: nine pages passed the limit of eight.
  atlas->Begin();
  EXPECT_TRUE(atlas->Pages().empty());
  EXPECT_EQ(atlas->GlyphCount(), 0u);
  // glyphs[0] was dropped with its page, so it is rendered anew and page numbering restarts at 0.
  const AtlasGlyph& again = atlas->GetGlyph(*face_, glyphs[0], 40, 0);
  EXPECT_EQ(again.page, 0);
  atlas->End();
  EXPECT_EQ(atlas->Pages().size(), 1u);
}

TEST_F(FontFaceTest, NestedBracketsUploadAtTheOutermostClose) {
  auto atlas = face_->GetGlyphAtlas();
  atlas->Begin();
  atlas->Begin();
  atlas->GetGlyph(*face_, FT_Get_Char_Index(face_->GetFtFace(), 'x'), 18, 0);
  atlas->End();
  EXPECT_EQ(driver_.TotalUploads(), 0);
  atlas->End();
  EXPECT_EQ(driver_.TotalUploads(), 1);
  // The use count stays at 0 instead of going negative, which would upset the pairing of later
  // brackets.
  atlas->End();  // an extra close does nothing
  EXPECT_EQ(atlas->UseCount(), 0);
}

TEST_F(FontFaceTest, GlyphLargerThanAPageGetsAnEmptyCell) {
  GlyphAtlasSettings::Instance().pageSize = 32;
  auto atlas = face_->GetGlyphAtlas();
  kiv::GlyphAtlasBracket bracket(*atlas);
  const AtlasGlyph& big = atlas->GetGlyph(*face_, FT_Get_Char_Index(face_->GetFtFace(), 'W'), 60, 0);
  // The entry gets a real page index, unlike the -1 of a failed request, but its cell has no area.
  EXPECT_GE(big.page, 0);
  EXPECT_EQ(big.cellRight, big.cellLeft);
  EXPECT_EQ(big.cellBottom, big.cellTop);
}

TEST_F(FontFaceTest, NoDriverMeansNoPagesAndNoCrash) {
  kiv::video::Driver* previous = kiv::video::Driver::Instance();
  // The driver stays installed and only texture creation fails. GetGlyph then answers as it does
  // outside a bracket, with page -1, and End has no page to upload.
  driver_.refuseTextures = true;
  auto atlas = face_->GetGlyphAtlas();
  atlas->Begin();
  const AtlasGlyph& g = atlas->GetGlyph(*face_, FT_Get_Char_Index(face_->GetFtFace(), 'q'), 20, 0);
  EXPECT_EQ(g.page, -1);
  atlas->End();
  EXPECT_TRUE(atlas->Pages().empty());
  EXPECT_EQ(kiv::video::Driver::Instance(), previous);
}

}  // namespace
