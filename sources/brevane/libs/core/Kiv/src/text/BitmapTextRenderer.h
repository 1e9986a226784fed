#pragma once
// Measures and draws UTF-8 text with a bitmap font through the painter: whole glyph records, no
// shaping and no bidirectional order. Inline colour codes ("#RRGGBB", "##" for '#'), word or
// character wrapping, alignment, drop shadows and outlines made of offset copies, colour
// gradients, and underline and strike-through bars. A TrueType bitmap font is re-packed when a
// text needs characters it lacks.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "text/Font.h"
#include "text/TextPainter.h"

namespace kiv {

// Alignment flags of the bitmap text renderer (other bits are ignored).
enum BitmapTextAlign : std::uint32_t {
  kBitmapAlignHCenter = 0x01,
  kBitmapAlignVCenter = 0x02,
  kBitmapAlignRight = 0x08,
  kBitmapAlignBottom = 0x20,
};

class BitmapTextRenderer {
 public:
  using GlyphList = std::vector<const FontChar*>;  // null entries: characters without a glyph
  struct Point {
    std::int32_t x = 0, y = 0;
  };

  TextPainter* painter = nullptr;
  std::shared_ptr<Font> font;
  std::uint32_t effect = 0;  // 0 none, 1 drop shadow, other values outline
  std::uint32_t colour = 0xFFFFFFFFu;
  std::uint32_t effectColour = 0;
  std::int32_t effectSize = 1;
  std::int32_t strikeThickness = 0;
  std::int32_t underlineThickness = 0;
  std::uint32_t gradientKind = 0;
  std::uint32_t gradientColour = 0xFFFFFFFFu;
  std::uint8_t characterWrapping = 0;

  // End pen x and total height; (0, 0) for a null or empty text.
  Point MeasureText(const char* text, std::int32_t wrapWidth);
  // End pen position of the text pass; the position itself when nothing is drawn.
  Point DrawText(const char* text, std::int32_t x, std::int32_t y, std::int32_t wrapWidth, std::uint32_t flags);

  // One entry per code point; true when every character has a glyph on a loaded page. A TrueType
  // font is re-packed once per call for missing characters; characters still missing after that
  // do not cause re-packing again.
  bool MapGlyphs(GlyphList& glyphs, const char* text);
  void WrapGlyphs(GlyphList& glyphs, std::int32_t width);
  Point MeasureGlyphs(const GlyphList& glyphs);
  std::int32_t MeasureLineWidth(const GlyphList& glyphs, std::size_t from);
  // Consumes a colour code at i; true (i past the code) when one was read. At "##" i moves to the
  // second '#' and the answer is false.
  bool ReadColourCode(const GlyphList& glyphs, std::size_t& i, std::uint32_t* colourOut) const;
  Point EmitGlyphs(Point pen, Point offset, std::uint32_t colour, std::uint32_t flags, Point start,
                   const GlyphList& glyphs, bool effectPass);

  static bool UsableWrapWidth(std::int32_t width) { return width >= 1 && width <= 9999; }

 private:
  std::int32_t LineSize() const;
  std::int32_t TabAdvance() const;

  std::set<std::uint32_t> unavailable_;  // still missing after a re-pack
  const Font* unavailableFont_ = nullptr;
};

}  // namespace kiv
