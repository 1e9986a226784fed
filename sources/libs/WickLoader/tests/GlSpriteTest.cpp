// Sprite banks with real textures on llvmpipe: PNGs written at test time and loaded by name at a
// level, with "__alpha" masks; releasing banks leaves textures that others hold; and a nine-patch
// drawn at three times its size keeps its borders' pixel width on screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/StreamManager.h"
#include "testkit/GuiFixture.h"
#include "testkit/LogCapture.h"
#include "testkit/PngWriter.h"
#include "testkit/PvrWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

using wick_test::PathOf;
using wick_test::StreamOf;

// Each test gets its own temporary folder, mounted as a stream source; its helpers write files
// there and build sprite files in memory that refer to them by name.
class GlSprites : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    // The base set-up may skip or fail without leaving this function, so the check stops the mount
    // from running after that.
    if (IsSkipped() || HasFatalFailure()) return;
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
  }
  // The refresh after each write lets the stream manager see a file added after the folder was
  // mounted. Without it a texture written in the middle of a test might not be found by name.
  void File(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    kiv::StreamManager::Instance().RefreshAll();
  }
  // A plain grey picture: the tests that use it look at names, sizes and load state, not at its
  // pixels.
  void Png(const std::string& name, int w, int h) { File(name, testkit::SolidPng(w, h, 0xFF808080u)); }
  // A sprite file of banks, each with a Source and one movie "m" of one module.
  std::string Banks(const std::vector<std::pair<std::string, std::string>>& banks) {
    std::vector<std::string> entries;
    // Each entry pairs a bank name with its Source. The module and movie are the same in every
    // bank, so a bank called "b" is reached as "Sprites/b/m" whatever its texture is.
    for (const auto& [name, source] : banks) {
      testkit::WickNode module("Module", "a");
      module.properties.Numbers("Size", {4, 4});
      testkit::WickMovie movie("m");
      movie.layers.push_back(testkit::WickLayer::Showing("a"));
      testkit::WickNode bank("SpriteBank", name);
      bank.properties.Text("Source", source);
      bank.children = {module.Bytes(), movie.Bytes()};
      entries.push_back(bank.Bytes());
    }
    return testkit::WickFile(entries, "sprites");
  }
  static kiv::video::TextureLoader& Textures() { return kiv::video::TextureLoader::Instance(); }

  testkit::TempDir dir_;
};

// The name is tried from the requested level downwards, and the size found is scaled back to level
// 0. With mip 2 and "c1.png", "c1_2x.png" is absent and "c1_1x.png" is 8 x 4, so the bank reports
// 8 * 2 = 16 by 4 * 2 = 8. "c3_2x.png" is 4 x 2, and four times that is again 16 x 8.
TEST_F(GlSprites, BankTexturesResolveByNameLevelAndAlpha) {
  struct Case {
    const char* what;
    // File name, then width and height in pixels as stored, before any scaling for the level.
    std::vector<std::pair<std::string, std::pair<int, int>>> pngs;
    std::string source;
    std::uint32_t mip;
    bool separateAlpha;
    const char* loaded;  // the registered name of the bank's texture; null: none
    std::uint32_t width, height;
    bool alpha;
  };
  // Every case uses its own file names, c0 to c7, because the folder and the texture loader are
  // shared by the whole loop: a file left by an earlier case must not satisfy a later one.
  const Case cases[] = {
      {"the file name after the last separator",
       {{"c0.png", {16, 8}}},
       "textures\\ui/c0.png",
       0,
       false,
       "c0.png",
       16,
       8,
       false},
      {"the first level found, in level-0 pixels",
       {{"c1_1x.png", {8, 4}}, {"c1.png", {16, 8}}},
       "c1.png",
       2,
       false,
       "c1_1x.png",
       16,
       8,
       false},
      {"level 0 when no reduced level exists", {{"c2.png", {16, 8}}}, "c2.png", 2, false, "c2.png", 16, 8, false},
      {"the requested level itself", {{"c3_2x.png", {4, 2}}}, "c3.png", 2, false, "c3_2x.png", 16, 8, false},
      {"nothing at any level", {}, "a\\b\\c4.png", 1, false, nullptr, 1, 1, false},
      {"a mask beside it", {{"c5.png", {4, 4}}, {"c5.png__alpha", {4, 4}}}, "c5.png", 0, true, "c5.png", 4, 4, true},
      {"no mask while the driver keeps alpha in place",
       {{"c6.png", {4, 4}}, {"c6.png__alpha", {4, 4}}},
       "c6.png",
       0,
       false,
       "c6.png",
       4,
       4,
       false},
      {"the mask of the level found",
       {{"c7_1x.png", {4, 4}}, {"c7_1x.png__alpha", {4, 4}}},
       "c7.png",
       1,
       true,
       "c7_1x.png",
       8,
       8,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, size] : c.pngs) Png(name, size.first, size.second);
    // The driver switch and the mip level must be set before the sprite is asked for, since both
    // decide which files are loaded.
    driver_->SetSeparateAlphaTextures(c.separateAlpha);
    testkit::LogCapture log;
    Gui().loader.mipLevel = c.mip;
    // The bank is called "b" in every case, so the file loaded last has to win over the bank of
    // the case before. The sizes expected below would otherwise be those of the earlier texture.
    Gui().loader.LoadSprites(StreamOf(Banks({{"b", c.source}})));
    const SpriteDesc d = Gui().loader.GetSprite(PathOf("Sprites/b/m"));
    ASSERT_TRUE(d.bank);
    EXPECT_EQ(d.bank->textureWidth, c.width);
    EXPECT_EQ(d.bank->textureHeight, c.height);
    // A mask is expected only where the file exists and the driver wants separate alpha: c5 and c6
    // have the same files and differ in the switch alone.
    EXPECT_EQ(d.bank->alphaTexture != nullptr, c.alpha);
    if (c.loaded) {
      const auto entry = Textures().FindEntry(kiv::String(c.loaded));
      ASSERT_TRUE(entry);
      EXPECT_EQ(d.bank->texture, entry->texture);
      // The inverse comes from the level-0 width, not from the width of the loaded file: for
      // "c3_2x.png" it is 1 / 16, although the file is 4 pixels wide.
      EXPECT_FLOAT_EQ(d.bank->inverseWidth, 1.0f / static_cast<float>(c.width));
      EXPECT_FALSE(log.Contains("Can't load sprite texture"));
    } else {
      // A missing texture still gives a usable bank: its size is 1 x 1 and its inverse width 0.
      // The log line names the file without its folders and the level asked for, not the last one
      // tried.
      EXPECT_FALSE(d.bank->texture);
      EXPECT_EQ(d.bank->inverseWidth, 0.0f);
      EXPECT_EQ(log.Count("Can't load sprite texture 'c4.png' at mip 1"), 1u);
      Gui().loader.GetSprite(PathOf("Sprites/b/m"));  // answered from memory: no second line
      EXPECT_EQ(log.Count("Can't load sprite texture"), 1u);
    }
  }
}

