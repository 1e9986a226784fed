#pragma once
// Measures and draws UTF-8 text with a TrueType face through the painter: the text is scanned,
// wrapped, put in visual order and shaped (TextRenderer::Layout), then placed line by line with
// alignment, looked up in the face's glyph atlas and emitted as textured quads, first an outline
// or drop-shadow pass when the style asks for one, then the text itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "text/FontFace.h"
#include "text/TextLayout.h"
#include "text/TextPainter.h"

namespace kiv {

// The renderer's style record (the GUI fills it from its widgets' text style).
struct TextRenderStyle {
  std::shared_ptr<FontFace> face;
  std::uint32_t pixelSize = 10;
  float scale = 1.0f;
  std::uint32_t effect = 0;  // 0 none, 1 drop shadow, other values outline
  std::uint32_t colour = 0xFFFFFFFFu;
  std::uint32_t effectColour = 0;
  std::int32_t effectSize = 1;
  std::uint32_t gradientKind = 0;  // 0 none, 1-4 (see GradientColours)
  std::uint32_t gradientColour = 0xFFFFFFFFu;
};

// Alignment flags of this renderer (other bits are ignored).
enum TextAlign : std::uint32_t {
  kTextAlignTop = 0x02,
  kTextAlignHCenter = 0x08,
  kTextAlignVCenter = 0x10,
  kTextAlignRight = 0x20,
  kTextAlignBottom = 0x40,
};

struct TextSize {
  float width = 0, height = 0;
};

struct TextPen {
  float x = 0, y = 0;
};

struct PlacedGlyph {
  const AtlasGlyph* entry = nullptr;
  std::uint32_t shapedIndex = 0;
  std::uint32_t colour = 0;
  float x = 0, y = 0;
};

// Per-pass context of TextRenderer::PlaceGlyphs.
struct PlacementContext {
  std::vector<PlacedGlyph>* placed = nullptr;  // null: measuring
  bool singleLine = false;
  std::uint32_t colour = 0;
  TextRenderStyle style;
  std::uint32_t flags = 0;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// What one DrawLayout sent to its painter, kept by a caller that draws the same text in the same
// place frame after frame (a label). While the glyphs, the style, the place, the alignment and the
// atlas are the same, DrawLayout sends the kept calls again instead of placing every glyph anew:
// the painter gets the very calls it got the first time.
struct TextLayoutCache {
  enum Kind : std::uint8_t { kPass, kTexture, kQuads };
  struct Step {
    Kind kind;
    std::uint32_t count;  // kTexture: index into textures; kQuads: quads from the next ones kept
  };
  bool valid = false;
  bool missed = false;  // a glyph the atlas did not hold was left out while keeping
  std::vector<ShapedGlyph> shaped;
  TextRenderStyle style;
  float x = 0, y = 0;
  std::uint32_t flags = 0;
  const GlyphAtlas* atlas = nullptr;
  std::uint32_t atlasGeneration = 0;
  TextPen pen;
  std::vector<Step> steps;
  std::vector<std::shared_ptr<video::Texture>> textures;
  std::vector<video::PainterVertex> vertices;  // four a quad, in the order DrawQuad takes them

  void Clear();
};

class TextRenderer {
 public:
  TextRenderStyle style;
  std::uint8_t characterWrapping = 0;

  TextSize MeasureText(const char* text, float wrapWidth);
  void Layout(std::vector<ShapedGlyph>& shaped, const char* text, float wrapWidth);
  TextSize MeasureLayout(const std::vector<ShapedGlyph>& shaped);
  TextPen DrawText(TextPainter& painter, const char* text, float x, float y, std::uint32_t flags, float wrapWidth);
  TextPen DrawLayout(TextPainter& painter, const std::vector<ShapedGlyph>& shaped, float x, float y,
                     std::uint32_t flags);
  // DrawLayout through a cache: the kept calls again when nothing they depend on changed, else
  // DrawLayout, keeping what it sends.
  TextPen DrawLayout(TextPainter& painter, const std::vector<ShapedGlyph>& shaped, float x, float y,
                     std::uint32_t flags, TextLayoutCache& cache);
  TextPen PlaceGlyphs(PlacementContext& context, float x0, float y0, std::size_t first,
                      const std::vector<ShapedGlyph>& shaped);
  float MeasureLine(std::size_t first, const std::vector<ShapedGlyph>& shaped);
  void DrawGlyphs(TextPainter& painter, const PlacementContext& context, const std::vector<ShapedGlyph>& shaped);
  // Inserts line breaks into scanned records for a wrap width; answers the number of lines.
  std::uint32_t WrapLines(std::vector<CodepointRecord>& records, float wrapWidth);

  const std::vector<PlacedGlyph>& Placed() const { return placed_; }

 private:
  float AlignedX(float x0, std::uint32_t flags, std::size_t first, const std::vector<ShapedGlyph>& shaped);

  static void Replay(TextPainter& painter, const TextLayoutCache& cache);

  std::vector<PlacedGlyph> placed_;
  TextLayoutCache* recording_ = nullptr;  // set while a cached DrawLayout keeps its calls
  std::vector<ShapedGlyph> shaped_;
  std::vector<CodepointRecord> records_;
};

}  // namespace kiv
