/*
 * Renders a set of characters of one font at one pixel size onto 8-bit coverage pages, and
 * measures a font's vertical extent. Build opens the face, measures the characters in code-point
 * order, sorts them by height, then renders each placed cell again while filling pages row by row.
 * FreetypeBitmap holds one current glyph, so kerning and bitmap copies depend on what LoadChar
 * loaded last; Open and SetPixelSize must come before it. ComputeMetrics shares a process-wide
 * cache of extents, and FontMetricsJob wraps it for use as a job.
 */
#include "text/GlyphPacker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "core/Log.h"

namespace kiv {

namespace {

// Vertical extents in font units per file name, guarded by the FreeType mutex.
std::map<String, std::int32_t, bool (*)(const String&, const String&)>& MetricsCache() {
  // Never deleted, so no destructor at process exit can remove it under a thread that is still
  // measuring. The order is by bytes, so names that differ in case have separate entries.
  static auto* cache = new std::map<String, std::int32_t, bool (*)(const String&, const String&)>(
      [](const String& a, const String& b) { return std::strcmp(a.CStr(), b.CStr()) < 0; });
  return *cache;
}

}  // namespace

std::mutex& FreetypeMutex() {
  static auto* mutex = new std::mutex();  // lives until the process ends
  return *mutex;
}

// The call locks nothing; it only makes sure the mutex exists before the object is used.
FreetypeBitmap::FreetypeBitmap() { FreetypeMutex(); }

FreetypeBitmap::~FreetypeBitmap() {
  // Closing the library also closes the faces opened from it, so face_ needs no call of its own.
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

// Can be called again to switch fonts. FreeType reads the memory face in place, so the data must
// stay valid until the next Open or the destructor. A failed Open leaves library_ null and the
// earlier face closed.
bool FreetypeBitmap::Open(const String& name, const std::uint8_t* data, std::uint32_t size) {
  fileName = name;
  if (library_ != nullptr) {
    FT_Done_FreeType(library_);
    library_ = nullptr;
    face_ = nullptr;
  }
  if (data == nullptr || size == 0) return false;
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return false;
  }
  if (FT_New_Memory_Face(library_, data, static_cast<FT_Long>(size), 0, &face_) != 0) {
    face_ = nullptr;
    FT_Done_FreeType(library_);
    library_ = nullptr;
    return false;
  }
  return true;
}

bool FreetypeBitmap::SetPixelSize(std::uint32_t pixels) {
  pixelSize = pixels;
  // A width of 0 tells FreeType to use the height for both directions.
  return face_ != nullptr && FT_Set_Pixel_Sizes(face_, 0, pixels) == 0;
}

// Replaces the current glyph. A character the font lacks still loads glyph 0 and can return true,
// so callers that care must also test glyphIndex. On failure glyphIndex has already changed, while
// the sizes and bearings are still those of the glyph before.
bool FreetypeBitmap::LoadChar(std::uint32_t codepoint) {
  if (face_ == nullptr) return false;
  glyphIndex = FT_Get_Char_Index(face_, codepoint);
  if (FT_Load_Char(face_, codepoint, FT_LOAD_RENDER) != 0) return false;
  const FT_GlyphSlot slot = face_->glyph;
  // FreeType gives these in 1/64 pixel, and the shift rounds down: 100 becomes 1 and -100 becomes
  // -2.
  bearingX = static_cast<std::int32_t>(slot->metrics.horiBearingX >> 6);
  bearingY = static_cast<std::int32_t>(slot->metrics.horiBearingY >> 6);
  advance = static_cast<std::int32_t>(slot->metrics.horiAdvance >> 6);
  if (FT_HAS_VERTICAL(face_)) {
    verticalBearingX = static_cast<std::int32_t>(slot->metrics.vertBearingX >> 6);
    verticalBearingY = static_cast<std::int32_t>(slot->metrics.vertBearingY >> 6);
    verticalAdvance = static_cast<std::int32_t>(slot->metrics.vertAdvance >> 6);
  } else {
    verticalBearingX = verticalBearingY = verticalAdvance = 0;
  }
  // The rendered bitmap's size: the grid-fitted metrics.
  width = static_cast<std::int32_t>(slot->bitmap.width);
  height = static_cast<std::int32_t>(slot->bitmap.rows);
  return true;
}

// Copies the glyph of the last LoadChar into tightly packed rows. A blank such as a space has no
// buffer and leaves the zero-filled, possibly empty, result.
void FreetypeBitmap::CopyBitmap() {
  bitmap.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  if (face_ == nullptr || face_->glyph->bitmap.buffer == nullptr) return;
  const FT_Bitmap& source = face_->glyph->bitmap;
  // Rows are read with their real pitch (FreeType may pad them).
  const std::int64_t pitch = source.pitch < 0 ? -source.pitch : source.pitch;
  for (std::int32_t row = 0; row < height; ++row) {
    // Source and target rows advance differently: with width 5 and pitch 8, row 2 is read from
    // byte 16 and written at byte 10.
    std::memcpy(&bitmap[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)], source.buffer + row * pitch,
                static_cast<std::size_t>(width));
  }
}

