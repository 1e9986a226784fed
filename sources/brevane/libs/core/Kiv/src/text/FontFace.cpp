/*
 * Turns an outline font into drawable glyphs, with FreeType for rendering and HarfBuzz for
 * shaping. ScanText decodes text into records with colour and advance, Shape turns records into
 * positioned glyph indices, and GlyphAtlas::GetGlyph renders an index into a page texture on first
 * use. New glyphs need an open Begin and End pair, and the last End uploads them. One FreeType
 * face serves all pixel sizes, so each operation that depends on the size must select it first
 * through SetPixelSize.
 */
#include "text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/Utf8.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"

namespace kiv {

namespace {

std::atomic<std::uint32_t> g_next_atlas_id{1};

// A shared empty answer for failed look-ups, static so that a reference to it stays valid. It is
// not entered in the glyph table, so the next request tries again.
const AtlasGlyph& EmptyGlyph() {
  static const AtlasGlyph empty;
  return empty;
}

// The directional formatting character an arrow stands for, or the code point itself.
std::uint32_t ArrowToMark(std::uint32_t c) {
  switch (c) {
    case 0x2190:
      return 0x202B;  // right-to-left embedding
    case 0x2191:
      return 0x202C;  // pop directional formatting
    case 0x2192:
      return 0x202A;  // left-to-right embedding
    case 0x21C7:
      return 0x202E;  // right-to-left override
    case 0x21C9:
      return 0x202D;  // left-to-right override
    default:
      return c;
  }
}

}  // namespace

// --- atlas -------------------------------------------------------------------------------------

GlyphAtlasSettings& GlyphAtlasSettings::Instance() {
  static GlyphAtlasSettings settings;
  return settings;
}

GlyphAtlas::GlyphAtlas() : id_(g_next_atlas_id.fetch_add(1, std::memory_order_relaxed)) {}

GlyphAtlas::~GlyphAtlas() = default;

// Wipes the staging image and returns the cursor to the top left corner, keeping the buffer's
// size. Pixels not yet uploaded are lost, so GetGlyph flushes first.
void GlyphAtlas::ClearStaging() {
  std::fill(staging_.begin(), staging_.end(), std::uint8_t{0});
  cursorX_ = cursorY_ = rowHeight_ = 0;
  dirty_ = 0;
}

// Pages and glyph entries go together because the entries hold page numbers. The raised generation
// lets a holder of old entries notice that they are stale.
void GlyphAtlas::Reset() {
  ClearStaging();
  pages_.clear();
  glyphs_.clear();
  ++generation_;
}

// Calls nest, and just the outermost one reads the settings or resets, so pages and entries do not
// vanish while a user is working with them.
void GlyphAtlas::Begin() {
  if (useCount_ == 0) {
    const GlyphAtlasSettings& settings = GlyphAtlasSettings::Instance();
    if (settings.pageLimit != pageLimit_ || settings.pageSize != pageSize_) {
      // Emptied before the new size is stored, so that the block below allocates the buffer anew
      // at that size.
      staging_.clear();
      staging_.shrink_to_fit();
      pageLimit_ = settings.pageLimit;
      pageSize_ = settings.pageSize;
      Reset();
    }
    if (staging_.empty()) {
      staging_.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
      cursorX_ = cursorY_ = rowHeight_ = 0;
    }
    // The limit is checked here and not while glyphs are added. With a limit of 4, a fifth page
    // made during use stays until the next outermost Begin, which then starts over.
    if (pages_.size() > pageLimit_) Reset();
  }
  ++useCount_;
}

// An End without a Begin is ignored, so the count cannot go below zero.
void GlyphAtlas::End() {
  if (useCount_ <= 0) return;
  if (--useCount_ == 0) Flush();
}

bool GlyphAtlas::AddPage() {
  video::Driver* driver = video::Driver::Instance();
  if (driver == nullptr) return false;
  std::shared_ptr<video::Texture> texture = driver->CreateTexture();
  if (!texture) return false;
  if (!texture->Create(String::Format("font_%x", id_), String("8"), pageSize_, pageSize_)) return false;
  pages_.push_back(std::move(texture));
  return true;
}

// The staging buffer mirrors the last page alone and is uploaded whole. If no page can be created,
// dirty_ stays set and a later Flush tries again.
void GlyphAtlas::Flush() {
  if (!dirty_ || staging_.empty()) return;
  if (pages_.empty() && !AddPage()) return;
  pages_.back()->UploadLevel(0, staging_.data());
  dirty_ = 0;
}

// Fills the page in rows from left to right, each row as high as its tallest cell. A cell is 2
// wider and higher than the bitmap, which leaves a blank border of one pixel all round. On failure
// neither cursor nor entry has changed.
bool GlyphAtlas::Place(const std::uint8_t* bitmap, std::int32_t w, std::int32_t h, std::int32_t pitch,
                       AtlasGlyph& entry) {
  const std::int64_t size = pageSize_;
  if (w < 0 || h < 0 || staging_.empty()) return false;
  std::int64_t x = cursorX_, y = cursorY_;
  // The limit itself counts as full: on a 512 page with the cursor at 500, a glyph 10 wide needs
  // 500 + 10 + 2 = 512 and moves to the next row.
  if (x + w + 2 < size && y + h + 2 < size) {
    cursorX_ = static_cast<std::int32_t>(x + w + 2);
    rowHeight_ = std::max(rowHeight_, h + 2);
  } else {
    y += rowHeight_;
    if (w + 2 >= size || y + h + 2 >= size) return false;
    x = 0;
    cursorX_ = w + 2;
    cursorY_ = static_cast<std::int32_t>(y);
    rowHeight_ = h + 2;
  }
  // A glyph without pixels, such as a space, may have no buffer. It still gets a cell, 2 by 2 when
  // its size is 0.
  if (bitmap != nullptr) {
    for (std::int32_t row = 0; row < h; ++row) {
      // Copied row by row because pitch and page width differ. The 1 added to row and column skips
      // the border: a cell starting at x 20 with a 10-wide bitmap fills columns 21 to 30 and ends
      // at 32, exclusive.
      std::memcpy(&staging_[static_cast<std::size_t>((y + 1 + row) * size + x + 1)],
                  bitmap + static_cast<std::int64_t>(row) * pitch, static_cast<std::size_t>(w));
    }
  }
  entry.cellLeft = static_cast<std::uint16_t>(x);
  entry.cellRight = static_cast<std::uint16_t>(x + w + 2);
  entry.cellTop = static_cast<std::uint16_t>(y);
  entry.cellBottom = static_cast<std::uint16_t>(y + h + 2);
  dirty_ = 1;
  return true;
}

// Cached glyphs are returned at any time, but a new one is rendered just between Begin and End,
// when the staging buffer exists. The returned reference must not be kept across a Reset.
const AtlasGlyph& GlyphAtlas::GetGlyph(FontFace& face, std::uint32_t glyphIndex, std::uint32_t pixelSize,
                                       std::uint32_t outlineRadius) {
  const std::uint64_t key = Key(glyphIndex, pixelSize, outlineRadius);
  auto hit = glyphs_.find(key);
  if (hit != glyphs_.end()) return hit->second;
  if (useCount_ <= 0 || face.GetFtFace() == nullptr) return EmptyGlyph();

  FT_Face ftFace = face.GetFtFace();
  face.SetPixelSize(pixelSize);
  if (FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return EmptyGlyph();
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(ftFace->glyph, &glyph) != 0) return EmptyGlyph();
  if (outlineRadius > 0) {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(face.GetFtLibrary(), &stroker) == 0) {
      // The radius is in 26.6 fixed point, so 2 pixels become 128.
      FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlineRadius) * 64, FT_STROKER_LINECAP_ROUND,
                     FT_STROKER_LINEJOIN_ROUND, 0x10000);
      // The 0 selects the outer border and the 1 frees the original glyph as it is replaced. If no
      // stroker could be made, the plain glyph is used.
      FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
      FT_Stroker_Done(stroker);
    }
  }
  if (glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    // A failed conversion leaves the original glyph in place, so it still has to be freed here.
    FT_Done_Glyph(glyph);
    return EmptyGlyph();
  }
  const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
  // Done before placement so that the page number below refers to a real page. If none can be
  // created, that number becomes -1.
  if (pages_.empty()) AddPage();

  // Entered before placement, so a glyph too large for a page is cached with an empty cell and not
  // rendered again on each request.
  AtlasGlyph& entry = glyphs_[key];
  entry = AtlasGlyph();
  const std::int32_t w = static_cast<std::int32_t>(bitmap.width), h = static_cast<std::int32_t>(bitmap.rows);
  // The rows are read with their real pitch (FreeType may pad them).
  const std::int32_t pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  const std::uint8_t* rows = bitmap.buffer;
  if (!Place(rows, w, h, pitch, entry)) {
    // The order matters: Flush uploads to the last page, so it must run before the staging image
    // is wiped and before AddPage makes another page the last one.
    Flush();
    ClearStaging();
    if (AddPage()) Place(rows, w, h, pitch, entry);
  }
  entry.page = static_cast<std::int32_t>(pages_.size()) - 1;
  // Both offsets move back by 1 for the border. FreeType counts top upwards from the baseline,
  // while yOffset grows downwards: left 2 and top 12 give 1 and -13.
  entry.xOffset = static_cast<std::int16_t>(bitmapGlyph->left - 1);
  entry.yOffset = static_cast<std::int16_t>(-bitmapGlyph->top - 1);
  // The pixel rows belong to this glyph, so it is freed after they have been copied.
  FT_Done_Glyph(glyph);
  return entry;
}

