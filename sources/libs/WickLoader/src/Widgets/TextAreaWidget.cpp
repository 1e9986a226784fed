/*
 * Wraps and draws multi-line text, with layout kept apart from drawing. Setters that affect
 * wrapping only mark the layout dirty; Update does the work once, laying out glyph runs in pixels
 * and storing their size in layout units. Render draws the stored runs at the aligned point.
 * Measuring and drawing share one text context, whose style is therefore reloaded before each use.
 */
#include "WickLoader/Widgets/TextAreaWidget.h"

#include <limits>

#include "WickLoader/GUIManager.h"
#include "WickLoader/GuiText.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "core/FloatCompare.h"
#include "video/Painter.h"
#include "text/PainterTextAdapter.h"

namespace {

// The smallest normal float: widths at or below it count as none.
constexpr float kTiny = std::numeric_limits<float>::min();

// Without a GUI manager the height is 0, and so is the font height LoadParams asks for.
float ScreenHeight() {
  const GUIManager* gui = GUIManager::Instance();
  return gui ? gui->screenSize.y : 0.0f;
}

}  // namespace

TextAreaWidget::TextAreaWidget(const kiv::String& text) : text_(text) { kiv::Locale::Normalize(layoutLocale_); }

bool TextAreaWidget::IsChinese(const kiv::Locale& locale) { return locale.language == kiv::Locale::Pack2("zh"); }

void TextAreaWidget::SetText(const kiv::String& text) {
  if (text == text_) return;
  text_ = text;
  layoutDirty_ = true;
}

void TextAreaWidget::SetTextMaterial(const kiv::video::Material& material) { textMaterial_ = material; }

void TextAreaWidget::SetTextStyle(const TextStyle& style) {
  if (style == textStyle_) return;
  textStyle_ = style;
  layoutDirty_ = true;
}

// Leaves the layout clean, since the stored runs do not depend on the flags.
void TextAreaWidget::SetAlignment(std::uint32_t flags) { alignment_ = flags; }

void TextAreaWidget::SetFontHeightFactor(float factor) {
  if (factor == fontHeightFactor_) return;
  fontHeightFactor_ = factor;
  layoutDirty_ = true;
}

void TextAreaWidget::SetSize(Vec2 size) {
  if (StoreClampedSize(size)) layoutDirty_ = true;
}

TextStyle* TextAreaWidget::ActiveStyle() { return TextStyle::OwnOrDefault(textStyle_); }

kiv::String TextAreaWidget::ResolveText() const {
  kiv::String localized;
  if (LookUpGuiTextKey(text_, localized)) return localized;
  // The renderer reads "#FF0000" as a colour: the missing key shows in red.
  if (IsGuiTextKey(text_)) return kiv::String::PrependCStr("#FF0000", text_);
  return text_;
}

bool TextAreaWidget::LoadParams() {
  TextStyle* style = ActiveStyle();
  if (!style) return false;
  // With the default factor of 0.1, a screen 720 high gives a font height of 72. The whole style
  // is replaced, so a shrink applied to the context earlier is lost and has to be applied again.
  textContext_.style = style->MakeRenderParams(ScreenHeight() * fontHeightFactor_);
  return true;
}

void TextAreaWidget::Update(std::uint32_t) {
  const kiv::Locale locale = GUIManager::CurrentLocale();
  if (locale != layoutLocale_) {
    layoutLocale_ = locale;
    textContext_.characterWrapping = IsChinese(locale) ? 1 : 0;
    layoutDirty_ = true;
  }
  const float scale = PixelScale();
  // The dirty flag starts out true, so the first Update lays out whatever the scale is.
  if (scale == lastPixelScale_ && !layoutDirty_) return;
  lastPixelScale_ = scale;
  // Cleared before OnSizeLimitsChanged is called below, so a change made during that call marks
  // the layout dirty again for the next Update.
  layoutDirty_ = false;
  runs_.clear();
  textContext_.characterWrapping = IsChinese(locale) ? 1 : 0;

  Vec2 measured;
  const kiv::String resolved = ResolveText();
  // Empty text or a missing style leaves no runs and a measured size of 0, and Render then draws
  // nothing.
  if (!resolved.IsEmpty() && LoadParams()) {
    // Wrapping happens in pixels and the result is divided back: at scale 2 a width of 300 wraps
    // at 600, and a measured 580 by 90 is stored as 290 by 45.
    textContext_.Layout(runs_, resolved.CStr(), scale * size_.x);
    const kiv::TextSize size = textContext_.MeasureLayout(runs_);
    measured = {size.width / scale, size.height / scale};
  }
  float keptWidth = measured.x;
  textScale_ = 1.0f;
  // With a width of 200 and a word measuring 250, textScale_ becomes 0.8 and the kept width 200.
  // The tests against kTiny keep a widget that has no width yet from shrinking its text to
  // nothing.
  if (size_.x > kTiny && measured.x > kTiny && measured.x > size_.x) {
    // A word longer than the line: the whole text shrinks to the width.
    textScale_ = size_.x / measured.x;
    keptWidth = size_.x;
  }
  // Rounding differences are ignored, so a new layout with practically the same result does not
  // call OnSizeLimitsChanged again.
  if (!kiv::NearlyEqual(keptWidth, textWidth_) || !kiv::NearlyEqual(measured.y, textHeight_)) {
    textWidth_ = keptWidth;
    textHeight_ = measured.y;
    OnSizeLimitsChanged();
  }
}

void TextAreaWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  const GUIManager* gui = GUIManager::Instance();
  if (runs_.empty() || !gui) return;
  painter.SetMaterial(textMaterial_.HasTechnique() ? textMaterial_ : gui->textMaterial);
  std::uint32_t flags = alignment_;
  // The two tests are independent: when both hold, the flags are swapped twice.
  if (gui->rightToLeft) flags = LabelWidget::SwapLeftRight(flags);
  if (invertedAlignmentForRTL && GUIManager::IsRightToLeftLanguage()) flags = LabelWidget::SwapLeftRight(flags);
  const float ps = gui->pixelScale;
  const Vec2 g = GetGlobalPosition();
  float x = g.x * ps, y = g.y * ps;
  // Moves the anchor, not the text: DrawLayout gets the same flags and aligns to this point. With
  // g.x 10, width 100 and ps 2, left is 20, centre 120 and right 220.
  if (flags & LabelWidget::AlignHCenter) {
    x += size_.x * ps * 0.5f;
  } else if (flags & LabelWidget::AlignRight) {
    x += size_.x * ps;
  }
  if (flags & LabelWidget::AlignVCenter) {
    y += size_.y * ps * 0.5f;
  } else if (flags & LabelWidget::AlignBottom) {
    y += size_.y * ps;
  }
  // GetHeightForWidth may have left a shrunk style in the context. Starting from fresh parameters
  // also keeps textScale_ from compounding frame after frame.
  if (!LoadParams()) return;
  textContext_.style.scale *= textScale_;
  kiv::video::PainterTextAdapter adapter(painter);
  textContext_.DrawLayout(adapter, runs_, x, y, flags);
}

Vec2 TextAreaWidget::GetContentMinSize() const { return {textWidth_, textHeight_}; }

float TextAreaWidget::GetWidthForHeight(float) { return 0.0f; }

float TextAreaWidget::GetHeightForWidth(float w) {
  // For the current width and a clean layout, Update's result is reused without measuring.
  if (w == size_.x && !layoutDirty_) return textHeight_;
  if (!LoadParams()) return 0.0f;
  const float scale = PixelScale();
  const kiv::String resolved = ResolveText();
  // Only measures: runs_ and the stored size stay those of the real width.
  const kiv::TextSize measured = textContext_.MeasureText(resolved.CStr(), scale * w);
  const float tw = measured.width / scale;
  if (size_.x > kTiny && tw > kTiny && tw > size_.x) {
    textContext_.style.scale *= size_.x / tw;
    return textContext_.MeasureText(resolved.CStr(), scale * w).height / scale;
  }
  return measured.height / scale;
}

// The runs and measured size are not copied. The copy's dirty flag is still true, so its first
// Update lays out even though the pixel scale and locale already match.
std::shared_ptr<Widget> TextAreaWidget::Clone() const {
  auto copy = std::make_shared<TextAreaWidget>(text_);
  copy->CopyBase(*this);
  copy->textStyle_ = textStyle_;
  copy->textMaterial_ = textMaterial_;
  copy->fontHeightFactor_ = fontHeightFactor_;
  copy->lastPixelScale_ = lastPixelScale_;
  copy->layoutLocale_ = layoutLocale_;
  copy->textContext_ = textContext_;
  copy->alignment_ = alignment_;
  copy->invertedAlignmentForRTL = invertedAlignmentForRTL;
  return copy;
}
