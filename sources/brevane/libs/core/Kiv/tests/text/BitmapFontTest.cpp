// Bitmap fonts from descriptors, sprite files and TrueType files; glyph packing and the metrics job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "stream/MemoryStream.h"
#include "testkit/Fonts.h"
#include "testkit/LogCapture.h"
#include "text/Font.h"
#include "text/FontLoader.h"
#include "text/GlyphPacker.h"
#include "thread/Job.h"

namespace {

using kiv::Font;
using kiv::FontKind;
using kiv::String;
using testkit::FontDirTest;
using testkit::MemoryTexture;

std::unique_ptr<kiv::MemoryStream> Bytes(const std::string& text) {
  return std::make_unique<kiv::MemoryStream>(text.data(), static_cast<std::uint32_t>(text.size()));
}

// --- descriptor fonts -----------------------------------------------------------------------------

class DescriptorFontTest : public FontDirTest {
 protected:
  void SetUp() override {
    FontDirTest::SetUp();
    File("page0.png", "texture bytes");
    File("page1.png", "texture bytes");
  }
  // Builds a new font for each call, so nothing of an earlier load remains. Load needs its stream
  // set first; without one it fails.
  bool LoadDescriptor(const std::string& xml) {
    font_ = std::make_unique<Font>(FontKind::Descriptor);
    font_->SetStream(Bytes(xml));
    return font_->Load();
  }
  std::unique_ptr<Font> font_;
};

// Other tests edit this text by searching for exact pieces of it and by fixed lengths, so a change
// of spacing or attribute order can break them. The ids are not in ascending order (66, 65, 32),
// and the space leaves out its offsets and page.
const char* kDescriptor = R"(<?xml version="1.0"?>
<font>
  <info face="test" size="24"/>
  <pages><page id="0" file="page0.png"/><page id="1" file="page1.png"/></pages>
  <chars count="3">
    <char id="66" x="10" y="20" width="8" height="12" xoffset="-1" yoffset="3" xadvance="9" page="1"/>
    <char id="65" x="0" y="0" width="9" height="12" xoffset="0" yoffset="2" xadvance="10" page="0"/>
    <char id="32" x="30" y="0" width="0" height="0" xadvance="5"/>
  </chars>
  <kernings count="2">
    <kerning first="65" second="66" amount="-2"/>
    <kerning first="66" second="65" amount="1"/>
  </kernings>
</font>)";

TEST_F(DescriptorFontTest, LoadsGlyphsPagesAndKernings) {
  ASSERT_TRUE(LoadDescriptor(kDescriptor));
  EXPECT_EQ(font_->size, 24);
  EXPECT_EQ(font_->source, nullptr);  // the descriptor stream is gone once parsed
  ASSERT_EQ(font_->pages.size(), 2u);
  EXPECT_EQ(font_->pages[1]->GetName(), String("page1.png"));
  ASSERT_EQ(font_->glyphs.size(), 3u);
  const kiv::FontChar* b = font_->FindChar('B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->x, 10);
  EXPECT_EQ(b->y, 20);
  EXPECT_EQ(b->xoffset, -1);
  EXPECT_EQ(b->page, 1);
  EXPECT_EQ(font_->FindChar(' ')->xadvance, 5);
  EXPECT_EQ(font_->FindChar(' ')->yoffset, 0);  // missing attributes count as 0
  EXPECT_EQ(font_->FindChar('C'), nullptr);
  // Kerning depends on the order of the pair: A before B gives -2, B before A gives 1, and a pair
  // that isn't listed gives 0.
  EXPECT_EQ(font_->GetKerning('A', 'B'), -2);
  EXPECT_EQ(font_->GetKerning('B', 'A'), 1);
  EXPECT_EQ(font_->GetKerning('A', 'A'), 0);
  EXPECT_NE(font_->PageOf(*b), nullptr);
}

struct DescriptorCase {
  const char* name;
  std::string from, to;  // replaced in kDescriptor
  bool loads;
};

class DescriptorCases : public DescriptorFontTest, public ::testing::WithParamInterface<DescriptorCase> {};

TEST_P(DescriptorCases, LoadOrFail) {
  std::string xml = kDescriptor;
  const DescriptorCase& c = GetParam();
  // Without this check a case whose text no longer occurs would load the unchanged descriptor and
  // could pass.
  ASSERT_NE(xml.find(c.from), std::string::npos) << c.name;
  // Every match is replaced, since a name such as "chars" stands in the opening and the closing
  // tag, and changing one alone would only make the XML invalid. The search goes on behind the
  // inserted text, so a replacement that contains the searched text can't loop forever.
  for (std::size_t at = xml.find(c.from); at != std::string::npos; at = xml.find(c.from, at + c.to.size())) {
    xml.replace(at, c.from.size(), c.to);
  }
  EXPECT_EQ(LoadDescriptor(xml), c.loads) << c.name;
}

// Page numbers must be below the number of pages, here 2, so 2 fails and 0 loads. A kerning pair
// that names a missing glyph, such as 67, fails the whole font, whereas having no kernings at all
// is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptorCases,
    ::testing::Values(DescriptorCase{"no kernings", "kernings", "kernx", true},
                      DescriptorCase{"kerning names an absent character", "first=\"66\" second=\"65\"",
                                     "first=\"66\" second=\"67\"", false},
                      DescriptorCase{"page equal to the page count", "page=\"1\"/>", "page=\"2\"/>", false},
                      DescriptorCase{"page below the page count", "page=\"1\"/>", "page=\"0\"/>", true},
                      DescriptorCase{"no info", "<info", "<inf", false},
                      DescriptorCase{"no pages", "pages>", "pagex>", false},
                      DescriptorCase{"page texture missing", "page1.png", "page9.png", false},
                      DescriptorCase{"no chars", "chars", "charx", false},
                      DescriptorCase{"not XML", "</font>", "</fon", false},
                      // More elements than announced: the table holds the announced count.
                      DescriptorCase{"count below the elements", "<chars count=\"3\">", "<chars count=\"2\">", true}));

