// The text area: keys (a missing one drawn red), wrapping by word and, for Chinese, by character,
// the shrinking of a word longer than the line, relayout on a pixel-scale change, the anchor of
// each alignment and mirroring for Arabic.
//
// 10 pixels per layout unit; the screen is 50 units high, so the default font height factor (0.1)
// asks for 5 units: DejaVu Sans Mono at 50 pixels, 30 pixels a character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TextKit.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "testkit/PainterRecord.h"
#include "video/Painter.h"

namespace {

using wick_test::TextGuiFixture;

class TextAreaTest : public TextGuiFixture {
 protected:
  TextAreaTest() {
    gui_.screenSize = {100, 50};
    Language("en");
  }

  std::shared_ptr<TextAreaWidget> Make(const char* text, Vec2 position, Vec2 size,
                                       std::uint32_t alignment = LabelWidget::AlignLeft) {
    auto area = std::make_shared<TextAreaWidget>(kiv::String(text));
    area->SetTextStyle(Style());
    area->SetAlignment(alignment);
    area->SetPosition(position);
    area->SetSize(size);
    area->Update(0);
    return area;
  }
  // The glyph quads drawn, with their bounds and colours.
  struct Drawn {
    int quads = 0;
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    std::vector<std::uint32_t> colours;
  };
  Drawn Draw(TextAreaWidget& area) {
    kiv::video::Painter painter(5000, 100, 100);
    area.Render(painter, 0);
    const testkit::PainterRecord record(painter);
    Drawn d;
    for (const testkit::RecordedCommand& c : record.commands) {
      if (record.MaterialOf(c).variantKey != kTextKey) continue;
      ++d.quads;
      d.x0 = std::min(d.x0, c.MinX());
      d.x1 = std::max(d.x1, c.MaxX());
      d.y0 = std::min(d.y0, c.MinY());
      d.y1 = std::max(d.y1, c.MaxY());
      d.colours.push_back(c.vertices[0].Argb());
    }
    return d;
  }
  float Line() { return mono_.LineHeight(50) / kPixelScale; }
  float Chars(int n) { return static_cast<float>(n * mono_.Advance(50)) / kPixelScale; }
};

TEST_F(TextAreaTest, KeysAreLookedUpAndAMissingOneIsDrawnRed) {
  Texts("en", testkit::TextsWriter().Add("GREETING", "Hello"));
  Language("en");
  struct Case {
    const char* text;
    const char* shown;
    std::uint32_t colour;
  } cases[] = {
      {"$GREETING", "Hello", kWhite},
      {"$MISSING", "$MISSING", 0xFFFF0000u},
      {"#00FF00Green", "Green", 0xFF00FF00u},  // colour tags of the text itself
      {"Plain", "Plain", kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto area = Make(c.text, {0, 0}, {90, 20});
    EXPECT_EQ(Shown(area->GetRuns()), c.shown);
    const Drawn d = Draw(*area);
    EXPECT_EQ(d.quads, static_cast<int>(std::string(c.shown).size()));
    for (std::uint32_t colour : d.colours) EXPECT_EQ(colour, c.colour);
  }
}

TEST_F(TextAreaTest, ChineseBreaksBetweenCharactersOtherLanguagesOnlyBetweenWords) {
  // Twelve ideographs and no space: one word for word breaking.
  std::string text;
  for (int i = 0; i < 12; ++i) text += "\xE5\xAD\x97";  // U+5B57
  auto area = Make(text.c_str(), {0, 0}, {10, 40});
  struct Step {
    const char* language;
    bool characterWise;
    bool oneLine;
  } steps[] = {{"en", false, true}, {"zh", true, false}, {"en", false, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.language);
    Language(s.language);
    area->Update(16);
    EXPECT_EQ(area->GetTextContext().characterWrapping != 0, s.characterWise);
    const int lines = static_cast<int>(std::lround(area->GetTextSize().y / Line()));
    if (s.oneLine) {
      EXPECT_EQ(lines, 1);
      EXPECT_LT(area->GetTextScale(), 1.0f);  // the one long word is shrunk to the width
    } else {
      EXPECT_GT(lines, 2);
      EXPECT_FLOAT_EQ(area->GetTextScale(), 1.0f);
      EXPECT_LE(area->GetTextSize().x, 10.0f);
    }
  }
}

TEST_F(TextAreaTest, AWordLongerThanTheLineIsShrunkButReportsItsUnshrunkHeight) {
  auto area = Make("Supercalifragilistic", {2, 3}, {10, 20});
  const float natural = Chars(20);
  EXPECT_NEAR(area->GetTextScale(), 10.0f / natural, 1e-5f);
  EXPECT_FLOAT_EQ(area->GetTextSize().x, 10.0f);
  EXPECT_NEAR(area->GetTextSize().y, Line(), 1e-4f);
  EXPECT_EQ(area->GetContentMinSize(), area->GetTextSize());
  EXPECT_FLOAT_EQ(area->GetHeightForWidth(10), area->GetTextSize().y);
  // Another width is measured afresh, with the shrink of the current width.
  EXPECT_NEAR(area->GetHeightForWidth(20), Line() * 10.0f / natural, 0.02f);
  EXPECT_EQ(area->GetWidthForHeight(20), 0.0f);

  const Drawn d = Draw(*area);
  EXPECT_EQ(d.quads, 20);
  EXPECT_GE(d.x0, 20.0f);
  EXPECT_LE(d.x1, 120.0f + 1.0f);
  EXPECT_GT(d.x1 - d.x0, 100.0f * 0.9f);
}

TEST_F(TextAreaTest, WrapsAtItsWidthAndReportsTheHeightToLayout) {
  const float narrow = Chars(9) - 0.5f;  // "aaaa bbbb" does not fit
  const float wide = Chars(14) + 0.5f;
  auto area = Make("aaaa bbbb cccc", {0, 0}, {narrow, 40});
  EXPECT_NEAR(area->GetTextSize().y, 3 * Line(), 1e-3f);
  EXPECT_NEAR(area->GetTextSize().x, Chars(5), 1e-3f);  // "aaaa " keeps the space before its break
  EXPECT_FLOAT_EQ(area->GetTextScale(), 1.0f);
  EXPECT_FLOAT_EQ(area->GetHeightForWidth(narrow), area->GetTextSize().y);

  area->SetSize({wide, 40});
  EXPECT_TRUE(area->IsLayoutDirty());
  area->Update(16);
  EXPECT_NEAR(area->GetTextSize().y, Line(), 1e-3f);
  EXPECT_NEAR(area->GetHeightForWidth(narrow), 3 * Line(), 1e-3f);
  EXPECT_NEAR(area->GetTextSize().y, Line(), 1e-3f);  // measuring leaves the layout alone
}

TEST_F(TextAreaTest, APixelScaleChangeAloneRelayouts) {
  auto area = Make("Hello", {0, 0}, {90, 20});
  ASSERT_FALSE(area->GetRuns().empty());
  EXPECT_EQ(area->GetRuns()[0].xAdvance, mono_.Advance(50));
  gui_.pixelScale = 20.0f;
  area->Update(16);
  EXPECT_EQ(area->GetRuns()[0].xAdvance, mono_.Advance(100));
  EXPECT_NEAR(area->GetTextSize().x, 5.0f * static_cast<float>(mono_.Advance(100)) / 20.0f, 1e-4f);
}

TEST_F(TextAreaTest, AlignmentPlacesTheBlockAndArabicMirrorsIt) {
  // The area covers pixels (100, 100)-(300, 200); "AB" is 60 pixels wide.
  struct Case {
    const char* what;
    const char* language;
    std::uint32_t alignment;
    bool inverted;
    float x0, x1;  // where the glyphs lie, give or take their bearings
    float yBelow, yAbove;
  } cases[] = {
      {"left, no vertical flag: the first baseline on the top edge", "en", 4, true, 100, 160, 60, 102},
      {"centre", "en", LabelWidget::AlignCenter, true, 170, 230, 120, 180},
      {"top right", "en", 34, true, 240, 300, 100, 160},
      {"bottom", "en", 8 | 64, true, 170, 230, 140, 200},
      {"Arabic top left is top right", "ar", 6, true, 240, 300, 100, 160},
      {"Arabic without inversion stays left", "ar", 6, false, 100, 160, 100, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Language(c.language);
    auto area = Make("AB", {10, 10}, {20, 10}, c.alignment);
    area->invertedAlignmentForRTL = c.inverted;
    const Drawn d = Draw(*area);
    ASSERT_EQ(d.quads, 2);
    EXPECT_NEAR(d.x0, c.x0, 6.0f);
    EXPECT_NEAR(d.x1, c.x1, 6.0f);
    EXPECT_GE(d.y0, c.yBelow);
    EXPECT_LE(d.y1, c.yAbove);
  }
}

TEST_F(TextAreaTest, EmptyOrFontlessTextDrawsNothing) {
  auto empty = Make("", {0, 0}, {90, 20});
  EXPECT_EQ(empty->GetTextSize(), Vec2(0, 0));
  EXPECT_EQ(Draw(*empty).quads, 0);
  auto fontless = Make("Hello", {0, 0}, {90, 20});
  fontless->SetTextStyle(Style("missing.ttf"));
  fontless->Update(16);
  EXPECT_TRUE(fontless->GetRuns().empty());
  EXPECT_EQ(Draw(*fontless).quads, 0);
}

TEST_F(TextAreaTest, CloneKeepsTheSettingsAndLaysOutAfresh) {
  auto area = Make("Hello", {1, 2}, {90, 20}, LabelWidget::AlignCenter);
  area->SetFontHeightFactor(0.2f);
  area->invertedAlignmentForRTL = false;
  auto copy = std::static_pointer_cast<TextAreaWidget>(area->Clone());
  EXPECT_STREQ(copy->GetText().CStr(), "Hello");
  EXPECT_EQ(copy->GetAlignment(), static_cast<std::uint32_t>(LabelWidget::AlignCenter));
  EXPECT_EQ(copy->GetFontHeightFactor(), 0.2f);
  EXPECT_FALSE(copy->invertedAlignmentForRTL);
  EXPECT_TRUE(copy->GetTextStyle() == area->GetTextStyle());
  EXPECT_TRUE(copy->GetRuns().empty());
  EXPECT_TRUE(copy->IsLayoutDirty());
  EXPECT_EQ(copy->GetPosition(), Vec2(1, 2));
}

}  // namespace