// The left glyph is the one LoadChar loaded last and the right one is the argument, which is not
// loaded. A failed lookup gives 0, the same as no kerning.
std::int32_t FreetypeBitmap::GetKerning(std::uint32_t codepoint) {
  if (face_ == nullptr) return 0;
  FT_Vector kerning{0, 0};
  if (FT_Get_Kerning(face_, glyphIndex, FT_Get_Char_Index(face_, codepoint), FT_KERNING_DEFAULT, &kerning) != 0) {
    return 0;
  }
  return static_cast<std::int32_t>(kerning.x >> 6);
}

std::uint32_t FreetypeBitmap::GetLineHeight() {
  if (face_ == nullptr || face_->size == nullptr) return 0;
  if (FT_IS_SCALABLE(face_) && !FT_HAS_VERTICAL(face_) && face_->units_per_EM != 0) {
    std::int64_t top = face_->bbox.yMax, bottom = face_->bbox.yMin;
    if (!FT_IS_SFNT(face_)) {
      top >>= 16;
      bottom >>= 16;
    }
    // Scales the font's bounding box to pixels and truncates: 2400 units at 16 pixels per em and
    // 2048 units per em are 18.75, so 18.
    const double perUnit = static_cast<double>(face_->size->metrics.y_ppem) / face_->units_per_EM;
    return static_cast<std::uint32_t>(perUnit * static_cast<double>(top - bottom));
  }
  return static_cast<std::uint32_t>(face_->size->metrics.height >> 6);
}

void FreetypeBitmap::ClearMetricsCache() {
  std::lock_guard<std::mutex> lock(FreetypeMutex());
  MetricsCache().clear();
}

