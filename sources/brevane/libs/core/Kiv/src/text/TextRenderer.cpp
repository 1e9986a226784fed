/*
 * Measures and draws text in two stages: Layout turns a string into shaped glyphs, and PlaceGlyphs
 * walks them with a pen, either to find extents or to collect glyphs for DrawGlyphs. Drawing runs
 * an optional effect pass first and the main pass over it, both through the scratch list placed_.
 * The DrawLayout that takes a cache records the painter calls of a draw and replays them while
 * nothing they depend on has changed. Placed glyphs point into the face's atlas, so each pass
 * draws its own before the next placement starts.
 */
#include "text/TextRenderer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "video/texture/Texture.h"

namespace kiv {

namespace {

// The descender is added, so it counts as a positive depth below the baseline.
float LineAdvance(const LineMetrics& m, float scale) { return scale * (m.ascender + m.descender); }

// Gives the radius the atlas is asked for. Effect 1 uses half the size less one, never below 0:
// size 6 gives 3 - 1 = 2, and sizes up to 3 give 0. Other effects use the size itself, with
// negative sizes taken as 0.
std::uint32_t OutlineRadius(const TextRenderStyle& style) {
  if (style.effect == 0) return 0;
  const std::int32_t half = style.effectSize / 2;
  if (style.effect == 1) return static_cast<std::uint32_t>(std::max(half, 1) - 1);
  return style.effectSize > 0 ? static_cast<std::uint32_t>(style.effectSize) : 0u;
}

void Widen(PlacementContext& context, float x, float y) {
  context.minX = std::min(context.minX, x);
  context.minY = std::min(context.minY, y);
  context.maxX = std::max(context.maxX, x);
  context.maxY = std::max(context.maxY, y);
}

}  // namespace

std::uint32_t TextRenderer::WrapLines(std::vector<CodepointRecord>& records, float wrapWidth) {
  const float space = style.face ? style.face->GetLineMetrics(style.pixelSize).spaceWidth : 0.0f;
  return WrapRecordLines(records, wrapWidth, style.scale, space, characterWrapping != 0);
}

// The order matters: wrapping works on the characters in reading order, and only then can each
// finished line be reordered on its own. Shaping comes last, on the visual order. A wrap width of
// 0 or less leaves the lines as they are, and without a face or a text the result is empty.
void TextRenderer::Layout(std::vector<ShapedGlyph>& shaped, const char* text, float wrapWidth) {
  shaped.clear();
  if (!style.face || text == nullptr) return;
  records_.clear();
  style.face->ScanText(records_, text, style.pixelSize);
  if (wrapWidth > 0) WrapLines(records_, wrapWidth);
  ReorderBidiLines(records_.data(), static_cast<std::uint32_t>(records_.size()));
  style.face->Shape(shaped, records_, style.pixelSize);
}

TextSize TextRenderer::MeasureText(const char* text, float wrapWidth) {
  if (text == nullptr || *text == '\0') return {};
  Layout(shaped_, text, wrapWidth);
  TextSize size;
  if (!shaped_.empty()) size = MeasureLayout(shaped_);
  shaped_.clear();
  return size;
}

// Places the glyphs from the origin without a list to collect them, so no glyph is fetched from
// the atlas. The height is a whole number of line advances: two lines give twice LineAdvance,
// whatever the glyphs' own shapes.
TextSize TextRenderer::MeasureLayout(const std::vector<ShapedGlyph>& shaped) {
  PlacementContext context;
  context.style = style;
  context.colour = style.colour;
  PlaceGlyphs(context, 0, 0, 0, shaped);
  return {context.maxX - context.minX, context.maxY - context.minY};
}

TextPen TextRenderer::DrawText(TextPainter& painter, const char* text, float x, float y, std::uint32_t flags,
                               float wrapWidth) {
  if (text == nullptr || *text == '\0') return {x, y};
  Layout(shaped_, text, wrapWidth);
  const TextPen pen = DrawLayout(painter, shaped_, x, y, flags);
  shaped_.clear();
  return pen;
}

// Without a vertical flag, y is the baseline of the first line. When several are set, bottom wins
// over centre and centre over top. Bottom puts the last line's descender at y, top puts the first
// line's ascender there, and centre puts y midway between the top of the first line's capitals and
// the last baseline. With three lines of advance 20, centring moves the first baseline up by 20,
// then down by half the capital height.
TextPen TextRenderer::DrawLayout(TextPainter& painter, const std::vector<ShapedGlyph>& shaped, float x, float y,
                                 std::uint32_t flags) {
  if (shaped.empty() || !style.face) return {x, y};
  const LineMetrics m = style.face->GetLineMetrics(style.pixelSize);
  const float s = style.scale;
  const float a = LineAdvance(m, s);
  std::uint32_t n = 1;
  for (const ShapedGlyph& g : shaped) {
    if (g.codepoint == '\n') ++n;
  }
  if (flags & kTextAlignBottom)
    y = y - s * m.descender - static_cast<float>(n - 1) * a;
  else if (flags & kTextAlignVCenter)
    y = y - static_cast<float>(n - 1) * a / 2 + s * m.capHeight / 2;
  else if (flags & kTextAlignTop)
    y = y + s * m.ascender;
  placed_.clear();

  // The effect goes first so that the main text covers it. Its gradient is switched off, which
  // leaves it in one colour.
  if (style.effect != 0) {
    PlacementContext effect;
    effect.placed = &placed_;
    effect.style = style;
    effect.style.gradientKind = 0;
    effect.colour = EffectColour(style.effectColour, style.colour);
    effect.flags = flags;
    // Effect 1 is moved right and down by half its size plus one, not multiplied by the scale:
    // size 6 moves it by 4. Other effects stay centred on the text.
    const float o = style.effect == 1 ? static_cast<float>(style.effectSize / 2 + 1) : 0.0f;
    PlaceGlyphs(effect, x + o, y + o, 0, shaped);
    DrawGlyphs(painter, effect, shaped);
    placed_.clear();
  }
  PlacementContext main;
  main.placed = &placed_;
  main.style = style;
  // With the effect at 0 the outline radius is 0 and the colours set in the text apply.
  main.style.effect = 0;
  main.colour = style.colour;
  main.flags = flags;
  const TextPen pen = PlaceGlyphs(main, x, y, 0, shaped);
  DrawGlyphs(painter, main, shaped);
  placed_.clear();
  return pen;
}

// Marks the recording unusable and drops its steps, textures and vertices. The stored key stays,
// but without valid it is not compared.
void TextLayoutCache::Clear() {
  valid = false;
  steps.clear();
  textures.clear();
  vertices.clear();
}

namespace {

// A style field that changes the drawn result must be compared here, or a cached draw would be
// replayed with the old look.
bool SameStyle(const TextRenderStyle& a, const TextRenderStyle& b) {
  return a.face == b.face && a.pixelSize == b.pixelSize && a.scale == b.scale && a.effect == b.effect &&
         a.colour == b.colour && a.effectColour == b.effectColour && a.effectSize == b.effectSize &&
         a.gradientKind == b.gradientKind && a.gradientColour == b.gradientColour;
}

bool SameGlyphs(const std::vector<ShapedGlyph>& a, const std::vector<ShapedGlyph>& b) {
  // Every field is an integer and there is no padding: equal bytes are equal glyphs.
  static_assert(std::has_unique_object_representations_v<ShapedGlyph>);
  // The empty test keeps a null data pointer away from memcmp.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(ShapedGlyph)) == 0);
}

// Forwards to a painter and keeps the calls in a cache.
class RecordingTextPainter final : public TextPainter {
 public:
  // Texture changes are not recorded here: DrawGlyphs adds those steps itself through recording_.
  // Neighbouring quads share one step, so 5 quads on one page and 3 on the next become pass,
  // texture, 5 quads, texture, 3 quads, with 32 vertices.
  RecordingTextPainter(TextPainter& painter, TextLayoutCache& cache) : painter_(painter), cache_(cache) {}
  void Begin() override {
    cache_.steps.push_back({TextLayoutCache::kPass, 0});
    painter_.Begin();
  }
  video::Material CurrentMaterial() override { return painter_.CurrentMaterial(); }
  void SetMaterial(const video::Material& material) override { painter_.SetMaterial(material); }
  void DrawQuad(const video::PainterVertex& a, const video::PainterVertex& b, const video::PainterVertex& c,
                const video::PainterVertex& d) override {
    if (cache_.steps.empty() || cache_.steps.back().kind != TextLayoutCache::kQuads)
      cache_.steps.push_back({TextLayoutCache::kQuads, 0});
    ++cache_.steps.back().count;
    cache_.vertices.insert(cache_.vertices.end(), {a, b, c, d});
    painter_.DrawQuad(a, b, c, d);
  }
  void Flush() override { painter_.Flush(); }

