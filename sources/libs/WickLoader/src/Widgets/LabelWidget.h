#pragma once
// LabelWidget: one line of text with an optional icon beside it and an optional background sprite
// behind both. The text is fitted into the rectangle that the parent's layout gives: a text policy
// says what happens when it is wider than the room (the label grows, scrolls back and forth,
// scrolls round like a marquee, or shrinks), a vertical policy says how tall it is drawn. Texts
// that begin with "$" are localisation keys; for Arabic the alignment, the icon side and the
// scrolling direction mirror.
//
// The text is laid out once into cached glyph runs and measured; the layout is repeated only at
// the next update after something it depends on changed (setters compare first, sizes with the
// nearly-equal test), including the locale, so several changes in a frame cost one layout. Drawing
// uses the cached runs and sizes. All labels share one text-render context, which holds a font
// only while a label lays out or draws.
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/Margins.h"
#include "WickLoader/Widgets/Widget.h"
#include "text/Locale.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "video/technique/Material.h"

class LabelWidget : public Widget {
  DECLARE_TYPE_IDENTITY(LabelWidget, "LabelWidget", Widget)

 public:
  // Alignment flags, shared with the text renderer, the text area and the switch. Horizontally 8
  // wins over 32 and neither means left; vertically 16 wins over 64 and neither means top.
  enum Alignment : std::uint32_t {
    AlignTop = 2,
    AlignLeft = 4,
    AlignHCenter = 8,
    AlignVCenter = 16,
    AlignRight = 32,
    AlignBottom = 64,
    AlignCenter = AlignHCenter | AlignVCenter,
  };
  enum TextPolicy : std::uint32_t { Grow = 0, Scroll = 1, ScrollWrap = 2, Scale = 3 };
  enum VerticalTextPolicy : std::uint32_t { Default = 0, HeightFactor = 1, Fit = 2 };
  // A box width that stands for an unbounded width.
  static constexpr float kUnbounded = 10000.0f;

  // The horizontal scrolling offset (layout units, negative moves the text left) and its glide.
  struct ScrollTween {
    float from = 0.0f;
    float current = 0.0f;
    float to = 0.0f;
    std::int32_t duration = 1000;  // milliseconds
    std::int32_t elapsed = 0;
    bool active = false;
  };

  // Where the content sits, from the cached sizes: rectangles in global layout units, and the
  // alignment flags after mirroring.
  struct Placement {
    Vec2 textPosition, textSize;
    Vec2 iconPosition, iconSize;
    std::uint32_t flags = 0;
  };

  explicit LabelWidget(const kiv::String& text = kiv::String());

  // Nothing when it is the same text (ASCII case ignored).
  virtual void SetText(const kiv::String& text);
  // Values below 0 become 0; a change asks the parent for layout.
  virtual void SetMargins(const Margins& margins);
  // The material of the glyphs; while unset the GUI manager's text material is used.
  virtual void SetTextMaterial(const kiv::video::Material& material);
  virtual void SetAlignment(std::uint32_t flags);
  // Nothing when every field but the kept font is equal.
  virtual void SetTextStyle(const TextStyle& style);
  virtual void SetTextPolicy(std::uint32_t policy);
  virtual void SetVerticalTextPolicy(std::uint32_t policy);
  // Moves the icon to the right of the text (left when mirrored) or to its left; no new layout.
  virtual void SetIconLocation(bool right);
  // By the name hash: "Left" and "Right" act, other names are ignored.
  virtual void SetIconLocationByName(const kiv::String& name);
  virtual void SetIconLocationById(std::uint32_t nameHash);
  // Layout units per second, at least 0.01.
  virtual void SetScrollSpeed(float speed);
  virtual void SetScrollDelay(std::int32_t ms);
  virtual const SpriteDesc& GetBackground() const { return background_; }
  virtual SpriteDesc& GetBackground() { return background_; }
  virtual void SetBackground(const SpriteDesc& background);
  virtual SpriteDesc& GetIcon() { return icon_; }
  // Lays out again at the next update (the scrolling goes on).
  virtual void SetIcon(const SpriteDesc& icon);

  void SetSize(Vec2 size) override;
  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;
  Vec2 GetContentMinSize() const override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The settings, text, style, material and sprites; a fresh layout and scrolling.
  std::shared_ptr<Widget> Clone() const override;

