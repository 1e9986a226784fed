// The label: "$" keys, sizes measured against FreeType's own advances, the scroll states over
// updates, relayout on a locale switch, mirroring for Arabic, the Scale, Fit and HeightFactor
// policies, content placement and what it draws.
//
// 10 pixels per layout unit; DejaVu Sans Mono, whose characters all advance alike.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SpriteKit.h"
#include "TextKit.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "testkit/PainterRecord.h"
#include "video/Painter.h"

namespace {

using wick_test::TextGuiFixture;

// Lays out labels directly, without a container, and checks their measures, scroll state and
// placement against the advances and line heights of the same mono font. Make sets up a label and
// runs Update(0), which lays it out without letting scroll time pass; a test then changes
// settings, updates again and reads the result. The drawing tests render into a painter and read
// its recorded commands, telling text from icons by the material's variant key.
class LabelTest : public TextGuiFixture {
 protected:
  LabelTest() {
    // The icon is a 20 x 10 module shown by the bank's first movie, the one WideIcon describes, so
    // its 2:1 shape gives predictable icon widths: 4 units high is 8 wide.
    bank_ = wick_test::BankOfSize(64, 64);
    const std::int32_t wide = wick_test::AddModule(*bank_, "wide", {0, 0}, {20, 10});
    wick_test::AddMovieShowing(*bank_, "wide", wide);
    Language("en");
  }

  // A label of the mono style, at (0, 0) with a size, laid out once.
  std::shared_ptr<LabelWidget> Make(const char* text, Vec2 size, std::uint32_t policy = LabelWidget::Grow) {
    auto label = std::make_shared<LabelWidget>(kiv::String(text));
    label->SetTextStyle(Style());
    label->SetTextPolicy(policy);
    label->SetSize(size);
    label->Update(0);
    return label;
  }
  // An icon twice as wide as high.
  SpriteDesc WideIcon() const { return wick_test::Describe(bank_, 0); }
  // The layout-unit width of n mono characters at a pixel size and render scale.
  float MonoWidth(int n, std::uint32_t pixelSize, float scale = 1.0f) {
    // Advances are in pixels, so the sum is divided by the pixels per unit: 12 characters with an
    // advance of 30 at scale 1 would be 12 * 30 / 10 = 36 units.
    return static_cast<float>(n) * static_cast<float>(mono_.Advance(pixelSize)) * scale / kPixelScale;
  }

  std::shared_ptr<SpriteBank> bank_;
};

TEST_F(LabelTest, DollarKeysAreLookedUpInTheCurrentTable) {
  const std::string longKey(2000, 'K');
  Texts("en", testkit::TextsWriter().Add("GREETING", "Hello").Add(longKey, "Long"));
  // The constructor has already chosen "en", so the language is set again once the new table is
  // written.
  Language("en");
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"$GREETING", "Hello"},
      {"$MISSING", "$MISSING"},  // a missing key shows with its "$"
      {"$", "$"},                // the empty key, which the table lacks
      {"Plain $GREETING", "Plain $GREETING"},
      {"$" + longKey, "Long"},  // keys of any length
      {"$Q" + longKey, "$Q" + longKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    auto label = Make(c.text.c_str(), {500, 5});
    EXPECT_EQ(Shown(label->GetRuns()), c.shown);
    // The label keeps the key as given and puts the looked-up text in its runs alone, which is
    // what lets a later language switch look the key up again.
    EXPECT_STREQ(label->GetText().CStr(), c.text.c_str());
  }
}

