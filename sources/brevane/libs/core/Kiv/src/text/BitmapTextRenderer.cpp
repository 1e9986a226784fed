/*
 * Lays out and draws UTF-8 text with a font's glyph pages. MapGlyphs turns the text into a list of
 * glyph pointers, WrapGlyphs may write line breaks into that list, and the measuring and emitting
 * passes then walk it, so wrapping has to come before them. Colour codes stay in the list as
 * ordinary glyphs, and a walk must ask ReadColourCode first to step over them. DrawText works out
 * the anchor, then runs EmitGlyphs for the effect copies and once more for the text itself. Null
 * entries stand for characters the font cannot supply and are skipped.
 */
#include "text/BitmapTextRenderer.h"

#include "text/TextLayout.h"
#include "core/Utf8.h"
#include "video/texture/Texture.h"

namespace kiv {

namespace {

// Tells whether a space in front of this character stays inside the word, so that wrapping moves
// both sides together: "100 %" goes to the next line whole instead of leaving the sign alone
// there.
bool SpaceKeepsWord(std::uint32_t next) {
  switch (next) {
    case '?':
    case '!':
    case ';':
    case ':':
    case '%':
    case '$':
    case '-':
    case '+':
      return true;
    default:
      return false;
  }
}

// One drawn glyph's stretch of an underline or strike bar: x0 is its kerned pen position, x1 the
// pen after its advance, y the top of its line.
struct BarSpan {
  std::int32_t x0, x1, y;
  std::uint32_t colour;
};

}  // namespace

std::int32_t BitmapTextRenderer::LineSize() const { return font ? font->size : 0; }

std::int32_t BitmapTextRenderer::TabAdvance() const {
  const FontChar* space = font ? font->FindChar(' ') : nullptr;
  // A tab is a fixed step, not a jump to the next stop: with a space of 5 pixels it adds 20
  // wherever the pen stands.
  return space != nullptr ? 4 * space->xadvance : 128;
}

// The list gets one entry per code point, null where the font has no glyph or no page for it.
// False reports such gaps; the measuring and drawing callers ignore it and use what was found.
bool BitmapTextRenderer::MapGlyphs(GlyphList& glyphs, const char* text) {
  glyphs.clear();
  if (!font) return false;
  std::vector<std::uint32_t> codepoints;
  if (!Utf8ToCodepoints(text, codepoints)) return false;
  // The characters noted as missing belong to one font; kept after a change of font, they would
  // hold back packing for glyphs the new one may have.
  if (unavailableFont_ != font.get()) {
    unavailable_.clear();
    unavailableFont_ = font.get();
  }
  bool result = true;
  bool mayRepack = font->kind == FontKind::TrueType;
  for (std::size_t i = 0; i < codepoints.size(); ++i) {
    const FontChar* glyph = font->FindChar(codepoints[i]);
    const bool present = glyph != nullptr && font->PageOf(*glyph) != nullptr;
    if (present) {
      glyphs.push_back(glyph);
      continue;
    }
    // Packing runs at most once per call and not for a character already noted as missing, so text
    // with an unsupported character does not rebuild the pages at each draw.
    if (mayRepack && result && unavailable_.count(codepoints[i]) == 0) {
      // The old pages are about to be released: draw what was queued with them first.
      if (painter != nullptr) painter->Flush();
      font->PackGlyphs(codepoints.data(), static_cast<std::uint32_t>(codepoints.size()));
      mayRepack = false;
      glyphs.clear();
      // Pointers gathered before packing may no longer hold, so the list is rebuilt from the
      // start; the loop's ++i wraps this value round to 0.
      i = static_cast<std::size_t>(-1);
      continue;
    }
    if (font->kind == FontKind::TrueType) unavailable_.insert(codepoints[i]);
    result = false;
    glyphs.push_back(nullptr);
  }
  return result;
}

// On true, i has moved past the whole code, so callers continue without stepping. On false, the
// glyph at i is ordinary text; a '#' with too few or non-hex digits after it is therefore drawn as
// it stands.
bool BitmapTextRenderer::ReadColourCode(const GlyphList& glyphs, std::size_t& i, std::uint32_t* colourOut) const {
  if (i >= glyphs.size() || glyphs[i] == nullptr || glyphs[i]->id != '#' || i + 1 >= glyphs.size()) return false;
  if (glyphs[i + 1] != nullptr && glyphs[i + 1]->id == '#') {
    // "##" stands for one '#': stepping to the second makes the caller take that one as the glyph.
    ++i;
    return false;
  }
  if (i + 6 >= glyphs.size()) return false;
  std::uint32_t value = 0;
  for (std::size_t k = 1; k <= 6; ++k) {
    const FontChar* digit = glyphs[i + k];
    if (digit == nullptr || !IsHexDigit(digit->id)) return false;
    value = (value << 4) | HexValue(digit->id);
  }
  // "#FF8000" yields 0xFF8000 and is made opaque, giving 0xFFFF8000.
  if (colourOut != nullptr) *colourOut = value | 0xFF000000u;
  i += 7;
  return true;
}

// Returns where the pen ends, not a bounding box: for "AB\nC", x is the advance of C alone and y
// is two lines.
BitmapTextRenderer::Point BitmapTextRenderer::MeasureGlyphs(const GlyphList& glyphs) {
  Point pen{0, LineSize()};
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < glyphs.size();) {
    if (ReadColourCode(glyphs, i, nullptr)) continue;
    const FontChar* g = glyphs[i++];
    if (g == nullptr || g->id == '|') continue;
    if (g->id == '\t') {
      pen.x += TabAdvance();
    } else if (g->id == '\n') {
      pen.x = 0;
      pen.y += LineSize();
    } else {
      pen.x += font->GetKerning(previous, g->id) + g->xadvance;
      previous = g->id;
    }
  }
  return pen;
}

