// Text styles: the font entry chosen by language, the height clamps and snapping of the render
// parameters, the font kept per style and loaded again after a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TextKit.h"
#include "WickLoader/TextStyle.h"
#include "text/FontFace.h"
#include "text/FontLoader.h"

namespace {

using wick_test::TextGuiFixture;

// The inherited SetUp skips each of these tests where the DejaVu fonts are not installed,
// including those that only compare names and numbers.
class TextStyles : public TextGuiFixture {};

// The style is never told the language or the uiScale: both are changed in the fixture, and the
// getters pick them up when called. The expected height is uiScale times the scale of the chosen
// entry, so Thai at 0.9 under a uiScale of 2 gives 1.8. When the main font steps in, the scale of
// the passed-over entry must not leak in: "- None -" with 1.1 still gives 2.0.
TEST_F(TextStyles, EntryOfTheLanguageWithFallbackToTheMainFont) {
  struct Case {
    const char* language;
    const char* thai;
    float thaiScale;
    const char* arabic;
    float arabicScale;
    float uiScale;
    const char* name;
    float height;
  } cases[] = {
      {"en", "thai.ttf", 1.1f, "arabic.ttf", 1.2f, 1.5f, "main.ttf", 1.5f},
      {"th", "- None -", 1.1f, "arabic.ttf", 1.2f, 2.0f, "main.ttf", 2.0f},
      {"th", "thai.ttf", 0.9f, "arabic.ttf", 1.2f, 2.0f, "thai.ttf", 1.8f},
      {"ar", "thai.ttf", 0.9f, "arabic.ttf", 1.2f, 1.0f, "arabic.ttf", 1.2f},
      {"ar", "thai.ttf", 0.9f, "", 1.2f, 1.0f, "main.ttf", 1.0f},
      {"zh", "thai.ttf", 0.9f, "arabic.ttf", 1.2f, 1.0f, "main.ttf", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.thai << " " << c.arabic);
    objects_.SetLanguage(kiv::Locale::Parse(c.language));
    gui_.uiScale = c.uiScale;
    TextStyle style;
    style.fontName.name = kiv::String("main.ttf");
    style.fontNameTH = {kiv::String(c.thai), c.thaiScale};
    style.fontNameAR = {kiv::String(c.arabic), c.arabicScale};
    EXPECT_STREQ(style.GetFontName().CStr(), c.name);
    EXPECT_FLOAT_EQ(style.GetFontHeight(), c.height);
    EXPECT_TRUE(style.HasFontName());
  }
  TextStyle none;
  none.fontName.name = TextStyle::NoFontName();
  EXPECT_FALSE(none.HasFontName());
  EXPECT_FALSE(TextStyle().HasFontName());
}

TEST_F(TextStyles, RequestedHeightsAreClampedAndSnapped) {
  struct Case {
    const char* what;
    float lo, hi, uiScale, pixelScale, requested;
    std::uint32_t pixelSize;
    float scale;
  } cases[] = {
      {"snapped up to a whole unit plus 6 pixels", 2, 8, 1, 12.8f, 5.4f, 70, 5.4f / 5.46875f},
      {"8 pixels or less are not snapped", 0.1f, 8, 1, 12.8f, 0.3f, 3, 1.0f},
      {"clamped to the largest height", 2, 8, 1, 12.8f, 20, 102, 1.0f},
      {"raised to the smallest height, which is kept", 2.3f, 8, 1, 12.8f, 1, 29, 1.0f},
      {"the heights are factors of uiScale", 2, 8, 2, 12.8f, 3, 51, 1.0f},
      {"the step is at most 2 units", 0, 100, 1, 2, 7.5f, 14, 7.5f / 7.0f},
      {"no height at all draws nothing (scale 0, not NaN)", 0, 8, 1, 12.8f, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The limits are multiplied by this before clamping: with 2, a lower limit of 2 becomes 4
    // units, so a request for 3 gives 4 * 12.8 = 51.2, cut to 51.
    gui_.uiScale = c.uiScale;
    gui_.pixelScale = c.pixelScale;
    TextStyle style = Style(testkit::MountedFonts::kSans, c.lo, c.hi);
    const kiv::TextRenderStyle params = style.MakeRenderParams(c.requested);
    EXPECT_EQ(params.pixelSize, c.pixelSize);
    EXPECT_FLOAT_EQ(params.scale, c.scale);
    // The face is expected even in the row of zero height, where only the size and scale are 0.
    ASSERT_NE(params.face, nullptr);
  }
}

TEST_F(TextStyles, ParametersCarryTheLookOfTheStyle) {
  TextStyle style = Style();
  style.effect = TextStyle::Outline;
  style.effectColor = 0x80102030u;
  style.effectThickness = 3;
  style.colorMode = TextStyle::GradientTopBottom;
  style.primaryColor = 0xFF112233u;
  style.secondaryColor = 0xFF445566u;
  const kiv::TextRenderStyle params = style.MakeRenderParams(4);
  // The parameters hold plain numbers for the effect and the gradient, so these checks pin the
  // values that Outline and GradientTopBottom arrive as.
  EXPECT_EQ(params.effect, 2u);
  EXPECT_EQ(params.effectColour, 0x80102030u);
  EXPECT_EQ(params.effectSize, 3);
  EXPECT_EQ(params.gradientKind, 3u);
  EXPECT_EQ(params.colour, 0xFF112233u);
  EXPECT_EQ(params.gradientColour, 0xFF445566u);
}

TEST_F(TextStyles, FontIsKeptPerNameAndAFailedLoadIsTriedAgain) {
  TextStyle style = Style();
  style.fontNameTH.name = kiv::String(testkit::MountedFonts::kSans);
  fonts.loader.reset();  // no font loader: nothing can be loaded
  EXPECT_EQ(style.MakeRenderParams(4).face, nullptr);
  EXPECT_EQ(style.font, nullptr);

  // The same style object is used on purpose: its failed attempt must leave nothing behind that
  // stops a later load.
  fonts.loader = std::make_unique<kiv::FontLoader>();
  fonts.loader->exporter = nullptr;
  const std::shared_ptr<kiv::FontFace> mono = style.MakeRenderParams(4).face;
  ASSERT_NE(mono, nullptr);
  EXPECT_STREQ(mono->name.CStr(), testkit::MountedFonts::kSansMono);
  // Another height gives the same face, as the size travels in the parameters and not in the font.
  EXPECT_EQ(style.MakeRenderParams(6).face, mono);

  objects_.SetLanguage(kiv::Locale::Parse("th"));
  const std::shared_ptr<kiv::FontFace> thai = style.MakeRenderParams(4).face;
  ASSERT_NE(thai, nullptr);
  EXPECT_STREQ(thai->name.CStr(), testkit::MountedFonts::kSans);
  EXPECT_EQ(style.font, thai);

  // A name that no file has: no font, and no stale one either.
  style.fontNameTH.name = kiv::String("missing.ttf");
  // The Thai face is still held at this point, so the failed load has to clear it.
  EXPECT_EQ(style.MakeRenderParams(4).face, nullptr);
  EXPECT_EQ(style.font, nullptr);
}

TEST_F(TextStyles, EqualityIgnoresTheKeptFontAndDefaultsCopyEverything) {
  TextStyle a = Style();
  TextStyle b = a;
  // Only a loads its font; b was copied earlier and holds none, yet the two must compare equal.
  a.MakeRenderParams(4);
  ASSERT_NE(a.font, nullptr);
  EXPECT_TRUE(a == b);
  b.fontNameAR.scale = 1.25f;
  EXPECT_FALSE(a == b);
  // Copying again removes the Arabic difference, leaving the thickness as the only one.
  b = a;
  b.effectThickness = 2;
  EXPECT_FALSE(a == b);

  gui_.SetDefaultStyles(a);
  EXPECT_TRUE(gui_.defaultTextStyle == a);
  // Equality does not look at the font, so the copied pointer needs a check of its own.
  EXPECT_EQ(gui_.defaultTextStyle.font, a.font);
}

}  // namespace