TEST_F(LabelTest, MeasuredSizeIsFreeTypesAdvancesAtTheSnappedSize) {
  // Height 5.4 asks for 54 pixels, lying between the sizes 50 and 56; the text is laid out at 56
  // and scaled by 5.4 / 5.6, about 0.964. Height 12.2 asks for 122, takes 120 and is scaled up by
  // about 1.017.
  struct Case {
    float height;
    std::uint32_t pixelSize;  // the snapped size: whole units, or whole units plus 6 pixels
    float scale;
  } cases[] = {{5.0f, 50, 1.0f}, {5.4f, 56, 5.4f / 5.6f}, {0.6f, 6, 1.0f}, {12.2f, 120, 12.2f / 12.0f}};
  const char* text = "Hello, World";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    auto label = Make(text, {500, c.height});
    EXPECT_NEAR(label->GetTextSize().x, MonoWidth(12, c.pixelSize, c.scale), 1e-4f);
    EXPECT_NEAR(label->GetTextSize().y, mono_.LineHeight(c.pixelSize) * c.scale / kPixelScale, 1e-4f);
    // The scale that makes up for the snapping is already in the text size. GetTextScale reports a
    // separate factor, which stays 1 for a growing label.
    EXPECT_FLOAT_EQ(label->GetTextScale(), 1.0f);
    // A growing label asks for its text's width; the width for its height is the same.
    EXPECT_FLOAT_EQ(label->GetContentMinSize().x, label->GetTextSize().x);
    EXPECT_FLOAT_EQ(label->GetWidthForHeight(c.height), label->GetTextSize().x);
  }
}

TEST_F(LabelTest, ScrollRestsGlidesWithEasingRestsAndGlidesBack) {
  // The natural width is measured on a label with ample room, so the scrolling label below can be
  // made exactly 2 units too narrow.
  const float w = Make("Twenty characters...", {500, 5})->GetTextSize().x;
  ASSERT_NEAR(w, MonoWidth(20, 50), 1e-4f);
  auto label = Make("Twenty characters...", {w - 2.0f, 5}, LabelWidget::Scroll);
  label->SetScrollSpeed(4.0f);  // 2 units too wide: a glide takes 500 ms
  label->Update(1);             // the first cycle (toward 0, where the text already is) is due at once
  // The steps build on each other. The curve eases in and out: at 125 of 500 ms the share is 2 *
  // 0.25 * 0.25 = 0.125, and 0.125 * -2 = -0.25. The second rest is made up of the arriving
  // update's 250 ms plus 749 and 1, again 1000 ms.
  struct Step {
    std::uint32_t ms;
    float offset;
    bool gliding;
  } steps[] = {
      {999, 0.0f, false},                     // resting for the scroll delay
      {1, 0.0f, true},                        // the glide to -overflow starts
      {125, -0.25f, true},                    // eased in: a quarter of the time, an eighth of the way
      {125, -1.0f, true},                     // half way
      {250, -2.0f, false},                    // arrived; the next rest starts with this update's time counted
      {749, -2.0f, false}, {1, -2.0f, true},  // back towards 0
      {250, -1.0f, true},  {250, 0.0f, false},
  };
  for (const Step& s : steps) {
    label->Update(s.ms);
    EXPECT_NEAR(label->GetScroll().current, s.offset, 1e-5f);
    EXPECT_EQ(label->GetScroll().active, s.gliding);
  }
  EXPECT_EQ(label->GetScroll().duration, 500);

  // A text that fits exactly never scrolls.
  auto fits = Make("Twenty characters...", {w, 5}, LabelWidget::Scroll);
  // Ten updates of 700 ms cover several scroll delays, so a glide that was merely waiting would
  // have begun by now.
  for (int i = 0; i < 10; ++i) {
    fits->Update(700);
    EXPECT_FALSE(fits->GetScroll().active);
    EXPECT_EQ(fits->GetScroll().current, 0.0f);
  }
}

TEST_F(LabelTest, ScrollWrapGlidesAFullTextAndAGapAtTheScrollSpeed) {
  auto label = Make("Twenty characters...", {30, 5}, LabelWidget::ScrollWrap);
  label->SetScrollSpeed(4.0f);
  label->Update(1);
  const Vec2 text = label->GetTextSize();
  // Unlike the Scroll policy above, the wrapping one is already gliding after the first
  // millisecond, with no rest before it.
  ASSERT_TRUE(label->GetScroll().active);
  // The way is the text's width plus a gap of twice its height, but the duration is taken from the
  // width alone. A text of 60 x 5 units would travel 70 units in 60 / 4 * 1000 = 15000 ms.
  EXPECT_FLOAT_EQ(label->GetScroll().to, -(text.x + 2.0f * text.y));
  EXPECT_EQ(label->GetScroll().duration, static_cast<std::int32_t>(text.x / 4.0f * 1000.0f));
  label->Update(static_cast<std::uint32_t>(label->GetScroll().duration / 2));
  EXPECT_NEAR(label->GetScroll().current, -(text.x + 2.0f * text.y) / 2.0f, 1e-3f);
}