// --- face --------------------------------------------------------------------------------------

FontFace::~FontFace() { Unload(); }

// A null stream is refused and the present source kept.
bool FontFace::AttachSource(std::unique_ptr<IStream> stream) {
  if (!stream) return false;
  source = std::move(stream);
  return true;
}

// Starts from an unloaded face, so it can be called again. Each failure path gives back the
// FreeType library and leaves the source attached.
bool FontFace::Load() {
  Unload();
  if (!source) return false;
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return false;
  }
  if (source->Open()) {
    const std::uint32_t size = source->GetSize();
    const std::uint8_t* data = size != 0 ? source->Map(size) : nullptr;
    if (data != nullptr) {
      if (dropStreamAfterLoad) {
        // The stream goes away, so the face reads from a copy of its bytes.
        ownedData_.assign(data, data + size);
        source->Unmap();
        data = ownedData_.data();
      }
      // FreeType does not copy this memory, so the mapping or ownedData_ must outlive face_.
      faceData_ = data;
      if (FT_New_Memory_Face(library_, data, static_cast<FT_Long>(size), 0, &face_) == 0) {
        loaded_ = 1;
        // The stream is dropped after the face has opened and not before, so a failed attempt can
        // be repeated. Once it is gone, another Load needs a newly attached source.
        if (dropStreamAfterLoad) {
          source->Close();
          source.reset();
        }
        return true;
      }
      face_ = nullptr;
      faceData_ = nullptr;
      ownedData_.clear();
      // With a private copy the stream was unmapped above, hence the check.
      if (source->IsMapped()) source->Unmap();
    }
    source->Close();
  }
  FT_Done_FreeType(library_);
  library_ = nullptr;
  return false;
}