TEST_F(DescriptorFontTest, TablesHoldTheAnnouncedCounts) {
  std::string xml = kDescriptor;
  // 17 and 20 are the lengths of the searched tags. The first elements in file order win: glyphs
  // 66 and 65 are kept and 32, the space, is dropped.
  xml.replace(xml.find("<chars count=\"3\">"), 17, "<chars count=\"2\">");
  xml.replace(xml.find("<kernings count=\"2\">"), 20, "<kernings count=\"1\">");
  ASSERT_TRUE(LoadDescriptor(xml));
  EXPECT_EQ(font_->glyphs.size(), 2u);
  EXPECT_EQ(font_->FindChar(' '), nullptr);
  EXPECT_EQ(font_->kernings.size(), 1u);
  // No stream and an empty stream fail.
  Font empty(FontKind::Descriptor);
  EXPECT_FALSE(empty.Load());
  empty.SetStream(Bytes(""));
  EXPECT_FALSE(empty.Load());
  EXPECT_EQ(empty.GetKerning('A', 'B'), 0);
}

// --- sprite fonts ---------------------------------------------------------------------------------

struct SpriteModule {
  std::uint8_t kind;
  std::uint16_t x, y, w, h;
};
struct SpriteFrame {
  std::uint16_t module;
  std::int16_t x, y;
};

// Writes the sprite layout byte by byte, low byte first, so 0xDF03 becomes 03 DF and no struct
// padding gets in. With extras, bit 22 of the flags is set, one more 32-bit value follows them and
// each frame gains three 16-bit values. A module takes 9 bytes, or 5 for kind 0xFD, which has no
// width and height; a frame takes 7, or 13 with extras.
std::string SpriteFile(const std::vector<SpriteModule>& modules, const std::vector<SpriteFrame>& frames, bool extras) {
  std::string out;
  auto u8 = [&](std::uint8_t v) { out.push_back(static_cast<char>(v)); };
  auto u16 = [&](std::uint16_t v) { u8(v & 0xFF), u8(v >> 8); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0xDF03);
  u32(extras ? (1u << 22) : 0u);
  if (extras) u32(1);
  u16(static_cast<std::uint16_t>(modules.size()));
  for (const auto& m : modules) {
    u8(m.kind), u16(m.x), u16(m.y);
    if (m.kind != 0xFD) u16(m.w), u16(m.h);
  }
  u16(static_cast<std::uint16_t>(frames.size()));
  for (const auto& f : frames) {
    u16(f.module), u16(static_cast<std::uint16_t>(f.x)), u16(static_cast<std::uint16_t>(f.y)), u8(0);
    if (extras) u16(7), u16(8), u16(9);
  }
  return out;
}