TEST_F(LabelTest, ArabicScrollStartsFromTheMirroredEnd) {
  Language("ar");
  auto label = Make("Twenty characters...", {30, 5}, LabelWidget::Scroll);
  const float w = label->GetTextSize().x;
  // The state is read right after this call with no Update between, so the setter itself must
  // restart the scroll.
  label->SetScrollDelay(500);  // an invalidation: mirrored labels glide from -textWidth to 0
  EXPECT_TRUE(label->GetScroll().active);
  EXPECT_FLOAT_EQ(label->GetScroll().from, -w);
  EXPECT_FLOAT_EQ(label->GetScroll().to, 0.0f);

  // Writing the flag runs no setter, so the scroll keeps its old state until the next call
  // invalidates it. The delay goes from 500 to 600 to make that call a real change.
  label->invertedAlignmentForRTL = false;
  label->SetScrollDelay(600);
  EXPECT_FALSE(label->GetScroll().active);
  EXPECT_EQ(label->GetScroll().current, 0.0f);
}

TEST_F(LabelTest, ALocaleSwitchRelayoutsWithNoSetterCalled) {
  Texts("en", testkit::TextsWriter().Add("GREETING", "Hello"));
  Texts("fr", testkit::TextsWriter().Add("GREETING", "Bonjour"));
  Language("en");
  auto label = Make("$GREETING", {500, 5});
  EXPECT_EQ(Shown(label->GetRuns()), "Hello");
  EXPECT_NEAR(label->GetTextSize().x, MonoWidth(5, 50), 1e-4f);

  Language("fr");
  // Update itself has to notice that the language changed, and it must finish the new layout in
  // the same call: the runs, the width and the clean flag are all read straight after it.
  label->Update(16);
  EXPECT_EQ(Shown(label->GetRuns()), "Bonjour");
  EXPECT_NEAR(label->GetTextSize().x, MonoWidth(7, 50), 1e-4f);
  EXPECT_FALSE(label->IsLayoutDirty());
}

TEST_F(LabelTest, ArabicMirrorsTheAlignmentAndSwapsTheIconSide) {
  struct Case {
    const char* language;
    // rightToLeftFlag is passed to the GUI's rightToLeft, which mirrors the alignment even in
    // English but leaves the icon on its side, as the last row shows. With an Arabic locale each
    // of the two invert flags switches its own half of the mirroring.
    bool invertAlignment, invertIcon, rightToLeftFlag;
    std::uint32_t flags;
    bool iconOnTheRight;
  } cases[] = {
      {"en", true, true, false, LabelWidget::AlignLeft | LabelWidget::AlignVCenter, false},
      {"ar", true, true, false, LabelWidget::AlignRight | LabelWidget::AlignVCenter, true},
      {"ar", false, true, false, LabelWidget::AlignLeft | LabelWidget::AlignVCenter, true},
      {"ar", true, false, false, LabelWidget::AlignRight | LabelWidget::AlignVCenter, false},
      {"ar", false, false, false, LabelWidget::AlignLeft | LabelWidget::AlignVCenter, false},
      {"en", true, true, true, LabelWidget::AlignRight | LabelWidget::AlignVCenter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << c.invertAlignment << c.invertIcon << c.rightToLeftFlag);
    Language(c.language);
    gui_.rightToLeft = c.rightToLeftFlag ? 1 : 0;
    auto label = Make("Hi", {40, 4});
    label->SetIcon(WideIcon());
    label->SetAlignment(LabelWidget::AlignLeft | LabelWidget::AlignVCenter);
    label->spacing = 1.0f;
    label->invertedAlignmentForRTL = c.invertAlignment;
    label->invertedIconLocationForRTL = c.invertIcon;
    label->Update(0);
    // The placement carries the alignment after mirroring, so its flags can differ from those
    // given to SetAlignment.
    const LabelWidget::Placement p = label->PlaceContent();
    EXPECT_EQ(p.flags, c.flags);
    EXPECT_EQ(p.iconPosition.x > p.textPosition.x, c.iconOnTheRight);
    // The content sits at the aligned edge of the label.
    const float left = std::min(p.iconPosition.x, p.textPosition.x);
    const float right = std::max(p.iconPosition.x + p.iconSize.x, p.textPosition.x + p.textSize.x);
    if (c.flags & LabelWidget::AlignRight) {
      EXPECT_NEAR(right, 40.0f, 1e-4f);
    } else {
      EXPECT_NEAR(left, 0.0f, 1e-4f);
    }
  }
}