// Measures the single line that begins at the given index, up to its break or the end of the list,
// which is what aligning line by line needs.
std::int32_t BitmapTextRenderer::MeasureLineWidth(const GlyphList& glyphs, std::size_t from) {
  std::int32_t x = 0;
  std::uint32_t previous = 0;
  for (std::size_t i = from; i < glyphs.size();) {
    if (ReadColourCode(glyphs, i, nullptr)) continue;
    const FontChar* g = glyphs[i++];
    if (g == nullptr || g->id == '|') continue;
    if (g->id == '\n') break;
    if (g->id == '\t') {
      x += TabAdvance();
    } else {
      x += font->GetKerning(previous, g->id) + g->xadvance;
      previous = g->id;
    }
  }
  return x;
}

// Example with glyphs 10 wide, no offsets or kerning, and a width of 35: "aa bb" brings the pen to
// 30 after the space, the first b would reach 40, so the space at index 2 becomes a break and the
// walk resumes at index 3 with a fresh line.
void BitmapTextRenderer::WrapGlyphs(GlyphList& glyphs, std::int32_t width) {
  if (!font) return;
  // The font's own '\n' glyph marks the wraps, so later passes treat them like breaks in the text.
  const FontChar* lineBreak = font->FindChar('\n');
  // State of the current line: n glyphs placed, x the pen, e words finished, w the index where the
  // open word starts or -1, p the previous character for kerning.
  std::int32_t n = 0, x = 0, e = 0;
  std::int64_t w = -1;
  std::uint32_t p = 0;
  auto newLine = [&] {
    n = 0;
    x = 0;
    e = 0;
    w = -1;
    p = 0;
  };
  std::size_t i = 0;
  while (i < glyphs.size()) {
    if (ReadColourCode(glyphs, i, nullptr)) continue;
    const FontChar* g = glyphs[i];
    if (g == nullptr) {
      ++i;
      continue;
    }
    const std::uint32_t c = g->id;
    const std::uint32_t q = i + 1 < glyphs.size() && glyphs[i + 1] != nullptr ? glyphs[i + 1]->id : 0;
    auto endWord = [&] {
      if (w >= 0) {
        ++e;
        w = -1;
      }
    };
    if (c == '\t') {
      x += TabAdvance();
      endWord();
    } else if (c == '\n') {
      newLine();
      ++i;
      continue;
    } else if (c == '|') {
      endWord();
    } else if (c == ' ') {
      if (!SpaceKeepsWord(q)) endWord();
    } else if (w < 0) {
      w = static_cast<std::int64_t>(i);
    }
    if (p == 0 && i > 0 && glyphs[i - 1] != nullptr) p = glyphs[i - 1]->id;
    x += font->GetKerning(p, c);
    // Tests the glyph's drawn right edge, not its advance. An edge that just reaches the width
    // already counts as too far: 30 + 10 wraps at 40.
    if (static_cast<std::uint32_t>(x + g->width + g->xoffset) >= static_cast<std::uint32_t>(width)) {
      // One glyph must be on the line first; otherwise a width narrower than a glyph would insert
      // breaks without end.
      if (characterWrapping && n >= 1) {
        glyphs.insert(glyphs.begin() + static_cast<std::ptrdiff_t>(i), lineBreak);
        newLine();
        ++i;  // the current glyph, now one further, starts the new line
        continue;
      }
      // A word moves down only when another ended before it on the same line. A lone over-long
      // word stays and overflows, since moving it would repeat for ever. The break overwrites the
      // glyph before the word, so the list keeps its length.
      if (!characterWrapping && w >= 1 && e >= 1) {
        const std::size_t word = static_cast<std::size_t>(w);
        glyphs[word - 1] = lineBreak;
        newLine();
        i = word;
        continue;
      }
    }
    ++n;
    x += g->xadvance;
    p = c;
    ++i;
  }
}