class SpriteFontTest : public FontDirTest {
 protected:
  // Name, code points and stream must all be set before Load: the name leads to the texture, and
  // codepoints[i] becomes the id of frame i. Null means that Load failed.
  std::unique_ptr<Font> Load(const char* name, const std::string& bytes, std::vector<std::uint32_t> codepoints) {
    auto font = std::make_unique<Font>(FontKind::Sprite);
    font->name = name;
    font->codepoints = std::move(codepoints);
    font->SetStream(Bytes(bytes));
    if (!font->Load()) return nullptr;
    return font;
  }
};

// The texture name comes from the font name without its last eight characters: "menu_fnt.bsp"
// loses "_fnt.bsp" and gives "sprite_menu.tga". No frame uses the 0xFD module, but the loader has
// to step over its shorter record correctly to find the frames.
TEST_F(SpriteFontTest, FramesBecomeGlyphsOfTheCodePointList) {
  File("sprite_menu.tga", "texture");
  const std::vector<SpriteModule> modules = {{0, 0, 0, 11, 14}, {0, 11, 0, 7, 12}, {0xFD, 5, 5, 0, 0}};
  const std::vector<SpriteFrame> frames = {{0, 2, -1}, {1, 0, 3}, {1, 1, 0}};
  for (bool extras : {false, true}) {
    auto font = Load("menu_fnt.bsp", SpriteFile(modules, frames, extras), {'A', 'b', ' '});
    ASSERT_NE(font, nullptr) << extras;
    EXPECT_EQ(font->size, 14);
    ASSERT_EQ(font->pages.size(), 1u);
    EXPECT_EQ(font->pages[0]->GetName(), String("sprite_menu.tga"));
    EXPECT_EQ(font->pages[0]->fileBacked, 0);  // the budget leaves it alone
    const kiv::FontChar* a = font->FindChar('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 11);
    EXPECT_EQ(a->xoffset, 2);
    EXPECT_EQ(a->yoffset, -1);
    EXPECT_EQ(a->xadvance, 11 + 2);  // module width + frame 0's x offset
    const kiv::FontChar* b = font->FindChar('b');
    EXPECT_EQ(b->x, 11);
    EXPECT_EQ(b->xadvance, 7 + 2);
    // The space takes module 0's width, whatever module its frame uses.
    EXPECT_EQ(font->FindChar(' ')->xadvance, 11 + 2);
    EXPECT_TRUE(font->kernings.empty());
  }
}

TEST_F(SpriteFontTest, EightCharacterNameUsesTheBareTextureName) {
  // All eight characters are cut off, so nothing remains between "sprite_" and ".tga".
  File("sprite_.tga", "texture");
  auto font = Load("abcdefgh", SpriteFile({{0, 0, 0, 4, 4}}, {{0, 0, 0}}, false), {'x'});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->pages[0]->GetName(), String("sprite_.tga"));
}

TEST_F(SpriteFontTest, DamagedInputFails) {
  File("sprite_menu.tga", "texture");
  const std::string good = SpriteFile({{0, 0, 0, 4, 4}, {0, 4, 0, 4, 4}}, {{0, 0, 0}, {1, 0, 0}}, true);
  EXPECT_NE(Load("menu_fnt.bsp", good, {'a', 'b'}), nullptr);
  // The file is 2 + 4 + 4 + 2 + 2 x 9 + 2 + 2 x 13 = 58 bytes long, and each prefix from 0 to 57
  // bytes must fail. A cut after a whole record fails too, as the counts still announce more.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    EXPECT_EQ(Load("menu_fnt.bsp", good.substr(0, cut), {'a', 'b'}), nullptr) << cut;
  }
  EXPECT_EQ(Load("menu_fnt.bsp", good, {'a'}), nullptr);       // a frame without a code point
  EXPECT_EQ(Load("short", good, {'a', 'b'}), nullptr);         // a name shorter than eight characters
  EXPECT_EQ(Load("othr_fnt.bsp", good, {'a', 'b'}), nullptr);  // no texture "sprite_othr.tga"
  EXPECT_EQ(Load("menu_fnt.bsp", SpriteFile({{0, 0, 0, 4, 4}}, {{0, 0, 0}, {3, 0, 0}}, false), {'a', 'b'}), nullptr);
}

// --- TrueType fonts and packing -------------------------------------------------------------------