TEST_F(LabelTest, IconLocationMovesTheIconWithoutALayout) {
  auto label = Make("Hi", {40, 4});
  label->SetIcon(WideIcon());
  label->Update(0);
  const Vec2 icon = label->GetIconSize();
  EXPECT_LT(label->PlaceContent().iconPosition.x, label->PlaceContent().textPosition.x);
  // The icon's side is worked out when PlaceContent is called, so a new location needs no layout
  // and the icon's size stays as it was.
  label->SetIconLocationByName(kiv::String("RIGHT"));
  EXPECT_FALSE(label->IsLayoutDirty());
  EXPECT_GT(label->PlaceContent().iconPosition.x, label->PlaceContent().textPosition.x);
  // An unknown name leaves the location at the value that "RIGHT" set, rather than falling back to
  // a default.
  label->SetIconLocationByName(kiv::String("Middle"));  // ignored
  EXPECT_EQ(label->GetIconLocation(), 1u);
  label->Update(0);
  EXPECT_EQ(label->GetIconSize(), icon);
}

TEST_F(LabelTest, ScaleShrinksTheTextAloneOrTextAndIconNeverBelowZero) {
  // This label has room to spare, so its text and icon widths are the unshrunk ones that the rows
  // below build their widths from.
  auto natural = Make("Hello", {500, 4});
  natural->SetIcon(WideIcon());
  natural->spacing = 1.0f;
  natural->Update(0);
  const float tw = natural->GetTextSize().x;
  const Vec2 icon = natural->GetIconSize();
  ASSERT_GT(icon.x, 0.0f);

  // The spacing of 1 comes off the width first and does not shrink. Beside the icon, the text gets
  // (width - icon - 1) / text width; stacked, both get (width - 1) / (text + icon). A width of 0.5
  // leaves -0.5, which must end as scale 0. Spare room gives a ratio above 1, which is held at 1.
  struct Case {
    const char* what;
    std::uint32_t alignment;
    float width;
    float textScale;
    float iconScale;
  } cases[] = {
      {"left: only the text shrinks", 20, icon.x + 1.0f + tw / 2.0f, 0.5f, 1.0f},
      {"top: text and icon shrink together", 10, 1.0f + (tw + icon.x) / 2.0f, 0.5f, 0.5f},
      {"fits: nothing shrinks", 20, icon.x + 1.0f + tw + 1.0f, 1.0f, 1.0f},
      {"left without room: scale 0, not negative", 20, 0.5f, 0.0f, -1.0f},
      {"top without room: scale 0, not negative", 10, 0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto label = Make("Hello", {c.width, 4}, LabelWidget::Scale);
    label->SetIcon(WideIcon());
    label->SetAlignment(c.alignment);
    label->spacing = 1.0f;
    label->Update(0);
    EXPECT_NEAR(label->GetTextScale(), c.textScale, 1e-5f);
    // An iconScale of -1 marks the row whose icon size is not checked.
    if (c.iconScale >= 0.0f) {
      EXPECT_NEAR(label->GetIconSize().x, icon.x * c.iconScale, 1e-4f);
    }
  }
}

TEST_F(LabelTest, FitWithoutHeightLaysOutNothing) {
  auto label = Make("Hello", {40, 0});
  // Under Fit the text takes its size from the label's height, so a height of 0 must give an empty
  // layout, and Render must cope with that and record no command.
  label->SetVerticalTextPolicy(LabelWidget::Fit);
  label->Update(0);
  EXPECT_TRUE(label->GetRuns().empty());
  EXPECT_EQ(label->GetTextSize(), Vec2(0, 0));
  kiv::video::Painter painter(5000, 100, 100);
  label->Render(painter, 0);
  EXPECT_TRUE(testkit::PainterRecord(painter).commands.empty());
}

TEST_F(LabelTest, HeightFactorSizesTheTextByTheScreenHeight) {
  gui_.screenSize = {100, 80};
  auto label = std::make_shared<LabelWidget>(kiv::String("Hello"));
  label->SetTextStyle(Style());
  label->SetVerticalTextPolicy(LabelWidget::HeightFactor);
  // The factor applies to the screen height set above: 0.05 * 80 = 4 units, or 40 pixels. The
  // screen size has to be in place before the Update that lays the label out.
  label->SetHeightFactor(0.05f);  // 4 units
  label->SetSize({200, 8});
  label->Update(0);
  EXPECT_FLOAT_EQ(label->GetTextSize().y, 4.0f);
  EXPECT_NEAR(label->GetTextSize().x, MonoWidth(5, 40), 1e-4f);
  // The text size stays at the unscaled 4 units, and the label's height of 8 makes the scale 8 / 4
  // = 2. The least height reported below includes that scale.
  EXPECT_FLOAT_EQ(label->GetTextScale(), 2.0f);  // the available height over the text's
  EXPECT_FLOAT_EQ(label->GetContentMinSize().y, 8.0f);
}

TEST_F(LabelTest, SameTextInOtherCaseKeepsItsSpellingAndLayout) {
  auto label = Make("hello", {200, 5});
  // SetText compares without regard to case, so a call that changes nothing but the case is
  // dropped: the old spelling stays and no layout is asked for.
  label->SetText(kiv::String("HELLO"));
  EXPECT_STREQ(label->GetText().CStr(), "hello");
  EXPECT_FALSE(label->IsLayoutDirty());
  label->SetText(kiv::String("hullo"));
  EXPECT_TRUE(label->IsLayoutDirty());
}

TEST_F(LabelTest, GrowingIconOnlyLabelReportsTheIconWidthAndNoHeight) {
  auto label = Make("", {30, 4});
  label->SetIcon(WideIcon());
  label->Update(0);
  // The icon fills the label's height of 4 and keeps its 2:1 shape, hence 8 units wide. It counts
  // towards the least width but not the least height.
  EXPECT_EQ(label->GetIconSize(), Vec2(8, 4));
  EXPECT_EQ(label->GetContentMinSize(), Vec2(8, 0));
  kiv::video::Painter painter(5000, 100, 100);
  label->Render(painter, 0);
  const testkit::PainterRecord record(painter);
  ASSERT_FALSE(record.commands.empty());
  for (const testkit::RecordedCommand& c : record.commands) {
    // With an empty text there must be no command under the text material; what was recorded
    // belongs to the icon.
    EXPECT_NE(record.MaterialOf(c).variantKey, kTextKey);
  }
}

TEST_F(LabelTest, MergeContentCentresIconAndTextAsOneBlock) {
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge);
    auto label = Make("Hi", {40, 4});
    label->SetIcon(WideIcon());
    label->mergeContent = merge;
    label->Update(0);
    const LabelWidget::Placement p = label->PlaceContent();
    const float iconWidth = label->GetIconSize().x;
    const float block = iconWidth + label->GetTextSize().x;
    // Both branches put the text at the same x, since (40 - block) / 2 + icon equals icon + (40 -
    // icon - text) / 2. What tells them apart is the icon: with an icon of 8 and a text of 5 it
    // stands at 13.5 when merged and at 0 when not, with the text at 21.5 either way.
    if (merge) {
      EXPECT_NEAR(p.iconPosition.x, (40.0f - block) / 2.0f, 1e-4f);
      EXPECT_NEAR(p.textPosition.x, p.iconPosition.x + iconWidth, 1e-4f);
    } else {
      EXPECT_NEAR(p.iconPosition.x, 0.0f, 1e-4f);
      EXPECT_NEAR(p.textPosition.x, iconWidth + (40.0f - iconWidth - p.textSize.x) / 2.0f, 1e-4f);
    }
  }
}