void FontFace::Unload() {
  // The HarfBuzz fonts refer to the FreeType face, so they go before the library that destroys it.
  // The bytes the face reads are released last.
  for (auto& entry : shapingFonts_) hb_font_destroy(entry.second);
  shapingFonts_.clear();
  if (shapingBuffer_ != nullptr) {
    hb_buffer_destroy(shapingBuffer_);
    shapingBuffer_ = nullptr;
  }
  if (library_ != nullptr) {
    FT_Done_FreeType(library_);  // destroys the face with it
    library_ = nullptr;
  }
  face_ = nullptr;
  // Size 0 matches no normal request, so the next face gets its size set even if the old one used
  // the same.
  currentPixelSize_ = 0;
  advances_.clear();
  if (loaded_ && source) {
    if (source->IsMapped()) source->Unmap();
    if (source->IsOpen()) source->Close();
  }
  faceData_ = nullptr;
  ownedData_.clear();
  loaded_ = 0;
}

bool FontFace::SetPixelSize(std::uint32_t pixelSize) {
  if (face_ == nullptr) return false;
  if (pixelSize == currentPixelSize_) return true;
  currentPixelSize_ = pixelSize;
  // At 72 dots per inch a point is a pixel, and FreeType takes 26.6 fixed point: 20 pixels become
  // 1280. The lower bound of 64 is one pixel.
  const FT_F26Dot6 nominal = std::max<FT_F26Dot6>(static_cast<FT_F26Dot6>(pixelSize) * 64, 64);
  return FT_Set_Char_Size(face_, nominal, nominal, 72, 72) == 0;
}

