// The GUI end to end on llvmpipe: a "gui" folder written at test time (the widget file with a text
// style, the sprite file with red and green banks, a screen file) is loaded in the game's order
// through the stream registry; the screen, found by path and shown on a layer, puts its button
// where the column's box layout says; a Down and an Up at the button's centre in one frame click it
// once; the frame written to PNG and decoded back shows the button's background, the title's
// glyphs and the clear colour, and a frame drawn while a touch holds the button shows its pressed
// background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/StreamManager.h"
#include "testkit/Fonts.h"
#include "testkit/GuiFixture.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "testkit/PngReader.h"
#include "text/FontLoader.h"

namespace {

using testkit::WickFile;
using testkit::WickNode;
using wick_test::PathOf;

std::string Bank(const char* name, const char* source) {
  WickNode module("Module", "a");
  module.properties.Numbers("Size", {4, 4});
  testkit::WickMovie movie("m");
  movie.layers.push_back(testkit::WickLayer::Showing("a"));
  WickNode bank("SpriteBank", name);
  bank.properties.Text("Source", source);
  bank.children = {module.Bytes(), movie.Bytes()};
  return bank.Bytes();
}

class GlGuiFiles : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testkit::MountedFonts::Installed()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    testkit::MountedFonts::WriteTo(gui_);
    fonts_ = std::make_unique<kiv::FontLoader>();
    fonts_->exporter = nullptr;
    gui_.Write("red.png", testkit::SolidPng(4, 4, 0xFFFF0000u));
    gui_.Write("green.png", testkit::SolidPng(4, 4, 0xFF00FF00u));
    // The widget file: a text style.
    WickNode style("TextStyle", "title_style");
    style.properties.Text("FontName", testkit::MountedFonts::kSansMono)
        .Numbers("FontHeight", {0, 100})
        .Colour("PrimaryColor", 1, 1, 1, 1);
    gui_.Write("widgets.bwick", WickFile({style.Bytes()}, "widgets"));
    gui_.Write("sprites.bwick", WickFile({Bank("red", "red.png"), Bank("green", "green.png")}, "sprites"));
    gui_.Write("loading.bwick", WickFile({WickNode("Label", "progress").Bytes()}, "loading"));
    // The screen, at 4 pixels a unit the whole 64 x 32 surface: a column of a title 2.5 units
    // (10 pixels) high over a button that takes the rest.
    WickNode title("Label", "title");
    title.properties.Numbers("MinSize", {0, 2.5})
        .Numbers("StretchFactor", {0})
        .Path("TextStyle", "widgets/title_style")
        .Text("TestString", "HH");
    WickNode button("Button", "ok");
    button.properties.Numbers("StretchFactor", {1})
        .Path("DefaultBackground", "Sprites/red/m")
        .Path("PressedBackground", "Sprites/green/m");
    WickNode column("VerticalContainer", "main");
    column.properties.Numbers("Size", {16, 8});
    column.children = {title.Bytes(), button.Bytes()};
    gui_.Write("menu.bwick", WickFile({column.Bytes()}, "menu"));
    kiv::StreamManager::Instance().Mount(kiv::String(gui_.Str().c_str()), "*");
    kiv::StreamManager::Instance().RefreshAll();
  }
  void TearDown() override {
    fonts_.reset();
    GlGuiFixture::TearDown();
  }
  static std::shared_ptr<kiv::IStream> Open(const char* name) {
    return std::shared_ptr<kiv::IStream>(kiv::StreamManager::Instance().CreateStream(kiv::String(name)));
  }
  // The surface written to PNG and decoded back: RGBA rows from the top.
  std::vector<std::uint8_t> FrameThroughPng() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const std::uint32_t p = At(x, y);
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p >> 16), 255});
      }
    }
    const std::string png = testkit::EncodePng(static_cast<int>(kWidth), static_cast<int>(kHeight), rgba);
    const testkit::RgbaPicture decoded = testkit::DecodePng(png.data(), png.size());
    if (decoded.width != static_cast<int>(kWidth) || decoded.height != static_cast<int>(kHeight)) return {};
    return decoded.rgba;
  }
  static char Kind(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * static_cast<int>(kWidth) + x) * 4)];
    if (p[0] > 200 && p[1] < 60 && p[2] < 60) return 'r';
    if (p[1] > 200 && p[0] < 60 && p[2] < 60) return 'g';
    if (p[0] < 30 && p[1] < 30 && p[2] < 30) return '.';
    return '~';
  }

  testkit::TempDir gui_;
  std::unique_ptr<kiv::FontLoader> fonts_;
};

TEST_F(GlGuiFiles, AScreenFromWrittenFilesLaysOutClicksAndDraws) {
  GUILoader& loader = Gui().loader;
  // The game's order: widgets, sprites, loading, then every other file under its base name.
  loader.LoadWidgets(Open("widgets.bwick"));
  loader.LoadSprites(Open("sprites.bwick"));
  loader.LoadFile(PathOf("loading"), Open("loading.bwick"));
  loader.LoadFile(PathOf("menu"), Open("menu.bwick"));
  ASSERT_EQ(loader.RootWidgets().size(), 1u);
  const auto screen = std::static_pointer_cast<WidgetContainer>(loader.FindWidget(PathOf("Menu/Main")));
  ASSERT_TRUE(screen);
  Layers().SetLayerContent(0, screen);
  Layers().ShowLayer(0, true, false);
  Gui().Update(0);
  const auto button = std::static_pointer_cast<ButtonWidget>(screen->FindChild(kiv::String("ok")));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetGlobalPosition(), Vec2(0, 2.5f));
  EXPECT_EQ(button->GetSize(), Vec2(16, 5.5f));
  int clicks = 0;
  button->OnClicked->Connect([&](std::shared_ptr<ButtonWidget>) { ++clicks; });
  const Vec2 centre{8, 5.25f};
  DrawFrame();  // the game draws before the first touches come
  Gui().HandlePointerEvent(testkit::Touch(1, PointerPhase::Down, centre));
  Gui().HandlePointerEvent(testkit::Touch(1, PointerPhase::Up, centre));
  Gui().Update(16);
  EXPECT_EQ(clicks, 1);

  DrawFrame();
  const std::vector<std::uint8_t> frame = FrameThroughPng();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(Kind(frame, 4, 20), 'r');  // the button's background
  EXPECT_EQ(Kind(frame, 60, 30), 'r');
  int glyphs = 0, clear = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const char k = Kind(frame, x, y);
      glyphs += k != '.' ? 1 : 0;
      clear += k == '.' ? 1 : 0;
    }
  }
  EXPECT_GT(glyphs, 10);  // the title's glyphs
  EXPECT_GT(clear, 300);  // the clear colour around them

  // Held: the pressed background.
  Gui().HandlePointerEvent(testkit::Touch(2, PointerPhase::Down, centre));
  Gui().Update(16);
  DrawFrame();
  const std::vector<std::uint8_t> held = FrameThroughPng();
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(Kind(held, 4, 20), 'g');
  Gui().HandlePointerEvent(testkit::Touch(2, PointerPhase::Up, centre));
}

}  // namespace