TEST_F(LabelTest, GlyphsAreDrawnInTheTextRectangleWithTheTextMaterial) {
  struct Case {
    const char* what;
    std::uint32_t policy;
    float width;
    float scale;
  } cases[] = {{"natural size", LabelWidget::Grow, 40, 1.0f}, {"shrunk to half", LabelWidget::Scale, 0, 0.5f}};
  const float tw = Make("Hello", {500, 5})->GetTextSize().x;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A width of 0 in the table stands for half the text's natural width, which under the Scale
    // policy gives the scale of 0.5.
    auto label = Make("Hello", {c.width > 0 ? c.width : tw / 2.0f, 5}, c.policy);
    label->SetAlignment(LabelWidget::AlignLeft | LabelWidget::AlignVCenter);
    label->SetPosition({2, 1});
    label->Update(0);
    ASSERT_FLOAT_EQ(label->GetTextScale(), c.scale);
    kiv::video::Painter painter(5000, 100, 100);
    label->Render(painter, 0);
    const testkit::PainterRecord record(painter);
    // The bounds start inside out, so the first text vertex sets all four; icons and other
    // materials are left out of them.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    int glyphs = 0;
    for (const testkit::RecordedCommand& command : record.commands) {
      if (record.MaterialOf(command).variantKey != kTextKey) continue;
      ++glyphs;
      x0 = std::min(x0, command.MinX());
      x1 = std::max(x1, command.MaxX());
      y0 = std::min(y0, command.MinY());
      y1 = std::max(y1, command.MaxY());
    }
    EXPECT_EQ(glyphs, 5);  // a quad per glyph
    // Within the label's rectangle in pixels, spanning the scaled text's width.
    EXPECT_GE(x0, 20.0f);
    // Positions are in pixels here: the label starts at 2 * 10 = 20, with one pixel of slack on
    // the right.
    EXPECT_LE(x1, (2.0f + tw * c.scale) * kPixelScale + 1.0f);
    // The ink is narrower than the advances because of the space around the outer glyphs, so 80
    // percent of the width is enough.
    EXPECT_GT(x1 - x0, tw * c.scale * kPixelScale * 0.8f);
    EXPECT_GE(y0, 10.0f);
    EXPECT_LE(y1, 60.0f);
  }
}