 private:
  TextPainter& painter_;
  TextLayoutCache& cache_;
};

}  // namespace

// Draws through the cache. A hit needs the same atlas and generation, exactly the same position,
// and equal flags, style and glyphs; anything else records anew while drawing. With no glyphs,
// face or atlas it draws plainly and leaves the cache alone.
TextPen TextRenderer::DrawLayout(TextPainter& painter, const std::vector<ShapedGlyph>& shaped, float x, float y,
                                 std::uint32_t flags, TextLayoutCache& cache) {
  if (shaped.empty() || !style.face) return DrawLayout(painter, shaped, x, y, flags);
  GlyphAtlas* atlas = style.face->GetGlyphAtlas().get();
  if (!atlas) return DrawLayout(painter, shaped, x, y, flags);
  // The bracket a placement would open: its start may drop the atlas, which the check then sees.
  GlyphAtlasBracket bracket(*atlas);
  if (cache.valid && cache.atlas == atlas && cache.atlasGeneration == atlas->Generation() && cache.x == x &&
      cache.y == y && cache.flags == flags && SameStyle(cache.style, style) && SameGlyphs(cache.shaped, shaped)) {
    Replay(painter, cache);
    return cache.pen;
  }
  cache.Clear();
  cache.missed = false;
  // Read after the bracket has opened, so a drop at its start does not count as a change during
  // the draw.
  const std::uint32_t generation = atlas->Generation();
  RecordingTextPainter recorder(painter, cache);
  recording_ = &cache;
  const TextPen pen = DrawLayout(recorder, shaped, x, y, flags);
  // Reset at once, or later draws would add their steps to this cache.
  recording_ = nullptr;
  // A glyph the atlas could not hold was left out; the next draw tries it again.
  if (cache.missed || atlas->Generation() != generation) return pen;
  // Reached only by a complete recording; the values below are the key that the next call
  // compares.
  cache.valid = true;
  cache.atlasGeneration = generation;
  cache.shaped = shaped;
  cache.style = style;
  cache.x = x;
  cache.y = y;
  cache.flags = flags;
  cache.atlas = atlas;
  cache.pen = pen;
  return pen;
}

// A step's count is an index into textures for kTexture and a number of quads for kQuads. The
// material is read from the painter again at each pass, so only the page texture comes from the
// recording.
void TextRenderer::Replay(TextPainter& painter, const TextLayoutCache& cache) {
  video::Material material;
  const video::PainterVertex* v = cache.vertices.data();
  for (const TextLayoutCache::Step& step : cache.steps) {
    switch (step.kind) {
      case TextLayoutCache::kPass:
        painter.Begin();
        material = painter.CurrentMaterial();
        break;
      case TextLayoutCache::kTexture:
        SetMaterialTexture(material, cache.textures[step.count]);
        painter.SetMaterial(material);
        break;
      case TextLayoutCache::kQuads:
        // The kept quads go to the painter in one call: a painter appends them to its batch at once.
        painter.DrawQuadList(v, step.count);
        v += 4 * static_cast<std::size_t>(step.count);
        break;
    }
  }
}

float TextRenderer::AlignedX(float x0, std::uint32_t flags, std::size_t first, const std::vector<ShapedGlyph>& shaped) {
  if (flags & kTextAlignRight) return x0 - MeasureLine(first, shaped);
  if (flags & kTextAlignHCenter) return x0 - MeasureLine(first, shaped) / 2;
  return x0;
}

// Starts the pen at 0, so its final x is the width. The singleLine mark stops at the line break
// and also skips alignment in PlaceGlyphs, which would otherwise call back here without end. A
// line after a final break measures 0.
float TextRenderer::MeasureLine(std::size_t first, const std::vector<ShapedGlyph>& shaped) {
  PlacementContext context;
  context.singleLine = true;
  context.style = style;
  context.colour = style.colour;
  return PlaceGlyphs(context, 0, 0, first, shaped).x;
}

// Moves the pen over the glyphs from first on, widens the context's extents and, when a list is
// given, collects what DrawGlyphs needs. The returned y lies one line advance below the last
// baseline, except when a single-line run stops at a break.
TextPen TextRenderer::PlaceGlyphs(PlacementContext& context, float x0, float y0, std::size_t first,
                                  const std::vector<ShapedGlyph>& shaped) {
  FontFace* face = context.style.face.get();
  if (face == nullptr || shaped.empty()) return {x0, y0};
  const std::uint32_t pixelSize = context.style.pixelSize;
  const LineMetrics m = face->GetLineMetrics(pixelSize);
  const float s = context.style.scale;
  const float a = LineAdvance(m, s);
  float x = x0, y = y0;
  if (!context.singleLine) x = AlignedX(x0, context.flags, first, shaped);
  context.minX = context.maxX = x;
  context.minY = context.maxY = y;
  GlyphAtlas& atlas = *face->GetGlyphAtlas();
  atlas.Begin();
  const std::uint32_t radius = OutlineRadius(context.style);
  const bool effectPass = context.style.effect != 0;
  const std::size_t count = shaped.size();
  for (std::size_t i = first; i < count; ++i) {
    const ShapedGlyph& g = shaped[i];
    std::uint32_t colour = context.colour;
    // The colour bits are kept and the top byte, which holds the record's flags, becomes full
    // alpha: 0x0112AB34 gives 0xFF12AB34.
    if (!effectPass && (g.word & kRecordColourSet)) colour = g.word | 0xFF000000u;
    switch (g.codepoint) {
      case '\t':
        x += s * m.spaceWidth * 4;
        continue;
      case '\n':
        if (context.singleLine) {
          // This early exit has to close the bracket that Begin opened.
          atlas.End();
          return {x, y};
        }
        // Each line is aligned by its own width. The measuring opens a second atlas bracket inside
        // this one.
        x = AlignedX(x0, context.flags, i + 1, shaped);
        y += a;
        continue;
      case kInvisibleCodepoint:
        continue;
      case '|':
        // A lone bar is a break hint; "||" shows one bar.
        if (i + 1 >= count || shaped[i + 1].codepoint != '|') continue;
        // In a||b the first bar gets here and is drawn; the second is followed by b and is skipped
        // without an advance.
        break;
      default:
        break;
    }
    if (context.placed != nullptr) {
      const AtlasGlyph& entry = atlas.GetGlyph(*face, g.glyphIndex, pixelSize, radius);
      if (entry.page >= 0) {
        // Keeps the bare pen position; the glyph's offsets are added when it is drawn.
        context.placed->push_back({&entry, static_cast<std::uint32_t>(i), colour, x, y});
      } else if (recording_) {
        recording_->missed = true;
      }
    }
    // The pen moves on even when the atlas had no room, so the other glyphs keep their places.
    x += s * static_cast<float>(g.xAdvance);
    Widen(context, x, y);
  }
  atlas.End();
  y += a;
  Widen(context, x, y);
  return {x, y};
}

// Groups the placed glyphs by atlas page so that the material changes once per page, then emits
// one quad for each. The sort is stable, which keeps the text order within a page.
void TextRenderer::DrawGlyphs(TextPainter& painter, const PlacementContext& context,
                              const std::vector<ShapedGlyph>& shaped) {
  if (context.placed == nullptr || context.placed->empty() || shaped.empty() || !context.style.face) return;
  painter.Begin();
  video::Material material = painter.CurrentMaterial();
  std::vector<PlacedGlyph>& placed = *context.placed;
  const auto byPage = [](const PlacedGlyph& l, const PlacedGlyph& r) { return l.entry->page < r.entry->page; };
  // Usually every glyph is on one page: then the order stands as it is, and the stable sort's
  // buffer is not needed.
  if (!std::is_sorted(placed.begin(), placed.end(), byPage)) std::stable_sort(placed.begin(), placed.end(), byPage);
  const auto& pages = context.style.face->GetGlyphAtlas()->Pages();
  const float s = context.style.scale;
  const std::uint32_t gradientKind = context.style.gradientKind;
  // No page has this number, so the first glyph drawn sets its texture.
  std::int32_t currentPage = -1;
  float texels = 1.0f;
  for (const PlacedGlyph& p : placed) {
    if (p.shapedIndex >= shaped.size()) continue;
    const AtlasGlyph& e = *p.entry;
    if (e.page < 0 || static_cast<std::size_t>(e.page) >= pages.size()) continue;
    if (e.page != currentPage) {
      currentPage = e.page;
      SetMaterialTexture(material, pages[static_cast<std::size_t>(e.page)]);
      if (recording_) {
        recording_->steps.push_back(
            {TextLayoutCache::kTexture, static_cast<std::uint32_t>(recording_->textures.size())});
        recording_->textures.push_back(pages[static_cast<std::size_t>(e.page)]);
      }
      painter.SetMaterial(material);
      const std::uint32_t width = pages[static_cast<std::size_t>(e.page)]->GetSize().width;
      // One divisor, the page width, serves both u and v, which takes pages to be square. A width
      // of 0 becomes 1 to avoid dividing by zero.
      texels = width != 0 ? static_cast<float>(width) : 1.0f;
    }
    const ShapedGlyph& g = shaped[p.shapedIndex];
    // Both offsets are scaled: pen 10, scale 2, shaping offset 1 and atlas offset 3 give 10 + 2 +
    // 6 = 18.
    const float left = p.x + s * static_cast<float>(g.xOffset) + s * static_cast<float>(e.xOffset);
    const float top = p.y + s * static_cast<float>(g.yOffset) + s * static_cast<float>(e.yOffset);
    const float width = s * static_cast<float>(e.cellRight - e.cellLeft);
    float height = s * static_cast<float>(e.cellBottom - e.cellTop);
    // A quad exactly one unit high is stretched to two; its texture range stays the same.
    if (height == 1.0f) height = 2.0f;
    EmitTextQuad(painter, left, top, left + width, top + height, e.cellLeft / texels, e.cellTop / texels,
                 e.cellRight / texels, e.cellBottom / texels,
                 GradientColours(p.colour, context.style.gradientColour, gradientKind));
  }
}

}  // namespace kiv