class TrueTypeFontTest : public FontDirTest {
 protected:
  // The base may skip the test, and then no workers or loader are made. The metrics cache outlives
  // a single test, so it is cleared here; otherwise the expected log counts would depend on which
  // test ran before. The job manager must exist before a font starts its metrics job.
  void SetUp() override {
    FontDirTest::SetUp();
    if (IsSkipped()) return;
    kiv::FreetypeBitmap::ClearMetricsCache();
    jobs_ = std::make_unique<kiv::thread::JobManager>();
    jobs_->CreateWorkers();
    loader_ = std::make_unique<kiv::FontLoader>();
  }
  // Runs after a skipped SetUp as well, where both pointers are null and reset does nothing. The
  // loader goes first, while the job system that its fonts may still need exists.
  void TearDown() override {
    loader_.reset();
    jobs_.reset();
    FontDirTest::TearDown();
  }
  std::shared_ptr<Font> TrueType(std::uint32_t pixelSize, std::uint32_t pageSize = 512, std::uint32_t limit = 4) {
    return loader_->GetTrueTypeFont("dejavusans.ttf", pixelSize, pageSize, limit);
  }
  static std::vector<std::uint32_t> Text(const char* s) { return std::vector<std::uint32_t>(s, s + std::strlen(s)); }

  std::unique_ptr<kiv::thread::JobManager> jobs_;
  std::unique_ptr<kiv::FontLoader> loader_;
};

TEST_F(TrueTypeFontTest, MetricsJobRunsOnTheJobSystemAndIsCachedPerFile) {
  testkit::LogCapture log;
  auto font = TrueType(24);
  ASSERT_NE(font, nullptr);
  const std::uint32_t boxHeight = font->lineHeight;
  EXPECT_GT(boxHeight, 24u);
  // lineHeight holds a provisional box height at first; GetPackInfo supplies the measured one
  // after the job, and the pending flag is clear from then on.
  EXPECT_TRUE(font->MetricsPending());
  jobs_->WaitChannel(kiv::thread::kChannelBackground);
  const kiv::FontPackInfo info = font->GetPackInfo();
  EXPECT_FALSE(font->MetricsPending());
  EXPECT_GT(info.lineHeight, 10u);
  EXPECT_EQ(info.pixelSize, 24u);
  EXPECT_EQ(info.fileName, String("dejavusans.ttf"));
  EXPECT_EQ(log.Count("for font 'dejavusans.ttf'"), 1u);

  // Another size of the same file takes the cached extent: nothing is logged.
  auto bigger = TrueType(48);
  ASSERT_NE(bigger, nullptr);
  jobs_->WaitChannel(kiv::thread::kChannelBackground);
  const std::uint32_t bigHeight = bigger->GetPackInfo().lineHeight;
  EXPECT_EQ(log.Count("for font 'dejavusans.ttf'"), 1u);
  // Doubling the pixel size scales the cached extent by 48 / 24 = 2; the tolerance of 2 pixels
  // leaves room for rounding.
  EXPECT_NEAR(static_cast<double>(bigHeight), 2.0 * info.lineHeight, 2.0);
}