BitmapTextRenderer::Point BitmapTextRenderer::MeasureText(const char* text, std::int32_t wrapWidth) {
  if (text == nullptr || *text == '\0' || !font) return {};
  GlyphList glyphs;
  MapGlyphs(glyphs, text);
  if (UsableWrapWidth(wrapWidth)) WrapGlyphs(glyphs, wrapWidth);
  return MeasureGlyphs(glyphs);
}

BitmapTextRenderer::Point BitmapTextRenderer::DrawText(const char* text, std::int32_t x0, std::int32_t y0,
                                                       std::int32_t wrapWidth, std::uint32_t flags) {
  if (text == nullptr || !font) return {x0, y0};
  GlyphList glyphs;
  MapGlyphs(glyphs, text);
  if (UsableWrapWidth(wrapWidth)) WrapGlyphs(glyphs, wrapWidth);
  if (glyphs.empty()) return {x0, y0};
  const std::int32_t line = LineSize();
  // Counted after wrapping, so inserted breaks add to the height as well.
  std::uint32_t breaks = 0;
  for (std::size_t i = 0; i < glyphs.size();) {
    if (ReadColourCode(glyphs, i, nullptr)) continue;
    if (glyphs[i] != nullptr && glyphs[i]->id == '\n') ++breaks;
    ++i;
  }
  std::int32_t x = x0, y = y0;
  if (flags & (kBitmapAlignBottom | kBitmapAlignVCenter)) {
    // Two breaks at a line size of 20 make 60: bottom alignment lifts the text by 60, vertical
    // centring by 30.
    const std::uint32_t height = static_cast<std::uint32_t>(line) * (1 + breaks);
    y = (flags & kBitmapAlignBottom) ? y0 - static_cast<std::int32_t>(height)
                                     : y0 - static_cast<std::int32_t>(height / 2);
  }
  if (flags & (kBitmapAlignRight | kBitmapAlignHCenter)) {
    // This covers the first line; EmitGlyphs aligns the later ones itself, which is why it is also
    // given the unshifted anchor.
    const std::int32_t w = MeasureLineWidth(glyphs, 0);
    x = (flags & kBitmapAlignRight) ? x0 - w : x0 - w / 2;
  }
  // A single TrueType line is centred by the pack's line height in place of the font size.
  if ((flags & kBitmapAlignVCenter) && font->kind == FontKind::TrueType && breaks == 0) {
    y = y0 - static_cast<std::int32_t>(font->GetPackInfo().lineHeight / 2);
  }
  const Point start{x0, y0};
  // The copies go first so that the text is drawn over them. Effect 1 uses offsets from 1 up to
  // the size, so size 2 gives 4 copies to the lower right; other effects run from minus to plus
  // the size without the centre, so size 1 gives 8 copies around the text.
  if (effect != 0) {
    const std::uint32_t shade = EffectColour(effectColour, colour);
    const std::int32_t r = effectSize;
    const std::int32_t from = effect == 1 ? 1 : -r;
    for (std::int32_t dx = from; dx <= r; ++dx) {
      for (std::int32_t dy = from; dy <= r; ++dy) {
        if (dx == 0 && dy == 0) continue;
        EmitGlyphs({x, y}, {dx, dy}, shade, flags, start, glyphs, true);
      }
    }
  }
  return EmitGlyphs({x, y}, {0, 0}, colour, flags, start, glyphs, false);
}

