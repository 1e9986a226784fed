#pragma once
// A TrueType (or OpenType) file opened with FreeType: metric questions per pixel size, the
// HarfBuzz objects of shaping, and the glyph atlas into which glyphs are rendered the first time
// they are drawn. One face serves every size and outline width of its file; faces are shared
// through the font registry.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "KivSystem/Resource.h"
#include "text/TextLayout.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;

namespace kiv {

namespace video {
class Texture;
}

class FontFace;

// Line metrics at one pixel size, in pixels.
struct LineMetrics {
  float ascender = 0;
  float descender = 0;  // positive downwards
  float ascenderPlusDescender = 0;
  float lineHeight = 0;
  float capHeight = 0;
  float spaceWidth = 0;
};

// Unhinted outline metrics of one character, in pixels.
struct GlyphMetrics {
  float width = 0, height = 0, advance = 0, bearingX = 0, bearingY = 0;
};

// Where a glyph lies in the atlas. A cell is the glyph bitmap with a 1-texel empty border.
struct AtlasGlyph {
  std::int32_t page = -1;                 // -1: none
  std::int16_t xOffset = 0, yOffset = 0;  // pen position on the baseline -> cell's top-left
  std::uint16_t cellLeft = 0, cellRight = 0, cellTop = 0, cellBottom = 0;  // right, bottom exclusive
};

// The process-wide atlas settings (page size 512, page limit 8; tests may change them).
struct GlyphAtlasSettings {
  std::uint32_t pageSize = 512;
  std::uint32_t pageLimit = 8;
  static GlyphAtlasSettings& Instance();
};

// Square 8-bit pages into which glyph bitmaps (plain or outlined) are rendered. Glyphs are placed
// on shelves of a staging buffer that holds the newest page; the page texture is uploaded whole
// when the last open use bracket closes.
class GlyphAtlas {
 public:
  GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
  ~GlyphAtlas();

  // Opens a use bracket; the first one takes changed settings and drops everything when more
  // pages than the limit were opened.
  void Begin();
  // Closes a use bracket; the last one uploads pending glyphs.
  void End();
  // The entry of a glyph, rendered on a miss inside a use bracket; outside one a miss gives the
  // shared empty entry (page -1).
  const AtlasGlyph& GetGlyph(FontFace& face, std::uint32_t glyphIndex, std::uint32_t pixelSize,
                             std::uint32_t outlineRadius);
  // Uploads the staging buffer to the newest page when it holds glyphs not yet uploaded.
  void Flush();
  bool AddPage();
  void Reset();
  // Places a w x h bitmap (rows of `pitch` bytes) on the newest page's shelves; false when it
  // does not fit.
  bool Place(const std::uint8_t* bitmap, std::int32_t w, std::int32_t h, std::int32_t pitch, AtlasGlyph& entry);

  static std::uint64_t Key(std::uint32_t glyphIndex, std::uint32_t pixelSize, std::uint32_t outlineRadius) {
    return (static_cast<std::uint64_t>(glyphIndex) << 32) | (static_cast<std::uint64_t>(pixelSize) << 16) |
           (outlineRadius & 0xFFFFu);
  }

  const std::vector<std::shared_ptr<video::Texture>>& Pages() const { return pages_; }
  std::uint32_t PageSize() const { return pageSize_; }
  std::int32_t CursorX() const { return cursorX_; }
  std::int32_t CursorY() const { return cursorY_; }
  std::int32_t RowHeight() const { return rowHeight_; }
  bool Dirty() const { return dirty_ != 0; }
  std::int32_t UseCount() const { return useCount_; }
  std::size_t GlyphCount() const { return glyphs_.size(); }
  const std::uint8_t* Staging() const { return staging_.empty() ? nullptr : staging_.data(); }
  std::uint32_t Id() const { return id_; }
  // Counts the resets: while it stays the same, every entry handed out is still where it was.
  std::uint32_t Generation() const { return generation_; }