TEST_F(TrueTypeFontTest, PackingInstallsPagesAsInMemoryTextures) {
  auto font = TrueType(20, 256, 2);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->glyphs.empty());
  const auto ab = Text("AB");
  font->PackGlyphs(ab.data(), 2);
  ASSERT_EQ(font->glyphs.size(), 2u);
  const auto c = Text("C");
  // Packing adds to what the font holds: C joins A and B, and all three still share one page.
  font->PackGlyphs(c.data(), 1);
  ASSERT_EQ(font->glyphs.size(), 3u);
  EXPECT_NE(font->FindChar('A'), nullptr);
  EXPECT_NE(font->FindChar('C'), nullptr);
  EXPECT_EQ(font->size, 20);
  ASSERT_EQ(font->pages.size(), 1u);
  // The font's id in hexadecimal keeps page names apart between fonts of one file and size.
  const String name = String::Format("dejavusans.ttf_20_%x/page00.ram", font->Id());
  EXPECT_EQ(font->pages[0]->GetName(), name);
  EXPECT_TRUE(kiv::video::TextureLoader::Instance().IsRegistered(name));
  EXPECT_EQ(font->pages[0]->fileBacked, 0);
  EXPECT_NE(font->PageOf(*font->FindChar('C')), nullptr);

  // The page stream: a PVR version 2 header for 8-bit alpha, then the coverage.
  auto* texture = static_cast<MemoryTexture*>(font->pages[0].get());
  ASSERT_EQ(texture->sourceBytes.size(), 52u + 256u * 256u);
  std::uint32_t header[13];
  std::memcpy(header, texture->sourceBytes.data(), sizeof header);
  const std::uint32_t expected[13] = {52, 256, 256, 0, 27, 256 * 256, 8, 0, 0, 0, 0, 0x21525650u, 1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(header[i], expected[i]) << i;
  const std::vector<std::uint8_t> coverage(texture->sourceBytes.begin() + 52, texture->sourceBytes.end());
  const kiv::FontChar* a = font->FindChar('A');
  // Goes through the glyph's rectangle at y * 256 + x and counts pixels above half coverage, which
  // shows that something was drawn where the glyph table says it is.
  int covered = 0;
  for (int y = a->y; y < a->y + a->height; ++y)
    for (int x = a->x; x < a->x + a->width; ++x) covered += coverage[static_cast<std::size_t>(y) * 256 + x] > 128;
  EXPECT_GT(covered, 10);

  // A second font of the same file and size gets other page names.
  auto other = TrueType(20, 256, 3);
  other->PackGlyphs(ab.data(), 2);
  ASSERT_EQ(other->pages.size(), 1u);
  EXPECT_NE(other->pages[0]->GetName(), font->pages[0]->GetName());
  // Re-packing releases the old page texture: neither the font nor the registry holds it.
  std::weak_ptr<kiv::video::Texture> oldPage = font->pages[0];
  // A and B are already held, so the glyph count stays 3, but the page is built anew. It takes the
  // same name, hence the old texture must leave the registry for the new one.
  font->PackGlyphs(ab.data(), 2);
  EXPECT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(oldPage.use_count(), 1);  // only the test driver's list of created textures
  EXPECT_NE(font->pages[0], oldPage.lock());
  EXPECT_TRUE(kiv::video::TextureLoader::Instance().IsRegistered(name));
}

TEST_F(TrueTypeFontTest, PackerKernsOnlyNeighboursAndSharesTheQuestionMark) {
  const std::string& bytes = testkit::DejaVuSansBytes();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  kiv::PackRequest request;
  // Order and duplicates don't matter: C, A, B, A becomes A, B, C. Kerning is asked for neighbours
  // in that sorted list, AB and BC, and not for every pair such as AC.
  request.codepoints = {'C', 'A', 'B', 'A'};
  request.fileName = "dejavusans.ttf";
  request.pixelSize = 24;
  request.pageLimit = 1;
  request.pageWidth = request.pageHeight = 128;
  kiv::GlyphPacker packer;
  ASSERT_TRUE(packer.Build(request, data, static_cast<std::uint32_t>(bytes.size())));
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> queries = {{'A', 'B'}, {'B', 'C'}};
  EXPECT_EQ(packer.kerningQueries, queries);
  ASSERT_EQ(packer.result.glyphs.size(), 3u);
  EXPECT_EQ(packer.result.glyphs[0].id, static_cast<std::uint32_t>('A'));  // ascending by id

  // Two code points the face lacks become one '?' bitmap.
  kiv::GlyphPacker missing;
  request.codepoints = {'?', 0x4E00, 0x4E01, 'x'};
  ASSERT_TRUE(missing.Build(request, data, static_cast<std::uint32_t>(bytes.size())));
  const auto& g = missing.result.glyphs;
  ASSERT_EQ(g.size(), 4u);
  const kiv::FontChar& q = g[0];  // '?'
  const kiv::FontChar& u1 = g[2];
  const kiv::FontChar& u2 = g[3];
  EXPECT_EQ(u1.id, 0x4E00u);
  EXPECT_EQ(u1.width, q.width);
  EXPECT_EQ(u1.height, q.height);
  EXPECT_EQ(u1.x, u2.x);
  EXPECT_EQ(u1.y, u2.y);
  EXPECT_EQ(u1.page, u2.page);
  // The real '?' is placed on its own: the shared bitmap is the first missing one's.
  EXPECT_TRUE(q.x != u1.x || q.y != u1.y);

  // A face that does not open, or pages that run out, fail.
  kiv::GlyphPacker broken;
  EXPECT_FALSE(broken.Build(request, data, 100));
  kiv::GlyphPacker overflow;
  request.codepoints.clear();
  // These 58 code points at 24 pixels don't fit on two pages of 64 x 64.
  for (std::uint32_t c = 'A'; c <= 'z'; ++c) request.codepoints.push_back(c);
  request.pageWidth = request.pageHeight = 64;
  request.pageLimit = 2;
  EXPECT_FALSE(overflow.Build(request, data, static_cast<std::uint32_t>(bytes.size())));
}