  // The height as a fraction of the screen height for the HeightFactor policy; a change lays out
  // again when that policy is in use.
  void SetHeightFactor(float factor);
  // The icon's size as a factor of the text height; lays out again.
  void SetIconSizeFactor(float factor);

  // The rectangles of text and icon from the cached sizes (what Render draws).
  Placement PlaceContent() const;
  // Whether the alignment and the scrolling mirror: Arabic with invertedAlignmentForRTL.
  bool IsMirrored() const;
  // The flags with left and right exchanged.
  static std::uint32_t SwapLeftRight(std::uint32_t flags);

  const kiv::String& GetText() const { return text_; }
  const Margins& GetMargins() const { return margins_; }
  std::uint32_t GetAlignment() const { return alignment_; }
  const TextStyle& GetTextStyle() const { return textStyle_; }
  std::uint32_t GetTextPolicy() const { return textPolicy_; }
  std::uint32_t GetIconLocation() const { return iconLocation_; }
  float GetScrollSpeed() const { return scrollSpeed_; }
  // The measured text (before the text scale) and the icon's drawn size, layout units.
  Vec2 GetTextSize() const { return {textWidth_, textHeight_}; }
  Vec2 GetIconSize() const { return {iconWidth_, iconHeight_}; }
  float GetTextScale() const { return textScale_; }
  const ScrollTween& GetScroll() const { return scroll_; }
  const std::vector<kiv::ShapedGlyph>& GetRuns() const { return runs_; }
  bool IsLayoutDirty() const { return layoutDirty_; }

  // Gap between icon and text, layout units.
  float spacing = 0.0f;
  // Icon and text aligned together as one block when it fits (else the block fills the width).
  bool mergeContent = false;
  bool invertedAlignmentForRTL = true;
  bool invertedIconLocationForRTL = true;

 protected:
  // Copies what a clone takes over (see Clone) into this fresh label.
  void CopyLabel(const LabelWidget& other);
  // Resets the scrolling (mirrored: a glide from -textWidth to 0 starts) and asks for a layout at
  // the next update, with the first scroll cycle due then.
  void Invalidate();

  SpriteDesc background_;
  SpriteDesc icon_;
  TextStyle textStyle_;
  bool layoutDirty_ = true;

 private:
  // The label's style when it names a font for the current language, else the GUI manager's
  // default (null without a GUI manager).
  TextStyle* ActiveStyle();
  const TextStyle* ActiveStyle() const;
  // The text to show: a "$" key's localized text, a missing key as it stands, others unchanged.
  kiv::String ResolveText() const;
  // Lays the resolved text out as one line into `runs` for an available size; answers its size.
  Vec2 LayOutText(Vec2 available, std::vector<kiv::ShapedGlyph>& runs);
  void LayoutPass();
  void ScrollTrigger(std::uint32_t ms);
  void RetargetScroll(float target);
  // How much wider than the room the content is (0 or less: it fits).
  float Overflow() const;
  // One less than the parts present (text, icon sprite), at least 0.
  float Gaps() const;

  Margins margins_;
  kiv::String text_;
  std::vector<kiv::ShapedGlyph> runs_;
  // What the text's draws sent to the painter (the second for the scrolling copy): a label drawn
  // again unchanged sends the same quads without placing its glyphs anew.
  kiv::TextLayoutCache textCaches_[2];
  std::uint32_t alignment_ = AlignCenter;
  kiv::video::Material textMaterial_;
  float textWidth_ = 0.0f, textHeight_ = 0.0f;
  float iconWidth_ = 0.0f, iconHeight_ = 0.0f;
  std::uint32_t textPolicy_ = Grow;
  std::uint32_t verticalTextPolicy_ = Default;
  std::uint32_t iconLocation_ = 0;
  std::uint32_t iconLocationRTL_ = 1;
  ScrollTween scroll_;
  float scrollSign_ = 1.0f;
  std::int32_t delayLeft_ = 0;
  std::int32_t scrollDelay_ = 1000;
  float scrollSpeed_ = 8.0f;
  float heightFactor_ = 0.05f;
  float textScale_ = 1.0f;
  float iconSizeFactor_ = 1.0f;
  kiv::Locale layoutLocale_;
};

// The largest size of the sprite's aspect ratio (its current frame's) that fits into the box;
// (0, 0) without a sprite or with no height to fit into.
Vec2 FitSprite(const SpriteDesc& sprite, Vec2 box);