 private:
  void ClearStaging();

  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  std::vector<std::uint8_t> staging_;
  std::int32_t cursorX_ = 0, cursorY_ = 0, rowHeight_ = 0;
  std::uint8_t dirty_ = 0;
  std::int32_t useCount_ = 0;
  std::uint32_t pageLimit_ = 0, pageSize_ = 0;
  std::vector<std::shared_ptr<video::Texture>> pages_;
  std::uint32_t id_ = 0;
  std::uint32_t generation_ = 0;
};

// Opens a use bracket of an atlas for a scope.
class GlyphAtlasBracket {
 public:
  explicit GlyphAtlasBracket(GlyphAtlas& atlas) : atlas_(atlas) { atlas_.Begin(); }
  ~GlyphAtlasBracket() { atlas_.End(); }
  GlyphAtlasBracket(const GlyphAtlasBracket&) = delete;
  GlyphAtlasBracket& operator=(const GlyphAtlasBracket&) = delete;

 private:
  GlyphAtlas& atlas_;
};

class FontFace : public Resource {
 public:
  FontFace() = default;
  explicit FontFace(String resourceName) : Resource(std::move(resourceName)) {}
  ~FontFace() override;

  // False for a null stream; otherwise stores it.
  bool AttachSource(std::unique_ptr<IStream> stream) override;
  bool SetStream(std::unique_ptr<IStream> stream) { return AttachSource(std::move(stream)); }
  // Opens the face from the whole stream (mapped); true when FreeType opened it.
  bool Load() override;
  // Drops the FreeType and HarfBuzz objects and the stream's mapping; metrics and atlas stay.
  void Unload() override;

  bool IsLoaded() const { return loaded_ != 0; }
  // Sets the nominal size max(n x 64, 64) in 26.6 at 72 dpi unless n is the current size.
  bool SetPixelSize(std::uint32_t pixelSize);
  std::uint32_t CurrentPixelSize() const { return currentPixelSize_; }
  // Unhinted outline metrics of a character at the current size; false when it cannot be loaded.
  bool GetGlyphMetrics(std::uint32_t codepoint, GlyphMetrics& metrics);
  // The cached line metrics of a pixel size (computed on the first request).
  const LineMetrics& GetLineMetrics(std::uint32_t pixelSize);
  // The face's atlas, created on first use.
  const std::shared_ptr<GlyphAtlas>& GetGlyphAtlas();

  // Appends one record per character of a UTF-8 text: inline colour codes ("#RRGGBB", "##") and
  // direction arrows are interpreted, each character is measured at the pixel size.
  void ScanText(std::vector<CodepointRecord>& records, const char* text, std::uint32_t pixelSize);
  // Shapes the records (in visual order) run by run of one direction; the output is emptied first.
  void Shape(std::vector<ShapedGlyph>& out, const std::vector<CodepointRecord>& records, std::uint32_t pixelSize);

  FT_Face GetFtFace() const { return face_; }
  FT_Library GetFtLibrary() const { return library_; }

  // Destroy the stream once the face is open (the face keeps its own copy of the bytes).
  std::uint8_t dropStreamAfterLoad = 0;

 private:
  hb_font_t* ShapingFont(std::uint32_t pixelSize);
  // Unhinted advance of a character at the current size, truncated (0 when it cannot be loaded);
  // cached per size and code point.
  std::int16_t Advance(std::uint32_t codepoint);

  FT_Face face_ = nullptr;
  FT_Library library_ = nullptr;
  std::unordered_map<std::uint32_t, hb_font_t*> shapingFonts_;
  hb_buffer_t* shapingBuffer_ = nullptr;
  std::shared_ptr<GlyphAtlas> atlas_;
  std::unordered_map<std::uint32_t, LineMetrics> lineMetrics_;
  std::unordered_map<std::uint64_t, std::int16_t> advances_;
  std::uint32_t currentPixelSize_ = 0;
  std::uint8_t loaded_ = 0;
  const std::uint8_t* faceData_ = nullptr;
  std::vector<std::uint8_t> ownedData_;
};

}  // namespace kiv
