#pragma once
// TextStyle: how a widget's text looks: the font file (with separate fonts for Thai and Arabic
// text), the range of font heights, the colours and colour mode, and a shadow or outline effect.
// Labels, buttons, switches and text areas hold one; GUI files define them; the GUI manager keeps
// a default one for widgets whose own style is empty (no main font name).
//
// MakeRenderParams turns a requested height (layout units) into the text renderer's style: the
// height is clamped to the style's range and, above 8 pixels, snapped to whole layout units or
// whole units plus 6 pixels, so that few distinct glyph sizes are rendered; the renderer then
// scales the snapped glyphs back to the requested height.
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "text/TextRenderer.h"

namespace kiv {
class FontFace;
}

class TextStyle {
 public:
  enum Effect : std::uint32_t { Normal = 0, Shadow = 1, Outline = 2 };
  enum ColorMode : std::uint32_t {
    ColorNormal = 0,
    GradientLeftRight = 1,
    GradientRightLeft = 2,
    GradientTopBottom = 3,
    GradientBottomTop = 4
  };

  // A font file name with the factor its heights are multiplied by.
  struct FontEntry {
    kiv::String name;
    float scale = 1.0f;
    bool operator==(const FontEntry&) const = default;
  };

  // "- None -": the name GUI files give an unset font; it counts as no name.
  static const kiv::String& NoFontName();
  // Whether the entry names a font (neither empty nor "- None -").
  static bool IsSet(const FontEntry& entry);

  // The entry of the current language (Arabic, Thai, else the main one), falling back to the main
  // entry when that one is unset.
  const FontEntry& ChosenEntry() const;
  const kiv::String& GetFontName() const { return ChosenEntry().name; }
  // The chosen entry's scale times the GUI manager's uiScale.
  float GetFontHeight() const;
  // Whether the style names a font for the current language; widgets use the GUI manager's
  // default style when it does not.
  bool HasFontName() const { return IsSet(ChosenEntry()); }
  // The style itself when it names a font for the current language, else the GUI manager's
  // default style (null without a GUI manager): the style a widget's text is drawn with.
  static TextStyle* OwnOrDefault(TextStyle& style);
  // The renderer's style for a requested height; loads and keeps the font when the chosen name
  // differs from the one kept (a failed load leaves no font, and the next call tries again).
  kiv::TextRenderStyle MakeRenderParams(float height);

  // Every field but the kept font.
  bool operator==(const TextStyle& other) const;
  bool operator!=(const TextStyle& other) const { return !(*this == other); }

  std::shared_ptr<kiv::FontFace> font;  // the font last loaded for this style
  FontEntry fontName;
  FontEntry fontNameTH;
  FontEntry fontNameAR;
  std::uint32_t effect = Normal;
  std::uint32_t colorMode = ColorNormal;
  std::uint32_t primaryColor = 0;    // 0xAARRGGBB
  std::uint32_t secondaryColor = 0;  // second colour of gradients
  std::uint32_t effectColor = 0;     // shadow or outline
  std::uint32_t effectThickness = 0;
  float minHeight = 0.0f;  // factors of GetFontHeight, layout units
  float maxHeight = 0.0f;
};