// The offset shifts the glyph quads but not the pen, so an effect copy is laid out just like the
// text. Returns the pen after the last advance, with y at the top of the last line.
BitmapTextRenderer::Point BitmapTextRenderer::EmitGlyphs(Point pen, Point offset, std::uint32_t c, std::uint32_t flags,
                                                         Point start, const GlyphList& glyphs, bool effectPass) {
  if (!font || painter == nullptr || glyphs.empty()) return pen;
  painter->Begin();
  video::Material material = painter->CurrentMaterial();
  const std::int32_t line = LineSize();
  const std::uint32_t kind = effectPass ? 0 : gradientKind;
  std::int32_t x = pen.x, y = pen.y;
  std::uint32_t previous = 0;
  const video::Texture* currentPage = nullptr;
  float lastU = 0, lastV = 0;
  const bool bars = strikeThickness != 0 || underlineThickness != 0;
  std::vector<BarSpan> spans;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::uint32_t codeColour = 0;
    if (ReadColourCode(glyphs, i, &codeColour)) {
      // A code's colour holds until the next code, across line breaks too; effect copies keep
      // their one shade.
      if (!effectPass) c = codeColour;
      continue;
    }
    const FontChar* g = glyphs[i++];
    if (g == nullptr || g->id == '|') continue;
    if (g->id == '\t') {
      x += TabAdvance();
      continue;
    }
    if (g->id == '\n') {
      x = start.x;
      y += line;
      if (flags & kBitmapAlignRight)
        x -= MeasureLineWidth(glyphs, i);
      else if (flags & kBitmapAlignHCenter)
        x -= MeasureLineWidth(glyphs, i) / 2;
      continue;
    }
    video::Texture* page = font->PageOf(*g);
    if (page == nullptr) continue;
    if (page != currentPage) {
      currentPage = page;
      SetMaterialTexture(material, font->pages[g->page]);
      painter->SetMaterial(material);
    }
    const std::int32_t kerned = x + font->GetKerning(previous, g->id);
    // A page that reports no size would otherwise cause a division by zero in the texture
    // coordinates.
    const float pw = page->GetSize().width != 0 ? static_cast<float>(page->GetSize().width) : 1.0f;
    const float ph = page->GetSize().height != 0 ? static_cast<float>(page->GetSize().height) : 1.0f;
    const std::int32_t left = kerned + g->xoffset + offset.x;
    const std::int32_t top = y + g->yoffset + offset.y;
    const std::int32_t right = left + g->width;
    // A glyph one pixel high is drawn two high, while its texture range stays one texel.
    const std::int32_t bottom = top + (g->height == 1 ? 2 : g->height);
    const float uLeft = g->x / pw, uRight = (g->x + g->width) / pw;
    const float vTop = g->y / ph, vBottom = (g->y + g->height) / ph;
    EmitTextQuad(*painter, static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                 static_cast<float>(bottom), uLeft, vTop, uRight, vBottom, GradientColours(c, gradientColour, kind));
    // Bars have no image of their own: they sample this one point of the last drawn glyph, whose
    // page is still set when they are emitted.
    lastU = uRight;
    lastV = vTop;
    x = kerned + g->xadvance;
    previous = g->id;
    if (bars) spans.push_back({kerned, x, y, c});
  }
  // Joins the glyph spans into long bars: 0 to 10 and 10 to 22 on one line become 0 to 22, and a
  // gap left by a tab is bridged. A change of colour does not split a run, which keeps its first
  // colour; a colour of 0 gets no bar and ends the run.
  if (bars && !spans.empty()) {
    std::vector<BarSpan> merged;
    bool joinable = false;  // the previous span was merged and nothing broke the run
    for (const BarSpan& s : spans) {
      if (s.colour == 0) {
        joinable = false;
        continue;
      }
      if (joinable && merged.back().y == s.y) {
        merged.back().x1 = s.x1;
      } else {
        merged.push_back(s);
      }
      joinable = true;
    }
    for (const BarSpan& s : merged) {
      const QuadColours colours = GradientColours(s.colour, s.colour, 0);
      if (strikeThickness != 0) {
        // With a line size of 20 and a thickness of 2, the bar begins 1 + 10 = 11 pixels below the
        // top of the line.
        const float top = static_cast<float>(s.y + strikeThickness / 2 + line / 2);
        EmitTextQuad(*painter, static_cast<float>(s.x0), top, static_cast<float>(s.x1),
                     top + static_cast<float>(strikeThickness), lastU, lastV, lastU, lastV, colours);
      }
      if (underlineThickness != 0) {
        const float top = static_cast<float>(s.y + line);
        EmitTextQuad(*painter, static_cast<float>(s.x0), top, static_cast<float>(s.x1),
                     top + static_cast<float>(underlineThickness), lastU, lastV, lastU, lastV, colours);
      }
    }
  }
  return {x, y};
}

}  // namespace kiv