// Gives the extent in pixels, or 0 when nothing can be measured. The mutex is held for the whole
// walk, so concurrent measurements run one after another. The walk replaces the current glyph, so
// LoadChar must be called again before CopyBitmap.
std::int32_t FreetypeBitmap::ComputeMetrics() {
  std::lock_guard<std::mutex> lock(FreetypeMutex());
  if (face_ == nullptr || face_->size == nullptr || face_->units_per_EM == 0) return 0;
  const double perUnit = static_cast<double>(face_->size->metrics.y_ppem) / face_->units_per_EM;
  auto& cache = MetricsCache();
  auto hit = cache.find(fileName);
  // The cache holds font units, so one walk serves later sizes: an extent of 2400 with 2048 units
  // per em gives 18 at 16 pixels and 37 at 32. The file name alone is the key, so one name must
  // stand for one font until the cache is cleared.
  if (hit != cache.end()) return static_cast<std::int32_t>(perUnit * hit->second);

  const bool vertical = FT_HAS_VERTICAL(face_);
  std::int64_t smallest = 10000, largest = -10000;
  std::int32_t visited = 0;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face_, &index); index != 0; c = FT_Get_Next_Char(face_, c, &index)) {
    ++visited;
    if (FT_Load_Char(face_, c, FT_LOAD_NO_SCALE) != 0) continue;
    const FT_Glyph_Metrics& m = face_->glyph->metrics;
    const std::int64_t top = (vertical ? 0 : m.horiBearingY) + m.vertBearingY;
    const std::int64_t offset = static_cast<std::int64_t>(perUnit * static_cast<double>(top));
    // The limit is in pixels at the current size. With 1000 units per em at 100 pixels, a top of
    // 3000 units is 300 pixels, so that glyph is logged and left out of the extent.
    if (std::llabs(offset) <= 150) {
      smallest = std::min(smallest, top);
      largest = std::max(largest, top + static_cast<std::int64_t>(m.height));
    } else {
      KIV_LOG(kLogInfo, "Glyph code %x/%d from font '%s' seems to be broken. It's offset is %d pixels.",
              static_cast<unsigned>(c), static_cast<int>(c), fileName.CStr(), static_cast<int>(offset));
    }
  }
  // A face without mapped characters returns before the cache is written.
  if (visited == 0) return 0;
  const std::int64_t extent = std::llabs(largest - smallest);
  cache[fileName] = static_cast<std::int32_t>(extent);
  KIV_LOG(kLogInfo72, "Computed %d chars for font '%s'", visited, fileName.CStr());
  return static_cast<std::int32_t>(perUnit * static_cast<double>(extent));
}

bool FontMetricsJob::Execute() {
  // The job reports success even without a bitmap; result_ then keeps its earlier value.
  if (bitmap_) result_ = bitmap_->ComputeMetrics();
  return true;
}