// Labels of one style drawn again from their kept layouts hand the painter the very quads of the
// first frame, all under one material entry, so that the frame's text flushes as one item.
TEST_F(LabelTest, WarmLabelsOfOneStyleDrawTheirFirstQuadsAsOneItem) {
  std::vector<std::shared_ptr<LabelWidget>> labels;
  for (int i = 0; i < 3; ++i) {
    // The middle label has another text, so sharing a material entry cannot depend on equal texts.
    // The labels start at y 1, 7 and 13 and are 5 high, so they do not overlap.
    auto label = Make(i == 1 ? "World" : "Hello", {40, 5});
    label->SetAlignment(LabelWidget::AlignLeft | LabelWidget::AlignVCenter);
    label->SetPosition({2, 1 + 6.0f * static_cast<float>(i)});
    label->Update(0);
    labels.push_back(label);
  }
  // One painter serves both frames. Each frame is recorded before Flush, which must leave the
  // painter empty; otherwise the second frame would count 120 vertices instead of 60.
  kiv::video::Painter painter(5000, 100, 100);
  std::vector<std::vector<testkit::RecordedVertex>> frames;
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame == 0 ? "laid out" : "from the kept layouts");
    for (const auto& label : labels) label->Render(painter, 0);
    const testkit::PainterRecord record(painter);
    std::vector<testkit::RecordedVertex> vertices;
    std::set<int> entries;
    for (const testkit::RecordedCommand& command : record.commands) {
      if (record.MaterialOf(command).variantKey != kTextKey) continue;
      entries.insert(command.material);
      vertices.insert(vertices.end(), command.vertices.begin(), command.vertices.end());
    }
    EXPECT_EQ(vertices.size(), 4u * 15u);  // a quad per glyph
    EXPECT_EQ(entries.size(), 1u);
    frames.push_back(vertices);
    // The driver's list is cleared before each flush so that it holds this frame's items alone.
    video_.driver.submitted.clear();
    painter.Flush();
    std::size_t textItems = 0;
    for (const auto& submitted : video_.driver.submitted) textItems += submitted.material.variantKey == kTextKey;
    EXPECT_EQ(textItems, 1u);
  }
  ASSERT_EQ(frames[0].size(), frames[1].size());
  for (std::size_t k = 0; k < frames[0].size(); ++k) {
    const testkit::RecordedVertex &a = frames[0][k], &b = frames[1][k];
    // The comparison is exact, with no tolerance: quads sent again from a kept layout must be the
    // same values, not recomputed ones that come close.
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.colour == b.colour)
        << "vertex " << k;
  }
}

