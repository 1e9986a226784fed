#pragma once
// TextAreaWidget: a text of several lines. It wraps the text at its own width, sizes the font by a
// factor of the screen height and reports the height the wrapped text needs to its parent's
// layout. Texts that begin with "$" are localisation keys; a key the text table lacks is shown in
// red with its "$". A word longer than a line shrinks the whole text to the width (the reported
// height stays the unshrunk one). It lays out again when the text, style, size, font height
// factor, locale or pixel scale change; for Chinese, lines break between any two characters.
//
// Each text area has its own text-render context, so text areas share no font state with labels.
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/Widget.h"
#include "text/Locale.h"
#include "text/TextLayout.h"
#include "text/TextRenderer.h"
#include "video/technique/Material.h"

class TextAreaWidget : public Widget {
  DECLARE_TYPE_IDENTITY(TextAreaWidget, "TextAreaWidget", Widget)

 public:
  explicit TextAreaWidget(const kiv::String& text = kiv::String());

  // Nothing when it is the same text (ASCII case ignored).
  virtual void SetText(const kiv::String& text);
  // The material of the glyphs; while unset the GUI manager's text material is used.
  virtual void SetTextMaterial(const kiv::video::Material& material);
  // Nothing when every field but the kept font is equal.
  virtual void SetTextStyle(const TextStyle& style);
  // The label's alignment flags; applied when drawing (default 4: left, first baseline on the top
  // edge).
  virtual void SetAlignment(std::uint32_t flags);

  void SetSize(Vec2 size) override;
  // Always 0: a text area asks for no width of its own.
  float GetWidthForHeight(float height) override;
  // The height of the text wrapped at that width.
  float GetHeightForWidth(float width) override;
  // The measured size of the wrapped text.
  Vec2 GetContentMinSize() const override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The settings, text, style and context; a fresh layout.
  std::shared_ptr<Widget> Clone() const override;

  // The font height as a fraction of the screen height; a change lays out again.
  void SetFontHeightFactor(float factor);

  const kiv::String& GetText() const { return text_; }
  const TextStyle& GetTextStyle() const { return textStyle_; }
  std::uint32_t GetAlignment() const { return alignment_; }
  float GetFontHeightFactor() const { return fontHeightFactor_; }
  Vec2 GetTextSize() const { return {textWidth_, textHeight_}; }
  float GetTextScale() const { return textScale_; }
  const std::vector<kiv::ShapedGlyph>& GetRuns() const { return runs_; }
  const kiv::TextRenderer& GetTextContext() const { return textContext_; }
  bool IsLayoutDirty() const { return layoutDirty_; }

  bool invertedAlignmentForRTL = true;

 private:
  // The style when it names a font for the current language, else the GUI manager's default.
  TextStyle* ActiveStyle();
  // A "$" key's text; a missing key in red ("#FF0000$KEY"); other texts unchanged.
  kiv::String ResolveText() const;
  // The render parameters of the font height (screen height x fontHeightFactor) in the context;
  // false without a style.
  bool LoadParams();
  static bool IsChinese(const kiv::Locale& locale);

  kiv::String text_;
  std::vector<kiv::ShapedGlyph> runs_;
  bool layoutDirty_ = true;
  TextStyle textStyle_;
  kiv::video::Material textMaterial_;
  float textWidth_ = 0.0f, textHeight_ = 0.0f;
  float fontHeightFactor_ = 0.1f;
  float textScale_ = 1.0f;
  float lastPixelScale_ = 0.0f;
  kiv::Locale layoutLocale_;
  kiv::TextRenderer textContext_;
  std::uint32_t alignment_ = 4;
};
