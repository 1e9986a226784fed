#pragma once
// Glyph packing of TrueType bitmap fonts: FreeType rendering of single characters into 8-bit
// coverage (FreetypeBitmap), the packer that lays a font's glyphs out on a bounded number of square
// pages (GlyphPacker), and the background job that measures a face's full vertical extent
// (FontMetricsJob). Every FreetypeBitmap owns its own FreeType library and face; the process-wide
// FreeType mutex serialises the metrics computations and their cache.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/KivString.h"
#include "thread/Job.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace kiv {

// One glyph of a bitmap font (20 bytes, the same layout in every kind of font).
struct FontChar {
  std::uint32_t id = 0;        // code point
  std::uint16_t x = 0, y = 0;  // top-left on the page, texels
  std::uint16_t width = 0, height = 0;
  std::int16_t xoffset = 0, yoffset = 0;  // pen position -> top-left corner
  std::int16_t xadvance = 0;
  std::uint16_t page = 0;
};
static_assert(sizeof(FontChar) == 20);

// A kerning pair (12 bytes): the amount is added to the pen advance between the two.
struct FontKerning {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  std::int16_t amount = 0;
};
static_assert(sizeof(FontKerning) == 12);

// The FreeType mutex: created with the first FreetypeBitmap, kept until the process ends.
std::mutex& FreetypeMutex();

class FreetypeBitmap {
 public:
  FreetypeBitmap();
  FreetypeBitmap(const FreetypeBitmap&) = delete;
  FreetypeBitmap& operator=(const FreetypeBitmap&) = delete;
  ~FreetypeBitmap();

  // Opens the face (index 0) from memory that outlives this object.
  bool Open(const String& name, const std::uint8_t* data, std::uint32_t size);
  bool SetPixelSize(std::uint32_t pixels);
  // Renders a character (8-bit anti-aliased) and keeps its glyph index and whole-pixel metrics.
  bool LoadChar(std::uint32_t codepoint);
  // Copies the rendered rows (width x height, top to bottom) into `bitmap`.
  void CopyBitmap();
  // Kerning in pixels from the last loaded glyph to a code point.
  std::int32_t GetKerning(std::uint32_t codepoint);
  // The line height of the face at the pixel size, from its bounding box.
  std::uint32_t GetLineHeight();
  // The vertical extent of every glyph of the charmap in pixels; cached per file name.
  std::int32_t ComputeMetrics();
  // Forgets every cached extent (tests).
  static void ClearMetricsCache();

  std::uint32_t glyphIndex = 0;
  std::int32_t bearingX = 0, bearingY = 0, advance = 0;
  std::int32_t verticalBearingX = 0, verticalBearingY = 0, verticalAdvance = 0;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> bitmap;
  String fileName;
  std::uint32_t pixelSize = 0;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

struct PackRequest {
  std::vector<std::uint32_t> codepoints;
  String fileName;
  std::uint32_t pixelSize = 0;
  std::uint32_t pageLimit = 0;
  std::uint32_t pageWidth = 0, pageHeight = 0;
  std::uint32_t spacingX = 1, spacingY = 1;
};

struct PackedPage {
  std::uint32_t width = 0, height = 0;
  std::uint32_t bytesPerPixel = 1;
  std::vector<std::uint8_t> coverage;  // width x height, rows top to bottom
};

struct PackResult {
  std::vector<FontChar> glyphs;  // ascending by id
  std::vector<FontKerning> kernings;
  std::vector<PackedPage> pages;
  std::uint32_t pixelSize = 0;
};

class GlyphPacker {
 public:
  // Renders and places every requested glyph; false when the face does not open or the pages run
  // out (the result is then incomplete and must not be installed).
  bool Build(const PackRequest& request, const std::uint8_t* faceData, std::uint32_t size);

  PackRequest request;
  std::vector<std::uint32_t> codepoints;  // sorted, unique
  PackResult result;
  FreetypeBitmap bitmap;
  // Kerning look-ups made, as (previous, next) code points (the tests read them).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> kerningQueries;
};

// Computes a face's vertical extent in the background (job channel 4).
class FontMetricsJob final : public thread::Job {
 public:
  FontMetricsJob(std::shared_ptr<FreetypeBitmap> bitmap, std::int32_t initial)
      : bitmap_(std::move(bitmap)), result_(initial) {}
  bool Execute() override;
  // Valid once the job system marks the job finished.
  std::int32_t Result() const { return result_; }

 private:
  std::shared_ptr<FreetypeBitmap> bitmap_;
  std::int32_t result_;
};

}  // namespace kiv