// A warm label sends the quads it kept; each change below, made after such a frame, must show in
// the very next one exactly as a label built with the change draws its first frame.
TEST_F(LabelTest, AChangeAfterAWarmFrameDrawsAsAFreshLabelWould) {
  struct Settings {
    const char* text = "Hello";
    Vec2 position{2, 1};
    Vec2 size{40, 5};
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint32_t alignment = LabelWidget::AlignLeft | LabelWidget::AlignVCenter;
  };
  // Builds a label from the settings through the same setters the live one went through, so that a
  // difference in the quads can come from the change alone.
  const auto build = [this](const Settings& s) {
    auto label = Make(s.text, s.size);
    TextStyle style = Style();
    style.primaryColor = s.colour;
    label->SetTextStyle(style);
    label->SetAlignment(s.alignment);
    label->SetPosition(s.position);
    label->Update(0);
    return label;
  };
  // Collects the text vertices in draw order; the comparisons below go index by index and rely on
  // that order.
  const auto text = [](const testkit::PainterRecord& record) {
    std::vector<testkit::RecordedVertex> vertices;
    for (const testkit::RecordedCommand& command : record.commands) {
      if (record.MaterialOf(command).variantKey != kTextKey) continue;
      vertices.insert(vertices.end(), command.vertices.begin(), command.vertices.end());
    }
    return vertices;
  };
  const auto frame = [&text](LabelWidget& label) {
    kiv::video::Painter painter(5000, 100, 100);
    label.Update(16);
    label.Render(painter, 16);
    return text(testkit::PainterRecord(painter));
  };
  // Each row states one change twice: edit puts it into the settings a fresh label is built from,
  // act makes it on the live label. The two must agree, or the comparison fails for the wrong
  // reason.
  struct Row {
    const char* what;
    void (*edit)(Settings&);
    void (*act)(LabelWidget&);
  } rows[] = {
      {"the text", [](Settings& s) { s.text = "World"; }, [](LabelWidget& l) { l.SetText(kiv::String("World")); }},
      {"the colour", [](Settings& s) { s.colour = 0xFF20C040u; },
       [](LabelWidget& l) {
         TextStyle style = l.GetTextStyle();
         style.primaryColor = 0xFF20C040u;
         l.SetTextStyle(style);
       }},
      {"the place",
       [](Settings& s) {
         s.position = {7, 3};
       },
       [](LabelWidget& l) {
         l.SetPosition({7, 3});
       }},
      {"the size",
       [](Settings& s) {
         s.size = {60, 8};
       },
       [](LabelWidget& l) {
         l.SetSize({60, 8});
       }},
      {"the alignment", [](Settings& s) { s.alignment = LabelWidget::AlignRight | LabelWidget::AlignBottom; },
       [](LabelWidget& l) { l.SetAlignment(LabelWidget::AlignRight | LabelWidget::AlignBottom); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Settings settings;
    auto live = build(settings);
    const std::vector<testkit::RecordedVertex> first = frame(*live);
    // The second frame has to come before the change, since it is the one drawn from the kept
    // quads; a change made earlier would not test whether they are dropped.
    ASSERT_EQ(frame(*live).size(), first.size());  // warm: drawn from what it kept
    r.act(*live);
    const std::vector<testkit::RecordedVertex> changed = frame(*live);
    r.edit(settings);
    auto fresh = build(settings);
    const std::vector<testkit::RecordedVertex> expected = frame(*fresh);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(changed.size(), expected.size());
    // Guards against a row that proves nothing: had the change no effect on the quads, the live
    // and the fresh label would match even if stale ones were sent.
    bool differsFromFirst = changed.size() != first.size();
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const testkit::RecordedVertex &a = changed[k], &b = expected[k];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.colour == b.colour)
          << "vertex " << k;
      // A change of text may alter the number of glyphs, so the first frame can be shorter than
      // the new one.
      if (k < first.size()) {
        const testkit::RecordedVertex& f = first[k];
        differsFromFirst = differsFromFirst || f.x != a.x || f.y != a.y || f.u != a.u || f.colour != a.colour;
      }
    }
    EXPECT_TRUE(differsFromFirst);  // the change is one the quads show
  }
}