// Measures at the size currently selected, so SetPixelSize has to come first. A character absent
// from the font yields the metrics of the missing-glyph shape and still returns true.
bool FontFace::GetGlyphMetrics(std::uint32_t codepoint, GlyphMetrics& metrics) {
  if (face_ == nullptr) return false;
  if (FT_Load_Char(face_, codepoint, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Glyph_Metrics& m = face_->glyph->metrics;
  metrics.width = static_cast<float>(m.width) / 64.0f;
  metrics.height = static_cast<float>(m.height) / 64.0f;
  metrics.advance = static_cast<float>(m.horiAdvance) / 64.0f;
  metrics.bearingX = static_cast<float>(m.horiBearingX) / 64.0f;
  metrics.bearingY = static_cast<float>(m.horiBearingY) / 64.0f;
  return true;
}

const LineMetrics& FontFace::GetLineMetrics(std::uint32_t pixelSize) {
  auto hit = lineMetrics_.find(pixelSize);
  if (hit != lineMetrics_.end()) return hit->second;
  LineMetrics m;
  if (face_ != nullptr) {
    SetPixelSize(pixelSize);
    const FT_Size_Metrics& size = face_->size->metrics;
    m.ascender = static_cast<float>(size.ascender) / 64.0f;
    // FreeType gives the descender as negative below the baseline, and it is stored here as a
    // positive depth: 15 and -4 add up to a height of 19.
    m.descender = -static_cast<float>(size.descender) / 64.0f;
    m.ascenderPlusDescender = m.ascender + m.descender;
    m.lineHeight = static_cast<float>(size.height) / 64.0f;
    // Fallbacks for a font without 'M' or a space. The character index is tested below because
    // GetGlyphMetrics would otherwise succeed with the missing-glyph shape.
    m.capHeight = m.ascender;
    m.spaceWidth = m.ascender / 1.618f;
    GlyphMetrics glyph;
    if (FT_Get_Char_Index(face_, 'M') != 0 && GetGlyphMetrics('M', glyph)) m.capHeight = glyph.height;
    if (FT_Get_Char_Index(face_, ' ') != 0 && GetGlyphMetrics(' ', glyph)) m.spaceWidth = glyph.advance;
  }
  return lineMetrics_.emplace(pixelSize, m).first->second;
}

// The atlas is created at the first request, and later calls share it.
const std::shared_ptr<GlyphAtlas>& FontFace::GetGlyphAtlas() {
  if (!atlas_) atlas_ = std::make_shared<GlyphAtlas>();
  return atlas_;
}

std::int16_t FontFace::Advance(std::uint32_t codepoint) {
  // The pixel size fills the upper 32 bits, so one character has a separate entry per size.
  const std::uint64_t key = (static_cast<std::uint64_t>(currentPixelSize_) << 32) | codepoint;
  auto hit = advances_.find(key);
  if (hit != advances_.end()) return hit->second;
  GlyphMetrics metrics;
  // The fraction is cut off, so 9.75 becomes 9. A failed look-up is cached as 0 and not tried
  // again.
  const std::int16_t advance = GetGlyphMetrics(codepoint, metrics) ? static_cast<std::int16_t>(metrics.advance) : 0;
  advances_.emplace(key, advance);
  return advance;
}

// Appends to records without clearing them and starts with no colour set, so a colour does not
// carry over from an earlier call. The codes themselves produce no record.
void FontFace::ScanText(std::vector<CodepointRecord>& records, const char* text, std::uint32_t pixelSize) {
  if (text == nullptr) return;
  SetPixelSize(pixelSize);
  CodepointBuffer codepoints;
  DecodeUtf8Text(text, text + std::strlen(text), codepoints);
  const std::uint32_t count = codepoints.Count();
  std::uint32_t colour = 0;
  auto emit = [&](std::uint32_t c) {
    CodepointRecord record;
    // Colour 0 means none, so the flag is set for other values alone. The alpha bits added to a
    // parsed code keep black distinct: "#000000" becomes 0xFF000000.
    record.word = (colour != 0 ? kRecordColourSet : 0u) | (colour & kRecordColourMask);
    record.codepoint = c;
    record.advance = Advance(c);
    records.push_back(record);
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t c = codepoints[i];
    if (c != '#') {
      emit(ArrowToMark(c));
      continue;
    }
    // A lone '#' at the end is dropped.
    if (i + 1 >= count) break;  // '#' as the last character
    if (codepoints[i + 1] == '#') {
      emit('#');
      ++i;
      continue;
    }
    std::uint32_t digits = 0, value = 0;
    while (digits < 6 && i + 1 + digits < count && IsHexDigit(codepoints[i + 1 + digits])) {
      value = (value << 4) | HexValue(codepoints[i + 1 + digits]);
      ++digits;
    }
    // After six digits i stands on the character behind the code: in "#FF8000A" it moves by 7, to
    // 'A'. With fewer, as in "#12x", the colour is cleared, just the '#' is dropped, and '1' comes
    // out next.
    if (digits == 6) {
      colour = 0xFF000000u | value;
      i += 7;
    } else {
      colour = 0;
      i += 1;
    }
    // The character after a code is taken as it is.
    if (i >= count) break;
    emit(codepoints[i]);
  }
}

// HarfBuzz takes its scale from the face when the font is created, so the face must already be at
// pixelSize. Shape selects the size just before this call.
hb_font_t* FontFace::ShapingFont(std::uint32_t pixelSize) {
  auto hit = shapingFonts_.find(pixelSize);
  if (hit != shapingFonts_.end()) return hit->second;
  hb_font_t* font = hb_ft_font_create_referenced(face_);
  shapingFonts_.emplace(pixelSize, font);
  return font;
}

// Shapes the records in runs of equal direction and joins the results in out, which is cleared
// even when there is nothing to shape. HarfBuzz returns right-to-left glyphs in visual order, so
// out runs from left to right throughout.
void FontFace::Shape(std::vector<ShapedGlyph>& out, const std::vector<CodepointRecord>& records,
                     std::uint32_t pixelSize) {
  out.clear();
  if (records.empty() || face_ == nullptr) return;
  if (shapingBuffer_ == nullptr) shapingBuffer_ = hb_buffer_create();
  SetPixelSize(pixelSize);
  hb_font_t* font = ShapingFont(pixelSize);
  const std::size_t count = records.size();
  std::size_t start = 0;
  while (start < count) {
    const bool rtl = (records[start].word & kRecordRightToLeft) != 0;
    std::size_t end = start + 1;
    while (end < count && ((records[end].word & kRecordRightToLeft) != 0) == rtl) ++end;
    hb_buffer_clear_contents(shapingBuffer_);
    hb_buffer_set_content_type(shapingBuffer_, HB_BUFFER_CONTENT_TYPE_UNICODE);
    for (std::size_t i = start; i < end; ++i) {
      // The cluster is the index in the whole record list, not in the run. It leads each shaped
      // glyph back to its colour even when several characters merge into one ligature.
      hb_buffer_add(shapingBuffer_, records[i].codepoint, static_cast<unsigned>(i));
    }
    if (rtl) {
      hb_buffer_set_direction(shapingBuffer_, HB_DIRECTION_RTL);
      hb_buffer_set_script(shapingBuffer_, HB_SCRIPT_ARABIC);
      hb_buffer_reverse(shapingBuffer_);  // the records are in visual order already
    } else {
      hb_buffer_set_direction(shapingBuffer_, HB_DIRECTION_LTR);
      hb_buffer_set_script(shapingBuffer_, HB_SCRIPT_LATIN);
    }
    hb_shape(font, shapingBuffer_, nullptr, 0);
    unsigned glyphCount = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(shapingBuffer_, &glyphCount);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(shapingBuffer_, nullptr);
    for (unsigned g = 0; g < glyphCount; ++g) {
      const std::size_t cluster = info[g].cluster < count ? info[g].cluster : start;
      ShapedGlyph shaped;
      shaped.word = records[cluster].word;
      shaped.codepoint = records[cluster].codepoint;
      // After shaping this HarfBuzz field holds a glyph index and no longer a character, which is
      // what GetGlyph expects.
      shaped.glyphIndex = info[g].codepoint;
      // Positions are in 26.6 fixed point and lose their fraction, so 650 becomes 10.
      shaped.xAdvance = static_cast<std::int16_t>(pos[g].x_advance >> 6);
      shaped.yAdvance = static_cast<std::int16_t>(pos[g].y_advance >> 6);
      shaped.xOffset = static_cast<std::int16_t>(pos[g].x_offset >> 6);
      // HarfBuzz counts y upwards and the result counts it downwards, so an offset of 192 becomes
      // -3.
      shaped.yOffset = static_cast<std::int16_t>(-(pos[g].y_offset >> 6));
      out.push_back(shaped);
    }
    start = end;
  }
}

}  // namespace kiv