// Starts from an empty result on each call. False means that the face did not open, the size was
// refused, a page side is 0 or the page limit was reached; the result may then be half filled and
// must not be used.
bool GlyphPacker::Build(const PackRequest& packRequest, const std::uint8_t* faceData, std::uint32_t size) {
  request = packRequest;
  codepoints = request.codepoints;
  std::sort(codepoints.begin(), codepoints.end());
  // Without this a repeated code point would get two records and a kerning pair with itself.
  codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
  result = PackResult();
  result.pixelSize = request.pixelSize;
  kerningQueries.clear();
  if (!bitmap.Open(request.fileName, faceData, size) || !bitmap.SetPixelSize(request.pixelSize)) return false;
  if (request.pageWidth == 0 || request.pageHeight == 0) return false;

  // Glyph records in ascending code-point order; kerning only between neighbours of the set.
  std::set<std::uint32_t> missing;
  bool first = true;
  std::uint32_t previous = 0;
  for (std::uint32_t d : codepoints) {
    if (!first) {
      // Pairs without kerning are noted here as well. For 65, 66 and 86 the queries are 65-66 and
      // 66-86, never 65-86.
      kerningQueries.emplace_back(previous, d);
      // Must run before LoadChar(d), while the previous character's glyph is still current. If
      // that one was missing, the current glyph is '?', which is also what gets drawn for it.
      const std::int32_t k = bitmap.GetKerning(d);
      if (k != 0) result.kernings.push_back({previous, d, static_cast<std::int16_t>(k)});
    }
    if (!bitmap.LoadChar(d) || bitmap.glyphIndex == 0) {
      missing.insert(d);
      // The record keeps the missing code point as its id but takes the size, bearings and advance
      // of '?'.
      bitmap.LoadChar('?');
    }
    FontChar glyph;
    glyph.id = d;
    glyph.width = static_cast<std::uint16_t>(bitmap.width);
    glyph.height = static_cast<std::uint16_t>(bitmap.height);
    glyph.xoffset = static_cast<std::int16_t>(bitmap.bearingX);
    // Distance from the top of the line to the glyph, with the baseline pixelSize below the top:
    // size 32 and bearing 24 give 8. A glyph rising above the line gives a negative offset.
    glyph.yoffset = static_cast<std::int16_t>(static_cast<std::int32_t>(request.pixelSize) - bitmap.bearingY);
    glyph.xadvance = static_cast<std::int16_t>(bitmap.advance);
    result.glyphs.push_back(glyph);
    previous = d;
    first = false;
  }
  // Rows fill with glyphs of like height, and the placement below relies on heights that never
  // fall. The stable sort keeps code-point order among equals, so the layout is repeatable.
  std::stable_sort(result.glyphs.begin(), result.glyphs.end(),
                   [](const FontChar& a, const FontChar& b) { return a.height < b.height; });

  auto newPage = [this] {
    PackedPage page;
    page.width = request.pageWidth;
    page.height = request.pageHeight;
    page.coverage.assign(static_cast<std::size_t>(page.width) * page.height, 0);
    result.pages.push_back(std::move(page));
  };
  newPage();
  // The next free column, the top of the current row, and the previous cell's height including
  // spacing.
  std::int64_t x = 0, y = 0, p = 0;
  bool questionPlaced = false;
  FontChar question;
  for (FontChar& glyph : result.glyphs) {
    const bool isMissing = missing.count(glyph.id) != 0;
    // Missing characters share one drawn '?': the first renders it and the rest copy its position
    // without moving the cursor. A '?' that was itself requested and found still gets its own
    // cell.
    if (isMissing && questionPlaced) {
      glyph.x = question.x;
      glyph.y = question.y;
      glyph.page = question.page;
      continue;
    }
    // Rendered a second time because the face holds one glyph at a time and the first pass has
    // moved past this one.
    bitmap.LoadChar(isMissing ? '?' : glyph.id);
    bitmap.CopyBitmap();
    const std::int64_t cellW = static_cast<std::int64_t>(bitmap.width) + request.spacingX;
    const std::int64_t h = static_cast<std::int64_t>(bitmap.height) + request.spacingY;
    std::int64_t gx;
    if (x + cellW > request.pageWidth) {
      gx = 0;
      y += h;
    } else {
      gx = x;
    }
    // Moves the top down by the growth in height. After a 10-high cell at y 0, a 12-high one
    // starts at y 2 if it fits beside it, or at 12 + 2 = 14 if it wraps. As heights only rise, a
    // wrapped cell starts below the row before it.
    if (p > 0 && h != p) y += h - p;
    if (y + h > request.pageHeight) {
      // The first page was added without this test, so the limit applies from the second page on.
      if (result.pages.size() >= request.pageLimit) return false;
      newPage();
      gx = 0;
      y = 0;
    }
    PackedPage& page = result.pages.back();
    for (std::int32_t row = 0; row < bitmap.height; ++row) {
      const std::int64_t py = y + row;
      // A glyph larger than the page is still placed on it, so rows and columns outside must be
      // skipped to keep the writes inside the coverage buffer.
      if (py < 0 || py >= page.height) continue;
      for (std::int32_t col = 0; col < bitmap.width; ++col) {
        const std::int64_t px = gx + col;
        if (px < 0 || px >= page.width) continue;
        page.coverage[static_cast<std::size_t>(py * page.width + px)] |=
            bitmap.bitmap[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width) + col];
      }
    }
    glyph.x = static_cast<std::uint16_t>(gx);
    glyph.y = static_cast<std::uint16_t>(y);
    glyph.page = static_cast<std::uint16_t>(result.pages.size() - 1);
    if (isMissing) {
      question = glyph;
      questionPlaced = true;
    }
    // Continues from the column really used, so a wrap or a new page restarts the row: a 20-wide
    // glyph at column 0 with spacing 1 leaves 21.
    x = gx + cellW;
    p = h;
  }
  // The font looks glyphs up by code point.
  std::sort(result.glyphs.begin(), result.glyphs.end(),
            [](const FontChar& a, const FontChar& b) { return a.id < b.id; });
  return true;
}

}  // namespace kiv