TEST_F(LabelTest, PreferredSizesAddMarginsAndUseTheStylesHeights) {
  // Scrolling: the label asks for no width of its own, so the measures are not raised to it.
  auto label = Make("Hello", {200, 5}, LabelWidget::Scroll);
  // The two numbers are the style's least and greatest heights. The least one sets the content's
  // least height, 2 + 0.5 = 2.5, and the greatest is what the height for an ample width uses, 60
  // pixels.
  TextStyle style = Style(testkit::MountedFonts::kSansMono, 2.0f, 6.0f);
  label->SetTextStyle(style);
  Margins margins;
  margins.left = 1;
  margins.right = 2;
  margins.top = 0.5f;
  margins.bottom = -3;  // becomes 0
  label->SetMargins(margins);
  label->Update(0);
  EXPECT_EQ(label->GetMargins().bottom, 0.0f);
  EXPECT_FLOAT_EQ(label->GetContentMinSize().y, 2.0f + 0.5f);  // the style's least height
  EXPECT_NEAR(label->GetHeightForWidth(100), mono_.LineHeight(60) / kPixelScale + 0.5f, 1e-4f);
  // The height of 4 goes to the text whole, as 40 pixels, with the top margin not taken off. The
  // left and right margins, 1 + 2, are then added to the width.
  EXPECT_NEAR(label->GetWidthForHeight(4), MonoWidth(5, 40) + 3.0f, 1e-4f);
}

TEST_F(LabelTest, TheSameMarginsAgainLeaveTheLabelClean) {
  // NaN is unequal even to itself, so margins compared as given would count as changed at each
  // call.
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    float given;
    float stored;
  };
  const Case cases[] = {{"negative", -3, 0}, {"zero", 0, 0}, {"positive", 1.5f, 1.5f}, {"not a number", nan, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto label = Make("Hello", {200, 5});
    Margins margins;
    margins.left = c.given;
    // The right margin makes the first call a change in each row, including those where the other
    // three are stored as 0.
    margins.right = 2;
    margins.top = c.given;
    margins.bottom = c.given;
    label->SetMargins(margins);
    EXPECT_TRUE(label->IsLayoutDirty());
    EXPECT_EQ(label->GetMargins().left, c.stored);
    EXPECT_EQ(label->GetMargins().bottom, c.stored);
    label->Update(0);
    ASSERT_FALSE(label->IsLayoutDirty());
    // The values must be brought to their stored form before they are compared: -3 is stored as 0,
    // and comparing the raw -3 with that 0 would dirty the layout again.
    label->SetMargins(margins);
    EXPECT_FALSE(label->IsLayoutDirty());
    // Other margins are a change.
    margins.right = 3;
    label->SetMargins(margins);
    EXPECT_TRUE(label->IsLayoutDirty());
  }
}

TEST_F(LabelTest, CloneKeepsTheSettingsAndLaysOutAfresh) {
  auto label = Make("Hello", {40, 5}, LabelWidget::Scroll);
  label->SetIcon(WideIcon());
  label->SetScrollSpeed(3.0f);
  label->SetAlignment(LabelWidget::AlignRight);
  label->spacing = 2.0f;
  label->Update(0);
  auto copy = std::static_pointer_cast<LabelWidget>(label->Clone());
  EXPECT_STREQ(copy->GetText().CStr(), "Hello");
  EXPECT_EQ(copy->GetTextPolicy(), LabelWidget::Scroll);
  EXPECT_EQ(copy->GetScrollSpeed(), 3.0f);
  EXPECT_EQ(copy->GetAlignment(), static_cast<std::uint32_t>(LabelWidget::AlignRight));
  EXPECT_EQ(copy->spacing, 2.0f);
  EXPECT_TRUE(copy->GetTextStyle() == label->GetTextStyle());
  // The copy points to the same sprite bank as the original, not to a duplicate of it.
  EXPECT_EQ(copy->GetIcon().bank, bank_);
  // Settings are copied but the layout is not: the copy has no runs and is dirty until its own
  // Update, which then arrives at the same text size.
  EXPECT_TRUE(copy->GetRuns().empty());
  EXPECT_TRUE(copy->IsLayoutDirty());
  copy->Update(0);
  EXPECT_EQ(copy->GetTextSize(), label->GetTextSize());
}

}  // namespace