TEST_F(TrueTypeFontTest, ShelvesFillLeftToRightAndTallerGlyphsDropByTheDifference) {
  const std::string& bytes = testkit::DejaVuSansBytes();
  kiv::PackRequest request;
  for (std::uint32_t c = 0x21; c < 0x7F; ++c) request.codepoints.push_back(c);
  request.fileName = "dejavusans.ttf";
  request.pixelSize = 18;
  request.pageLimit = 4;
  request.pageWidth = request.pageHeight = 128;
  kiv::GlyphPacker packer;
  ASSERT_TRUE(packer.Build(request, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::uint32_t>(bytes.size())));
  auto order = packer.result.glyphs;  // placement order: by height, then by code point
  // Placement order is not returned, so it is rebuilt: the glyphs come ascending by code point,
  // and the stable sort keeps that order among equal heights.
  std::stable_sort(order.begin(), order.end(),
                   [](const kiv::FontChar& a, const kiv::FontChar& b) { return a.height < b.height; });
  int sameRow = 0;
  for (std::size_t i = 1; i < order.size(); ++i) {
    const auto& p = order[i - 1];
    const auto& g = order[i];
    EXPECT_LE(g.x + g.width, 128);
    EXPECT_LE(g.y + g.height, 128);
    // A glyph at x 0 opens a new shelf and has no neighbour on its left, so neither rule below
    // applies to it.
    if (g.page != p.page || g.x == 0) continue;
    ++sameRow;
    EXPECT_EQ(g.x, p.x + p.width + 1);
    // One free column separates neighbours. If the glyph before is 10 high at y 20, one of height
    // 12 starts at y 22.
    EXPECT_EQ(g.y - p.y, g.height - p.height) << g.id;
  }
  EXPECT_GT(sameRow, 20);
  EXPECT_GT(packer.result.pages.size(), 1u);
}

TEST_F(TrueTypeFontTest, WorstCaseWarnsOrPacksOnlyTheNewGlyphs) {
  testkit::LogCapture log;
  auto font = TrueType(32, 512, 1);  // worst case (512 / 32)^2 x 1 = 256
  ASSERT_NE(font, nullptr);
  jobs_->WaitChannel(kiv::thread::kChannelBackground);
  std::vector<std::uint32_t> many;
  for (std::uint32_t c = 0x100; c < 0x100 + 300; ++c) many.push_back(c);
  font->PackGlyphs(many.data(), static_cast<std::uint32_t>(many.size()));
  EXPECT_TRUE(log.Contains("Font dejavusans.ttf: Worst case scenario detected (Required (300) > : Total (256))"));

  // 200 glyphs held and 100 new ones asked for: only the 100 are packed.
  font->glyphs.clear();
  for (std::uint32_t c = 0x400; c < 0x400 + 200; ++c) {
    kiv::FontChar g;
    g.id = c;
    font->glyphs.push_back(g);
  }
  std::vector<std::uint32_t> hundred;
  // 0x21 to 0x7E gives 94 and 0xC0 to 0xC5 gives 6, 100 in all, with none in common with the held
  // ones from 0x400.
  for (std::uint32_t c = 0x21; c < 0x21 + 94; ++c) hundred.push_back(c);
  for (std::uint32_t c = 0xC0; c < 0xC6; ++c) hundred.push_back(c);
  font->PackGlyphs(hundred.data(), static_cast<std::uint32_t>(hundred.size()));
  EXPECT_EQ(font->glyphs.size(), 100u);
  EXPECT_EQ(font->FindChar(0x400), nullptr);
  EXPECT_NE(font->FindChar('A'), nullptr);
}

TEST_F(TrueTypeFontTest, UnloadWaitsForTheMetricsJob) {
  auto font = TrueType(30);
  ASSERT_NE(font, nullptr);
  // Nothing waits for the job before this call, so it may still be queued or running. Unload must
  // not release the face data while a worker could read it.
  font->Unload();  // cancels or waits; the face data is unmapped afterwards
  EXPECT_FALSE(jobs_->IsChannelBusy(4));
  EXPECT_FALSE(font->source->IsOpen());
}

}  // namespace
