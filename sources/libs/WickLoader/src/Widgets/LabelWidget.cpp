/*
 * Turns a label's text, icon and policies into cached sizes, a scroll offset and finally draw
 * calls. Update first moves a running scroll glide, then repeats a stale layout, then decides on
 * the next scroll cycle; the decision comes last because it needs the fresh sizes. Render and
 * PlaceContent only read the cached sizes and runs, so a change of text or style shows fully after
 * the next Update. The measure queries lay out into a separate list and leave the cached runs
 * alone.
 */
#include "WickLoader/Widgets/LabelWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "WickLoader/GuiText.h"
#include "core/FloatCompare.h"
#include "text/TextRenderer.h"
#include "video/Painter.h"
#include "text/PainterTextAdapter.h"

namespace {

// A clip rectangle smaller than this many square pixels draws no text in that frame.
constexpr float kMinClipArea = 0.01f;
// The speed is a divisor in ScrollTrigger and has to stay above 0. At this least speed an overflow
// of 50 units takes 5000 seconds.
constexpr float kMinScrollSpeed = 0.01f;

// The one text-render context of all labels (main thread only). It holds a font only while a
// label lays out or draws.
kiv::TextRenderer& SharedContext() {
  static kiv::TextRenderer context;
  return context;
}

// LayOutText leaves its style set in the context, so LayoutPass, the two measure queries and
// Render call this once they are done with it.
void ResetSharedContext() { SharedContext().style = kiv::TextRenderStyle(); }

// The runs of the measures that must not touch a label's own layout.
std::vector<kiv::ShapedGlyph>& ScratchRuns() {
  // Callers clear the list after use but its storage stays, so repeated measuring does not have to
  // allocate anew. One list is enough as long as no measure starts inside another.
  static std::vector<kiv::ShapedGlyph> runs;
  return runs;
}

bool NearlyZero(float v) { return kiv::NearlyEqual(v, 0.0f); }

// Milliseconds truncated into the tween's range.
std::int32_t ToMilliseconds(float ms) {
  // The negated test sends NaN to 0 as well.
  if (!(ms > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31; anything greater would overflow the cast, so the
  // result stops at the integer maximum.
  if (ms >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(ms);
}

// A rectangle of size (w, h) aligned inside (x0, y0)-(x1, y1) by flags.
Vec2 AlignIn(Vec2 size, Vec2 p0, Vec2 p1, std::uint32_t flags) {
  Vec2 p = p0;
  // A width of 40 between 100 and 200 starts at 130 when centred and at 160 when right-aligned.
  // Content larger than the area is not clamped: centred it sticks out equally on both sides,
  // right-aligned it sticks out on the left.
  if (flags & LabelWidget::AlignHCenter) {
    p.x = p0.x + (p1.x - p0.x - size.x) * 0.5f;
  } else if (flags & LabelWidget::AlignRight) {
    p.x = p0.x + (p1.x - p0.x - size.x);
  }
  if (flags & LabelWidget::AlignVCenter) {
    p.y = p0.y + (p1.y - p0.y - size.y) * 0.5f;
  } else if (flags & LabelWidget::AlignBottom) {
    p.y = p0.y + (p1.y - p0.y - size.y);
  }
  return p;
}

const kiv::String& LeftName() {
  static const kiv::String name("Left");
  return name;
}

const kiv::String& RightName() {
  static const kiv::String name("Right");
  return name;
}

}  // namespace

Vec2 FitSprite(const SpriteDesc& sprite, Vec2 box) {
  if (!sprite.Movie()) return {};
  const SpriteRect source = sprite.GetSourceRect();
  const float sw = source.Width(), sh = source.Height();
  const float w = std::max(box.x, 0.0f), h = box.y;
  if (!(h > 0.0f) || !(sh > 0.0f)) return {};
  // The side with less room sets the factor. A 64 x 32 sprite in a 100 x 100 box compares 1 with
  // 2, so the width decides: k is 100 / 64 = 1.5625 and the result 100 x 50.
  const float k = w / h < sw / sh ? w / sw : h / sh;
  return {sw * k, sh * k};
}

LabelWidget::LabelWidget(const kiv::String& text) : text_(text) {
  kiv::Locale::Normalize(layoutLocale_);
  // Nothing is measured yet and the text width is 0, so even a mirrored label starts without a
  // glide.
  Invalidate();
  // Construction only resets the scrolling: the first cycle waits a whole scroll delay.
  delayLeft_ = 0;
}

// A mirrored glide starts from the width of the last layout, since the new content is measured
// only at the next Update.
void LabelWidget::Invalidate() {
  if (IsMirrored()) {
    scrollSign_ = -1.0f;
    scroll_.from = scroll_.current = -textWidth_;
    scroll_.to = 0.0f;
    scroll_.active = !NearlyZero(textWidth_);
  } else {
    scrollSign_ = 1.0f;
    scroll_.from = scroll_.current = scroll_.to = 0.0f;
    scroll_.active = false;
  }
  scroll_.elapsed = 0;
  // 1 rather than 0, because ScrollTrigger reads 0 as "wait a whole scroll delay". With 1
  // millisecond left the next update that takes any time starts the cycle.
  delayLeft_ = 1;
  layoutDirty_ = true;
}

bool LabelWidget::IsMirrored() const { return invertedAlignmentForRTL && GUIManager::IsRightToLeftLanguage(); }

std::uint32_t LabelWidget::SwapLeftRight(std::uint32_t flags) {
  // Both bits are read before either is cleared, so flags with both or with neither of them come
  // back unchanged, while 4 becomes 32 and 32 becomes 4.
  const std::uint32_t left = flags & AlignLeft, right = flags & AlignRight;
  flags &= ~(AlignLeft | AlignRight);
  if (left) flags |= AlignRight;
  if (right) flags |= AlignLeft;
  return flags;
}

void LabelWidget::SetText(const kiv::String& text) {
  // Without this test a caller that sets the same text every frame would restart the scrolling
  // every frame.
  if (text == text_) return;
  Invalidate();
  text_ = text;
}

void LabelWidget::SetMargins(const Margins& margins) {
  // Compared as stored, so that setting the same negative margins again changes nothing. NaN
  // from a file is stored as 0 too.
  const auto atLeastZero = [](float v) { return v > 0.0f ? v : 0.0f; };
  Margins clamped = margins;
  clamped.top = atLeastZero(margins.top);
  clamped.bottom = atLeastZero(margins.bottom);
  clamped.left = atLeastZero(margins.left);
  clamped.right = atLeastZero(margins.right);
  if (clamped == margins_) return;
  margins_ = clamped;
  Invalidate();
  // The margins are part of GetContentMinSize, so the limits change at once, before the next
  // layout.
  OnSizeLimitsChanged();
}

void LabelWidget::SetTextMaterial(const kiv::video::Material& material) { textMaterial_ = material; }

void LabelWidget::SetAlignment(std::uint32_t flags) {
  if (flags == alignment_) return;
  Invalidate();
  alignment_ = flags;
}

void LabelWidget::SetTextStyle(const TextStyle& style) {
  if (style == textStyle_) return;
  Invalidate();
  textStyle_ = style;
}

void LabelWidget::SetTextPolicy(std::uint32_t policy) {
  if (policy == textPolicy_) return;
  Invalidate();
  textPolicy_ = policy;
  // Only Grow gives the content a minimum width, so a switch of policy can change the size limits.
  OnSizeLimitsChanged();
}

void LabelWidget::SetVerticalTextPolicy(std::uint32_t policy) {
  if (policy == verticalTextPolicy_) return;
  Invalidate();
  verticalTextPolicy_ = policy;
  OnSizeLimitsChanged();
}

void LabelWidget::SetIconLocation(bool right) {
  // The two sides must stay opposite: PlaceContent picks one of them by language each time it
  // runs, which is why no layout is needed here.
  iconLocation_ = right ? 1 : 0;
  iconLocationRTL_ = right ? 0 : 1;
}

void LabelWidget::SetIconLocationByName(const kiv::String& name) { SetIconLocationById(name.GetHash()); }

void LabelWidget::SetIconLocationById(std::uint32_t nameHash) {
  if (nameHash == LeftName().GetHash()) {
    SetIconLocation(false);
  } else if (nameHash == RightName().GetHash()) {
    SetIconLocation(true);
  }
}

void LabelWidget::SetScrollSpeed(float speed) {
  // Written so that NaN also becomes the least speed.
  speed = speed > kMinScrollSpeed ? speed : kMinScrollSpeed;
  if (speed == scrollSpeed_) return;
  Invalidate();
  scrollSpeed_ = speed;
}

void LabelWidget::SetScrollDelay(std::int32_t ms) {
  if (ms == scrollDelay_) return;
  Invalidate();
  scrollDelay_ = ms;
}

// The background fills the label's whole rectangle and takes no part in any measure, so the layout
// stays valid.
void LabelWidget::SetBackground(const SpriteDesc& background) { background_ = background; }

void LabelWidget::SetIcon(const SpriteDesc& icon) {
  icon_ = icon;
  layoutDirty_ = true;
}

void LabelWidget::SetHeightFactor(float factor) {
  if (factor == heightFactor_) return;
  heightFactor_ = factor;
  if (verticalTextPolicy_ == HeightFactor) layoutDirty_ = true;
}

void LabelWidget::SetIconSizeFactor(float factor) {
  iconSizeFactor_ = factor;
  layoutDirty_ = true;
}

void LabelWidget::SetSize(Vec2 size) {
  // Marks the layout directly instead of calling Invalidate, so a resize does not restart a
  // running scroll.
  if (StoreClampedSize(size)) layoutDirty_ = true;
}

TextStyle* LabelWidget::ActiveStyle() { return TextStyle::OwnOrDefault(textStyle_); }

const TextStyle* LabelWidget::ActiveStyle() const { return const_cast<LabelWidget*>(this)->ActiveStyle(); }

kiv::String LabelWidget::ResolveText() const {
  kiv::String localized;
  // A missing key shows as it stands: "$" and the key.
  return LookUpGuiTextKey(text_, localized) ? localized : text_;
}

float LabelWidget::Gaps() const {
  const int parts = (text_.IsEmpty() ? 0 : 1) + (icon_.bank ? 1 : 0);
  return parts > 1 ? static_cast<float>(parts - 1) : 0.0f;
}

// Only the height of the available size is read. The width never affects the shaping; a text that
// is too wide is dealt with afterwards by the text policy.
Vec2 LabelWidget::LayOutText(Vec2 available, std::vector<kiv::ShapedGlyph>& runs) {
  runs.clear();
  if (text_.IsEmpty()) return {};
  const kiv::String resolved = ResolveText();
  TextStyle* style = ActiveStyle();
  if (!style) return {};
  const GUIManager* gui = GUIManager::Instance();
  float requested = available.y;
  if (verticalTextPolicy_ == HeightFactor) {
    // This policy ignores the label's own height: a screen 1080 high and a factor of 0.05 ask for
    // 54.
    requested = (gui ? gui->screenSize.y : 0.0f) * heightFactor_;
  } else if (verticalTextPolicy_ == Fit && NearlyZero(std::fabs(available.y))) {
    return {};
  }
  kiv::TextRenderer& context = SharedContext();
  context.style = style->MakeRenderParams(requested);
  context.Layout(runs, resolved.CStr(), -1.0f);
  const kiv::TextSize measured = context.MeasureLayout(runs);
  const float scale = PixelScale();
  // Answers the requested height instead of the measured one, so the height does not vary with the
  // glyphs in the text. The division by the pixel scale turns pixels into layout units.
  if (verticalTextPolicy_ == HeightFactor) return {measured.width / scale, requested};
  return {measured.width / scale, measured.height / scale};
}

// The order matters: the text is measured first, its height sets the vertical scale and the icon's
// size, and only then can the text policy shrink what is too wide.
void LabelWidget::LayoutPass() {
  const Margins r = Margins::Resolve(margins_, size_);
  const float aw = size_.x - (r.left + r.right);
  const float ah = size_.y - (r.top + r.bottom);
  Vec2 text;
  float scale = 1.0f;
  Vec2 icon;
  if (text_.IsEmpty()) {
    runs_.clear();
    icon = FitSprite(icon_, {aw, ah}) * iconSizeFactor_;
  } else {
    text = LayOutText({aw, ah}, runs_);
    if (verticalTextPolicy_ != Default) {
      // A text without height keeps its scale (a division by 0 would poison every size).
      const float divisor = text.y * std::max(iconSizeFactor_, 1.0f);
      // An icon factor above 1 shrinks the text further: with 40 units of room, a text height of
      // 25 and a factor of 2, the scale is 40 / 50 = 0.8 and the text is drawn 20 high.
      if (divisor > 0.0f) scale = ah / divisor;
    }
    // The unbounded width leaves the text height as the only limit on the icon.
    icon = FitSprite(icon_, {kUnbounded, text.y}) * iconSizeFactor_;
    if (textPolicy_ != Grow) {
      if (aw < icon.x) icon = FitSprite(icon_, {aw, text.y});
      if (textPolicy_ == Scale) {
        // No room at all leaves the scale at 0: a negative one would draw mirrored.
        const float gaps = Gaps();
        // With a top or bottom flag text and icon shrink by the same factor; otherwise the icon
        // keeps its size and the text alone gives way.
        if (alignment_ & (AlignTop | AlignBottom)) {
          const float room = size_.x - (r.left + r.right + spacing * gaps);
          const float need = text.x * scale + icon.x;
          if (room < need) {
            const float k = room > 0.0f ? room / need : 0.0f;
            scale *= k;
            icon = icon * k;
          }
        } else {
          // In a label 200 wide without margins, an icon of 40 and a gap of 10 leave 150 for the
          // text; a text of 300 then gets half its scale.
          const float room = size_.x - (r.left + r.right + icon.x + spacing * gaps);
          const float need = text.x * scale;
          if (room < need) scale *= room > 0.0f ? room / need : 0.0f;
        }
      }
    }
  }
  // The limits are reported only when a result really changed. Reporting can lead to a resize and
  // so to another layout, and without this test layouts could keep causing each other.
  if (!kiv::NearlyEqual(textWidth_, text.x) || !kiv::NearlyEqual(textHeight_, text.y) ||
      !kiv::NearlyEqual(iconWidth_, icon.x) || !kiv::NearlyEqual(iconHeight_, icon.y) || textScale_ != scale) {
    textWidth_ = text.x;
    textHeight_ = text.y;
    iconWidth_ = icon.x;
    iconHeight_ = icon.y;
    textScale_ = scale;
    OnSizeLimitsChanged();
  }
  ResetSharedContext();
}

float LabelWidget::Overflow() const {
  const Margins r = Margins::Resolve(margins_, size_);
  return textScale_ * (textWidth_ + iconWidth_ + spacing * Gaps()) - (size_.x - (r.left + r.right));
}

void LabelWidget::Update(std::uint32_t ms) {
  const kiv::Locale locale = GUIManager::CurrentLocale();
  // Both the localized text and the font depend on the language, so a switch makes the cached runs
  // stale without any setter being called.
  if (locale != layoutLocale_) {
    layoutLocale_ = locale;
    layoutDirty_ = true;
  }
  if (scroll_.active) {
    // Added in 64 bits and capped, so a very long frame cannot wrap the elapsed time to a negative
    // number.
    const std::int64_t elapsed = static_cast<std::int64_t>(scroll_.elapsed) + ms;
    scroll_.elapsed =
        static_cast<std::int32_t>(std::min<std::int64_t>(elapsed, std::numeric_limits<std::int32_t>::max()));
    // A duration of 0 or less ends here too, which keeps the division below away from 0.
    if (scroll_.elapsed >= scroll_.duration) {
      scroll_.current = scroll_.to;
      scroll_.active = false;
    } else if (scroll_.elapsed < 0) {
      scroll_.current = scroll_.from;
    } else {
      // Quadratic ease in and out.
      const float t = 2.0f * static_cast<float>(scroll_.elapsed) / static_cast<float>(scroll_.duration);
      // The two halves meet at t = 1 with e = 0.5. A quarter of the time gives 0.125 of the way,
      // three quarters give 0.875.
      const float e = t < 1.0f ? t * t / 2.0f : -((t - 2.0f) * (t - 2.0f) - 2.0f) / 2.0f;
      scroll_.current = scroll_.from + e * (scroll_.to - scroll_.from);
    }
  }
  if (layoutDirty_) {
    // Cleared first: a size change that the new content size causes asks for another layout.
    layoutDirty_ = false;
    LayoutPass();
  }
  ScrollTrigger(ms);
}

// The caller sets the duration first, since it decides between a jump and a glide. A glide starts
// from the current offset, so the text does not leap when the target changes.
void LabelWidget::RetargetScroll(float target) {
  if (scroll_.duration <= 0) {
    scroll_.current = scroll_.to = target;
    scroll_.active = false;
  } else if (!kiv::NearlyEqual(target, scroll_.to)) {
    scroll_.from = scroll_.current;
    scroll_.to = target;
    scroll_.elapsed = 0;
    scroll_.active = !kiv::NearlyEqual(scroll_.from, target);
  }
}

void LabelWidget::ScrollTrigger(std::uint32_t ms) {
  const float overflow = Overflow();
  // Content that fits again, for example after a resize, goes straight back to offset 0, whatever
  // the policy.
  if (overflow <= 0.0f) {
    scroll_.from = scroll_.current = scroll_.to = 0.0f;
    scroll_.elapsed = 0;
    scroll_.active = false;
    return;
  }
  // The wait is counted only while no glide runs, so the delay lies between the end of one glide
  // and the start of the next.
  if ((textPolicy_ != Scroll && textPolicy_ != ScrollWrap) || scroll_.active) return;
  // 0 starts a new wait. With a delay of 1000 and updates of 16 milliseconds, the first stores 984
  // and the 63rd starts the cycle.
  const std::int64_t delay = delayLeft_ != 0 ? delayLeft_ : scrollDelay_;
  const std::int64_t left = delay - static_cast<std::int64_t>(ms);
  if (left > 0) {
    delayLeft_ = static_cast<std::int32_t>(left);
    return;
  }
  delayLeft_ = 0;
  if (textPolicy_ == ScrollWrap) {
    scroll_.duration = ToMilliseconds(textWidth_ / scrollSpeed_ * 1000.0f);
    scroll_.elapsed = 0;
    if (!IsMirrored()) {
      scroll_.from = scroll_.current = 0.0f;
      // The distance is the text plus a gap of two text heights, the same distance at which Render
      // draws the second copy. For a text of 300 x 20 the glide ends at -340 with the copy exactly
      // where the first began, so the jump back to 0 does not show.
      scroll_.to = -(textWidth_ + 2.0f * textHeight_);
      scroll_.active = !NearlyZero(scroll_.to);
    } else {
      scroll_.from = scroll_.current = -textWidth_;
      scroll_.to = 0.0f;
      scroll_.active = !NearlyZero(textWidth_);
    }
    return;
  }
  // An overflow of 40 units at speed 8 takes 5000 milliseconds. Less than one millisecond
  // truncates to 0, and the text then jumps instead of gliding.
  scroll_.duration = ToMilliseconds(overflow / scrollSpeed_ * 1000.0f);
  if (scroll_.duration == 0) {
    scroll_.active = false;
    scroll_.elapsed = 0;
    scroll_.current = scroll_.to;
  }
  // The sign alternates between the two ends. After an unmirrored Invalidate it is 1 and the
  // target 0 is where the text already stands, so the first cycle moves nothing; the run to
  // -overflow follows after a whole delay.
  RetargetScroll(scrollSign_ > 0.0f ? 0.0f : -overflow);
  scrollSign_ = -scrollSign_;
}

LabelWidget::Placement LabelWidget::PlaceContent() const {
  Placement p;
  const Margins r = Margins::Resolve(margins_, size_);
  const Vec2 g = GetGlobalPosition();
  const Vec2 c0{g.x + r.left, g.y + r.top};
  const Vec2 c1{g.x + size_.x - r.right, g.y + size_.y - r.bottom};
  const GUIManager* gui = GUIManager::Instance();
  // The language is looked up once for both mirrorings (IsMirrored and the icon's side).
  const bool rightToLeftLanguage = GUIManager::IsRightToLeftLanguage();
  p.flags = alignment_;
  if ((gui && gui->rightToLeft) || (invertedAlignmentForRTL && rightToLeftLanguage)) p.flags = SwapLeftRight(p.flags);

  const float gaps = Gaps();
  Vec2 block{textScale_ * (textWidth_ + iconWidth_ + spacing * gaps), textScale_ * std::max(textHeight_, iconHeight_)};
  // Text 60, icon 20 and spacing 5 make a block of 85. Merged and centred in a width of 200 it
  // starts at 57.5; without merging, or when it is too wide, the block takes all 200.
  if (!(mergeContent && block.x <= c1.x - c0.x)) block.x = c1.x - c0.x;
  const Vec2 b0 = AlignIn(block, c0, c1, p.flags);
  const Vec2 b1 = b0 + block;

  const std::uint32_t side = invertedIconLocationForRTL && rightToLeftLanguage ? iconLocationRTL_ : iconLocation_;
  // The strip kept free for the icon includes the spacing only when there is text to separate it
  // from.
  const float cut = iconWidth_ + (!text_.IsEmpty() && icon_.bank ? spacing : 0.0f);
  const Vec2 t0{side == 0 ? b0.x + cut : b0.x, b0.y};
  const Vec2 t1{side == 0 ? b1.x : b1.x - cut, b1.y};
  // The vertical flags were used up in placing the block. Inside it text and icon are both
  // centred, so their middles line up when their heights differ.
  const std::uint32_t textFlags = (p.flags & ~(AlignTop | AlignVCenter | AlignBottom)) | AlignVCenter;
  // The width is capped at the room beside the icon, because Render uses this rectangle as the
  // clip for scrolling text.
  p.textSize = {std::min(textScale_ * textWidth_, t1.x - t0.x), textScale_ * textHeight_};
  p.textPosition = AlignIn(p.textSize, t0, t1, textFlags);

  const Vec2 i0{side == 0 ? b0.x : b1.x - iconWidth_, b0.y};
  const Vec2 i1{side == 0 ? b0.x + iconWidth_ : b1.x, b1.y};
  p.iconSize = {iconWidth_, iconHeight_};
  p.iconPosition = AlignIn(p.iconSize, i0, i1, textFlags);
  return p;
}

void LabelWidget::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  // The sprites' time advances before the test for a GUI manager, so their animations go on even
  // when nothing is drawn.
  background_.Advance(ms);
  icon_.Advance(ms);
  const GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const Vec2 g = GetGlobalPosition();
  const float ps = gui->pixelScale;
  gui->DrawSprite(painter, background_, g, size_);
  const Placement place = PlaceContent();
  if (icon_.bank) {
    const std::uint8_t before = PushClip(painter, g * ps, (g + size_) * ps);
    gui->DrawSprite(painter, icon_, place.iconPosition, place.iconSize);
    PopClip(painter, before);
  }
  if (runs_.empty()) return;

  const float overflow = Overflow();
  const bool clip = overflow > 0.0f || !NearlyZero(scroll_.current);
  std::uint8_t clippingBefore = 0;
  if (clip) {
    const Vec2 p0 = place.textPosition * ps, p1 = (place.textPosition + place.textSize) * ps;
    // Returns before PushClip and before a style is set in the shared context, so there is nothing
    // to undo.
    if ((p1.x - p0.x) * (p1.y - p0.y) < kMinClipArea) return;
    clippingBefore = PushClip(painter, p0, p1);
  }
  painter.SetMaterial(textMaterial_.HasTechnique() ? textMaterial_ : gui->textMaterial);
  const Margins r = Margins::Resolve(margins_, size_);
  // Has to lead to the same font height that LayOutText asked for, since the cached runs were
  // shaped with it. Under HeightFactor the stored text height is that requested height.
  const float fontHeight = verticalTextPolicy_ == HeightFactor ? textHeight_ : size_.y - (r.top + r.bottom);
  TextStyle* style = ActiveStyle();
  const kiv::TextRenderStyle params = style->MakeRenderParams(fontHeight);
  // A scale of 0, which the Scale policy gives when there is no room, must not reach the divisions
  // below.
  if (params.face && !NearlyZero(textScale_)) {
    kiv::TextRenderer& context = SharedContext();
    context.style = params;
    // The glyphs are drawn scaled by textScale around the origin, so the point is divided by it.
    const kiv::video::PainterTransform saved = painter.Transform();
    float scaled[16];
    std::memcpy(scaled, saved.matrix, sizeof scaled);
    for (int k = 0; k < 8; ++k) scaled[k] *= textScale_;
    painter.SetTransform(scaled);
    // With a scale of 0.5 a pixel position of 100 is passed as 200, and the scaled matrix brings
    // it back to 100.
    const float x = (place.textPosition.x + scroll_.current) * ps / textScale_;
    const float y = (place.textPosition.y + place.textSize.y * 0.5f) * ps / textScale_;
    kiv::video::PainterTextAdapter adapter(painter);
    context.DrawLayout(adapter, runs_, x, y, AlignLeft | AlignVCenter, textCaches_[0]);
    if (textPolicy_ == ScrollWrap && overflow > 0.0f) {
      // The copy that follows the text round; its distance must match the glide's length in
      // ScrollTrigger, or the text would jump at the start of a cycle.
      context.DrawLayout(adapter, runs_, x + (textWidth_ + 2.0f * textHeight_) * ps / textScale_, y,
                         AlignLeft | AlignVCenter, textCaches_[1]);
    }
    painter.SetTransform(saved.matrix);
  }
  if (clip) PopClip(painter, clippingBefore);
  ResetSharedContext();
}

Vec2 LabelWidget::GetContentMinSize() const {
  const float gaps = Gaps();
  // The other policies can cope with any width, so they ask for none. The Grow width comes from
  // the last layout; after a text change it is out of date until LayoutPass has run.
  const float width = textPolicy_ == Grow ? textScale_ * (textWidth_ + iconWidth_ + spacing * gaps) : 0.0f;
  float height = 0.0f;
  if (verticalTextPolicy_ == HeightFactor) {
    height = textScale_ * std::max(textHeight_, iconHeight_);
  } else if (!text_.IsEmpty()) {
    if (const TextStyle* style = ActiveStyle()) {
      height = style->minHeight * style->GetFontHeight() * std::max(iconSizeFactor_, 1.0f);
    }
  }
  return Margins::AroundMinimum(margins_, {width, height});
}

float LabelWidget::GetWidthForHeight(float h) {
  float iconWidth = 0.0f, textWidth = 0.0f;
  if (!text_.IsEmpty()) {
    // Uses the scratch list because a parent may ask for widths at heights the label never gets,
    // and the runs that Render draws must stay as they are.
    const Vec2 t = LayOutText({kUnbounded, h}, ScratchRuns());
    float k = 1.0f;
    if (verticalTextPolicy_ != Default) {
      const float divisor = t.y * std::max(iconSizeFactor_, 1.0f);
      if (divisor > 0.0f) k = h / divisor;
    }
    iconWidth = FitSprite(icon_, {kUnbounded, t.y * k}).x;
    textWidth = t.x * k;
    ScratchRuns().clear();
    ResetSharedContext();
  } else {
    iconWidth = FitSprite(icon_, {kUnbounded, h}).x;
  }
  const float w =
      Margins::AroundMinimum(margins_, {iconSizeFactor_ * iconWidth + textWidth + spacing * Gaps(), 0.0f}).x;
  // The maximum is applied last and wins if the two limits contradict each other.
  return std::min(std::max(w, GetMinSize().x), GetMaxSize().x);
}

// A text is one line, so its height comes from the style and the width is ignored; only a label
// without text follows the width, through its icon's proportions.
float LabelWidget::GetHeightForWidth(float w) {
  float c = 0.0f;
  if (!text_.IsEmpty()) {
    const TextStyle* style = ActiveStyle();
    const float a = style ? style->maxHeight * style->GetFontHeight() : 0.0f;
    const float th = LayOutText({kUnbounded, a}, ScratchRuns()).y;
    // A factor above 1 makes the icon the taller part: a text height of 20 with 1.5 answers 30,
    // with 0.5 still 20.
    c = std::max(th, th * iconSizeFactor_);
    ScratchRuns().clear();
    ResetSharedContext();
  } else {
    c = FitSprite(icon_, {w, kUnbounded}).y;
  }
  const float h = Margins::AroundMinimum(margins_, {0.0f, c}).y;
  return std::min(std::max(h, GetMinSize().y), GetMaxSize().y);
}

// Assigns the members directly, which avoids a scroll reset and a limits notice for each one. A
// setting added to the class has to be added here too, or clones fall back to its default.
void LabelWidget::CopyLabel(const LabelWidget& o) {
  CopyBase(o);
  margins_ = o.margins_;
  text_ = o.text_;
  alignment_ = o.alignment_;
  invertedAlignmentForRTL = o.invertedAlignmentForRTL;
  textStyle_ = o.textStyle_;
  textMaterial_ = o.textMaterial_;
  background_ = o.background_;
  icon_ = o.icon_;
  textPolicy_ = o.textPolicy_;
  verticalTextPolicy_ = o.verticalTextPolicy_;
  iconLocation_ = o.iconLocation_;
  iconLocationRTL_ = o.iconLocationRTL_;
  invertedIconLocationForRTL = o.invertedIconLocationForRTL;
  scrollSign_ = o.scrollSign_;
  scrollDelay_ = o.scrollDelay_;
  scrollSpeed_ = o.scrollSpeed_;
  heightFactor_ = o.heightFactor_;
  spacing = o.spacing;
  iconSizeFactor_ = o.iconSizeFactor_;
  layoutLocale_ = o.layoutLocale_;
  mergeContent = o.mergeContent;
  // 0 makes the clone wait a whole scroll delay before its first cycle, as a newly built label
  // does.
  delayLeft_ = 0;
  layoutDirty_ = true;
}

std::shared_ptr<Widget> LabelWidget::Clone() const {
  auto copy = std::make_shared<LabelWidget>(text_);
  copy->CopyLabel(*this);
  return copy;
}
