#pragma once
// The layout steps between a UTF-8 text and shaped glyphs: the per-character records that the
// face's scan produces, line wrapping, bidirectional reordering of each line, and the shaped glyph
// records that the text renderer places. Shaping itself belongs to the face (FontFace::Shape).
#include <cstdint>
#include <vector>

namespace kiv {

class FontFace;

// Bits of a record's word.
constexpr std::uint32_t kRecordColourMask = 0x00FFFFFFu;  // colour 0xRRGGBB
constexpr std::uint32_t kRecordColourSet = 1u << 24;      // the colour is set
constexpr std::uint32_t kRecordRightToLeft = 1u << 25;    // the character runs right to left

// Code point that the layout leaves in place of removed directional marks: neither drawn nor
// advanced.
constexpr std::uint32_t kInvisibleCodepoint = 0x1F;

struct CodepointRecord {
  std::uint32_t word = 0;
  std::uint32_t codepoint = 0;
  std::int16_t advance = 0;  // unhinted advance at the pixel size, whole pixels
};

struct ShapedGlyph {
  std::uint32_t word = 0;       // of the record of its cluster
  std::uint32_t codepoint = 0;  // of the record of its cluster
  std::uint32_t glyphIndex = 0;
  std::int16_t xAdvance = 0, yAdvance = 0;
  std::int16_t xOffset = 0, yOffset = 0;  // whole pixels; positive y points down
};

// Hexadecimal digits of colour codes (0-9, A-F, a-f) and their values.
inline bool IsHexDigit(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline std::uint32_t HexValue(std::uint32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// ASCII digits and letters and the bracket and quote characters that hold a word together.
bool IsWordChar(std::uint32_t codepoint);
// The 18 characters that never start a wrapped line.
bool IsNoBreakBefore(std::uint32_t codepoint);

// Inserts line-break records (U+000A) where lines would grow past the wrap width: x advances by
// scale x the record's advance (a tab also by 4 x space width x scale x scale). Breaks go only at
// allowed positions (after spaces and tabs, after '|', and with character wrapping between
// characters that do not form a word); a line without any is never broken. Spaces and tabs after
// an inserted break are removed. Answers the number of lines.
std::uint32_t WrapRecordLines(std::vector<CodepointRecord>& records, float wrapWidth, float scale, float spaceWidth,
                              bool characterWrapping);

// Unicode bidirectional classes (values as stored in the class table).
enum class BidiClass : std::uint8_t {
  L = 0,
  LRE,
  LRO,
  R,
  AL,
  RLE,
  RLO,
  PDF,
  EN,
  ES,
  ET,
  AN,
  CS,
  NSM,
  BN,
  B,
  S,
  WS,
  ON
};
BidiClass GetBidiClass(std::uint32_t codepoint);
// Number of ranges in the class table.
std::uint32_t BidiTableSize();

// Reorders one line (no U+000A inside) to visual order when it holds right-to-left characters
// (classes R, AL or RLO), with a right-to-left paragraph; marks right-to-left records with
// kRecordRightToLeft and turns embedding marks (LRE, RLE, PDF) into kInvisibleCodepoint. Answers
// whether the line was reordered.
bool ReorderBidiLine(CodepointRecord* records, std::uint32_t count);
// Every line of the records (cut at U+000A records) on its own; true when any was reordered.
bool ReorderBidiLines(CodepointRecord* records, std::uint32_t count);

}  // namespace kiv