// A Source ending in .sbsar, in any mix of case, is not opened itself. Here "textures/hud.SBSAR"
// is registered as "hud.sbsbin#0" and its pixels come from "hud_0.pvr".
TEST_F(GlSprites, SubstanceSourcesLoadTheirBakedOutput) {
  testkit::Pvr3Spec spec;
  spec.width = 8;
  spec.height = 4;
  // One level of 8 * 4 pixels at four bytes each, 128 bytes. The fill value does not matter, as no
  // pixel is read back.
  const testkit::Bytes pvr = testkit::WritePvr3(spec, {testkit::Bytes(8 * 4 * 4, 0x7F)});
  File("hud_0.pvr", std::string(pvr.begin(), pvr.end()));
  Gui().loader.LoadSprites(StreamOf(Banks({{"b", "textures/hud.SBSAR"}})));
  const SpriteDesc d = Gui().loader.GetSprite(PathOf("Sprites/b/m"));
  ASSERT_TRUE(d.bank && d.bank->texture);
  EXPECT_EQ(d.bank->texture, Textures().FindEntry(kiv::String("hud.sbsbin#0"))->texture);
  EXPECT_EQ(d.bank->textureWidth, 8u);
}

TEST_F(GlSprites, ReleaseUnloadsOnlyTexturesNobodyElseHolds) {
  Png("shared.png", 4, 4);
  Png("own.png", 4, 4);
  Png("kept.png", 4, 4);
  GUILoader& loader = Gui().loader;
  loader.LoadSprites(
      StreamOf(Banks({{"one", "shared.png"}, {"two", "shared.png"}, {"own", "own.png"}, {"kept", "kept.png"}})));
  // This descriptor keeps its bank in use through the first release. The descriptors returned in
  // the loop below are temporaries and hold nothing once the check is done.
  SpriteDesc one = loader.GetSprite(PathOf("Sprites/one/m"));
  for (const char* path : {"Sprites/two/m", "Sprites/own/m", "Sprites/kept/m"})
    ASSERT_TRUE(loader.GetSprite(PathOf(path)).bank);
  const std::shared_ptr<kiv::video::Texture> kept = Textures().GetTexture(kiv::String("kept.png"));
  // Raw pointers, so that the test does not itself become a holder and keep the image data loaded.
  // Only "kept" is a shared pointer, standing for an owner outside the GUI. Reading "loaded" later
  // relies on the texture object outliving its image data.
  kiv::video::Texture* shared = one.bank->texture.get();
  kiv::video::Texture* own = Textures().FindEntry(kiv::String("own.png"))->texture.get();
  ASSERT_TRUE(shared && own && kept);
  ASSERT_EQ(loader.LoadedBanks().size(), 4u);

  // Three of the four banks go. Whether their textures unload is decided texture by texture, by
  // who else still holds each one.
  loader.ReleaseUnusedModules();
  ASSERT_EQ(loader.LoadedBanks().size(), 1u);  // "one" is still shown
  EXPECT_EQ(shared->loaded, 1);                // "two" shared it with "one"
  EXPECT_EQ(own->loaded, 0);                   // nobody else: its image data is gone
  EXPECT_EQ(kept->loaded, 1);                  // held outside the GUI

  // A dropped bank is read again, and its texture loads again.
  const SpriteDesc again = loader.GetSprite(PathOf("Sprites/own/m"));
  ASSERT_TRUE(again.bank && again.bank->texture);
  EXPECT_EQ(again.bank->texture->loaded, 1);

  // Emptying the descriptor drops the last user of bank "one", and with it the last bank on
  // "shared.png". "again" still holds its own bank, so this release concerns the shared texture
  // alone.
  one = SpriteDesc();
  loader.ReleaseUnusedModules();
  EXPECT_EQ(shared->loaded, 0);
}

