#pragma once
// UTF-8 and code points: the strict decoder (measuring, bitmap fonts, keyboard input, locale
// tables), the lenient decoder of the shaping path, the encoder back to UTF-8 and the small
// code-point buffer of the shaping path.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::uint32_t kReplacementCodepoint = 0xFFFD;

// Strict decoding of a zero-terminated text. The caller provides room for one code point per byte.
// The count is the number of code points written so far, also when decoding fails: at a lead byte
// above 0xF7, at a sequence cut short by the terminator and at an ill-formed sequence. A null text
// succeeds with no code points. Surrogates and values above U+10FFFF are stored as U+FFFD.
bool Utf8ToUtf32(const char* text, std::uint32_t* out, std::uint32_t* count);

// Whether the length bytes (1 to 4) form one well-formed UTF-8 sequence.
bool IsLegalUtf8(const std::uint8_t* bytes, int length);

// Strict decoding into a vector: the code points on success, an empty vector on failure.
bool Utf8ToCodepoints(const char* text, std::vector<std::uint32_t>& out);

// Encodes count code points after the out_count bytes already in out (four bytes of room per code
// point); no terminator. Values above U+10FFFF become U+FFFD; surrogates are encoded as they are.
bool Utf32ToUtf8(const std::uint32_t* codepoints, std::uint32_t count, std::uint8_t* out, std::uint32_t* outCount);

// Lenient decoding of one character; advances the cursor. Continuation bits are taken unchecked,
// a stray byte is its own value. A sequence cut off by `end` (or by a terminator inside it) yields
// its lead byte alone, so the cursor never passes the end of the text.
std::uint32_t DecodeUtf8Char(const char*& cursor, const char* end);
// Form for zero-terminated texts: the terminator ends every sequence.
std::uint32_t DecodeUtf8Char(const char*& cursor);

// Code-point array with 500 inline slots; grows to max(4 x count, count + 1) when full.
class CodepointBuffer {
 public:
  static constexpr std::uint32_t kInline = 500;

  CodepointBuffer() = default;
  CodepointBuffer(const CodepointBuffer&) = delete;
  CodepointBuffer& operator=(const CodepointBuffer&) = delete;
  ~CodepointBuffer();

  void Append(std::uint32_t codepoint);
  void Clear() { count_ = 0; }
  std::uint32_t Count() const { return count_; }
  std::uint32_t Capacity() const { return capacity_; }
  bool OnHeap() const { return data_ != inline_; }
  const std::uint32_t* Data() const { return data_; }
  std::uint32_t operator[](std::uint32_t i) const { return data_[i]; }

 private:
  std::uint32_t inline_[kInline] = {};
  std::uint32_t* data_ = inline_;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = kInline;
};

// Appends the lenient decoding of [begin, end) to the buffer.
void DecodeUtf8Text(const char* begin, const char* end, CodepointBuffer& out);
