// A button with a text on llvmpipe: its glyphs cover pixels inside its rectangle and none outside,
// and its Pressed background shows while a touch holds it, and only then.
#include <gtest/gtest.h>

#include <memory>

#include "SpriteKit.h"
#include "TextKit.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/StreamManager.h"
#include "testkit/Fonts.h"
#include "testkit/GuiFixture.h"
#include "testkit/TempDir.h"
#include "text/FontLoader.h"
#include "video/texture/TextureLoader.h"

namespace {

// Drives one text button through the GUI manager and judges it by pixels read back from the GL
// surface. The fixture writes the fonts to a temporary directory, mounts it and keeps a font
// loader for the length of the test. The test then sends a touch, updates, draws, and sorts the
// pixels by place and colour with Count.
class GlButton : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    GlGuiFixture::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so without
    // this check the rest of this body would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!testkit::MountedFonts::Installed()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    testkit::MountedFonts::WriteTo(fontsDir_);
    kiv::StreamManager::Instance().Mount(kiv::String(fontsDir_.Str().c_str()), "*");
    loader_ = std::make_unique<kiv::FontLoader>();
    loader_->exporter = nullptr;
  }
  void TearDown() override {
    // The loader goes before the base takes down what it set up. After a skip the pointer is still
    // null and the reset does nothing.
    loader_.reset();
    GlGuiFixture::TearDown();
  }

  // Pixels of the surface inside (inside = true) or outside the rectangle (x0, y0)-(x1, y1) that
  // pass the test.
  template <class Test>
  int Count(bool inside, int x0, int y0, int x1, int y1, Test test) {
    // The right and bottom edges are excluded, so 8 to 56 is 48 columns. Counting with inside true
    // and then false visits each pixel of the surface in exactly one of the two.
    int n = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
        if (in == inside && test(At(x, y))) ++n;
      }
    }
    return n;
  }
  // Surface pixels carry red in the lowest byte and blue in the third, the reverse of the ARGB
  // words used for style colours.
  static int Red(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
  static int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
  static int Blue(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }

  testkit::TempDir fontsDir_;
  std::unique_ptr<kiv::FontLoader> loader_;
};

TEST_F(GlButton, TextStaysInsideAndThePressedBackgroundShowsWhileHeld) {
  // 4 pixels a unit: the 16 x 8 unit screen is the 64 x 32 surface; the button covers pixels
  // (8, 4)-(56, 28).
  auto screen = std::make_shared<WidgetContainer>();
  screen->SetSize({16, 8});
  auto button = std::make_shared<ButtonWidget>(kiv::String("Hi"));
  TextStyle style;
  style.fontName.name = kiv::String(testkit::MountedFonts::kSansMono);
  style.maxHeight = 100.0f;
  style.primaryColor = 0xFFFFFFFFu;
  button->SetStateTextStyle(ButtonWidget::Default, style);
  auto bank = std::make_shared<SpriteBank>(
      kiv::video::TextureLoader::Instance().GetTexture(kiv::String("#color #FF00FF00 8")), nullptr, 8, 8);
  wick_test::AddMovieShowing(*bank, "green", wick_test::AddModule(*bank, "green", {0, 0}, {8, 8}));
  SpriteDesc green = wick_test::Describe(bank, 0);
  green.material = Gui().default2dMaterial;
  button->SetStateBackground(ButtonWidget::Pressed, green);
  button->SetPosition({2, 1});
  button->SetSize({12, 6});
  screen->AddChild(button);
  Layers().SetLayerContent(0, screen);
  Layers().ShowLayer(0, true, false);

  const auto lit = [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; };
  const auto white = [](std::uint32_t p) { return Red(p) > 128 && Green(p) > 128 && Blue(p) > 128; };
  // Demanding no red and no blue leaves out glyph edges blended with white, which would bring in
  // both.
  const auto greenOnly = [](std::uint32_t p) { return Red(p) == 0 && Green(p) > 240 && Blue(p) == 0; };
  struct Step {
    const char* what;
    PointerPhase phase;
    bool touch;
    bool pressed;
  } steps[] = {{"released", PointerPhase::Down, false, false},
               {"held", PointerPhase::Down, true, true},
               {"lifted", PointerPhase::Up, true, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The touch is in layout units: (8, 4) is the middle of the button, which spans (2, 1) to (14,
    // 7).
    if (s.touch) Gui().HandlePointerEvent(testkit::Touch(1, s.phase, {8, 4}));
    Gui().Update(16);
    DrawFrame();
    EXPECT_EQ(button->GetState(), s.pressed ? ButtonWidget::Pressed : ButtonWidget::Default);
    EXPECT_EQ(Count(false, 8, 4, 56, 28, lit), 0);    // nothing at all outside the button
    EXPECT_GT(Count(true, 8, 4, 56, 28, white), 20);  // the glyphs
    const int background = Count(true, 8, 4, 56, 28, greenOnly);
    if (s.pressed) {
      // The rectangle holds 48 * 24 = 1152 pixels, so more than 864 must be pure green; the rest
      // is left to the glyphs and their blended edges.
      EXPECT_GT(background, 48 * 24 * 3 / 4);
    } else {
      EXPECT_EQ(background, 0);
    }
  }
}

}  // namespace