// The widget covers pixels 8 to 55 across and 4 to 27 down. Two-pixel borders leave 10 to 53 and 6
// to 25 for the stretched centre; its outermost pixels may blend with the border, so pure green is
// asked for only from 11 to 52 (42 pixels) and from 7 to 24 (18 pixels).
TEST_F(GlSprites, ANinePatchDrawnThreeTimesItsSizeKeepsItsBorders) {
  // 16 x 8 texels: a red border two texels wide around green.
  std::vector<std::uint8_t> rgba(16 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool border = x < 2 || x >= 14 || y < 2 || y >= 6;
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * 16 + x) * 4)];
      p[0] = border ? 255 : 0;
      p[1] = border ? 0 : 255;
      p[2] = 0;
      p[3] = 255;
    }
  }
  File("nine.png", testkit::EncodePng(16, 8, rgba));
  testkit::WickNode module("Module", "nine");
  // The four insets match the two-texel border painted above. With other values part of the border
  // would be stretched with the centre, or green would be kept at a fixed width.
  module.properties.Numbers("Size", {16, 8}).Enum("NinePatchMode", 1, "Classic").Numbers("NinePatchDef", {2, 2, 2, 2});
  testkit::WickMovie movie("mov_nine");
  movie.layers.push_back(testkit::WickLayer::Showing("nine"));
  testkit::WickNode bank("SpriteBank", "ui");
  bank.properties.Text("Source", "nine.png");
  bank.children = {module.Bytes(), movie.Bytes()};
  Gui().loader.LoadSprites(StreamOf(testkit::WickFile({bank.Bytes()})));

  // One unit is one pixel here, so the widget's position and size can be read directly as pixel
  // coordinates in the checks.
  Gui().pixelScale = 1;
  auto content = std::make_shared<WidgetContainer>();
  auto widget = std::make_shared<MovieWidget>();
  widget->SetMovie(Gui().loader.GetSprite(PathOf("Sprites/ui/mov_nine")));
  ASSERT_TRUE(widget->GetMovie().bank);
  widget->keepAspectRatio = 0;
  widget->SetPosition({8, 4});
  widget->SetSize({48, 24});
  content->AddChild(widget);
  Layers().SetLayerContent(0, content);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  DrawFrame();

  // Red is in the lowest byte of a pixel and green in the next. The thresholds leave a gap, so a
  // blended pixel counts as neither colour.
  const auto kind = [this](int x, int y) {
    const std::uint32_t p = At(x, y);
    const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF);
    if (r > 200 && g < 60) return 'r';
    if (g > 200 && r < 60) return 'g';
    if (r < 30 && g < 30) return '.';
    return '~';  // a blend where the stretched centre meets the border
  };
  std::string row, column;
  // One row and one column through the middle of the widget, clear of the corners, so each crosses
  // two borders and the centre.
  for (int x = 0; x < static_cast<int>(kWidth); ++x) row += kind(x, 16);
  for (int y = 0; y < static_cast<int>(kHeight); ++y) column += kind(32, y);
  // Two red pixels at each edge, as in the texture: stretched three times they would be six.
  const std::string rowRed = row.substr(8, 2) + row.substr(54, 2);
  EXPECT_EQ(rowRed, "rrrr") << row;
  EXPECT_EQ(row.substr(0, 8), std::string(8, '.')) << row;
  EXPECT_EQ(row.substr(56), std::string(8, '.')) << row;
  EXPECT_EQ(row.substr(11, 42), std::string(42, 'g')) << row;
  // These are the pixels just inside the borders. They may be a blend, but pure red here would
  // mean that a border had grown to three pixels.
  EXPECT_NE(row[10], 'r');
  EXPECT_NE(row[53], 'r');
  EXPECT_EQ(column.substr(4, 2) + column.substr(26, 2), "rrrr") << column;
  EXPECT_EQ(column.substr(7, 18), std::string(18, 'g')) << column;
  EXPECT_EQ(column.substr(0, 4), "....") << column;
  EXPECT_EQ(column.substr(28), "....") << column;
}

}  // namespace
