/*
 * Decodes UTF-8 strictly or leniently and encodes code points back. On the strict path
 * Utf8ToCodepoints sizes a vector for Utf8ToUtf32, which takes each sequence length from the lead
 * byte and has IsLegalUtf8 approve the bytes before combining their bits. On the lenient path
 * DecodeUtf8Text feeds a CodepointBuffer through DecodeUtf8Char, which has no failure result and
 * falls back to the lead byte. Both paths share kLeadMask.
 */
#include "core/Utf8.h"

#include <cstdlib>
#include <cstring>

namespace {

// Trailing bytes announced by a lead byte (0x00-0xF7; higher bytes are rejected before the lookup).
int TrailingBytes(std::uint8_t lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  return 3;
}

// Payload bits of the lead byte, indexed by the number of trailing bytes: 0xE2 announces two, so
// 0xE2 & 0x0F leaves 2.
constexpr std::uint32_t kLeadMask[4] = {0xFF, 0x1F, 0x0F, 0x07};

}  // namespace

bool IsLegalUtf8(const std::uint8_t* bytes, int length) {
  if (length < 1 || length > 4) return false;
  const std::uint8_t lead = bytes[0];
  // Utf8ToUtf32 passes length 1 only for leads below 0xC0, so this is where it gets a stray
  // continuation byte such as 0x80 refused.
  if (length == 1) return lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
  // Every continuation byte after the second must be 10xxxxxx.
  for (int i = length - 1; i >= 2; --i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
  }
  const std::uint8_t second = bytes[1];
  // Four leads narrow the range of the second byte: 0xE0 and 0xF0 to refuse overlong forms, 0xED
  // to refuse surrogates (ED A0 80 would be U+D800), 0xF4 to stay within U+10FFFF.
  switch (lead) {
    case 0xE0:
      if (second < 0xA0 || second > 0xBF) return false;
      break;
    case 0xED:
      if (second < 0x80 || second > 0x9F) return false;
      break;
    case 0xF0:
      if (second < 0x90 || second > 0xBF) return false;
      break;
    case 0xF4:
      if (second < 0x80 || second > 0x8F) return false;
      break;
    default:
      if (second < 0x80 || second > 0xBF) return false;
      break;
  }
  if (lead >= 0x80 && lead < 0xC2) return false;
  return lead <= 0xF4;
}

bool Utf8ToUtf32(const char* text, std::uint32_t* out, std::uint32_t* count) {
  *count = 0;
  if (!text) return true;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  while (*p != 0) {
    if (*p > 0xF7) return false;
    const int n = TrailingBytes(*p);
    // IsLegalUtf8 reads from the last byte backwards, so the terminator must first be looked for
    // from the front; otherwise a lead byte just before it would cause reads past the text.
    for (int i = 1; i <= n; ++i) {
      if (p[i] == 0) return false;  // cut short by the end of the text
    }
    if (!IsLegalUtf8(p, n + 1)) return false;
    std::uint32_t value = p[0] & kLeadMask[n];
    // E2 82 AC runs 0x2, 0x82, 0x20AC.
    for (int i = 1; i <= n; ++i) value = (value << 6) | (p[i] & 0x3F);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = kReplacementCodepoint;
    out[(*count)++] = value;
    p += n + 1;
  }
  return true;
}

bool Utf8ToCodepoints(const char* text, std::vector<std::uint32_t>& out) {
  out.clear();
  if (!text || !*text) return true;
  // Each code point uses at least one byte, so the byte length bounds the count; the vector is
  // trimmed afterwards.
  out.resize(std::strlen(text) + 1);
  std::uint32_t count = 0;
  const bool ok = Utf8ToUtf32(text, out.data(), &count);
  out.resize(ok ? count : 0);
  return ok;
}

bool Utf32ToUtf8(const std::uint32_t* codepoints, std::uint32_t count, std::uint8_t* out, std::uint32_t* outCount) {
  // Writing starts at the incoming count, so the caller must set it, to 0 for a fresh buffer.
  std::uint32_t n = *outCount;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t c = codepoints[i];
    if (c > 0x10FFFF) c = kReplacementCodepoint;
    if (c < 0x80) {
      out[n++] = static_cast<std::uint8_t>(c);
    } else if (c < 0x800) {
      out[n++] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[n++] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
      out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<std::uint8_t>(0xF0 | (c >> 18));
      out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
      out[n++] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    }
  }
  *outCount = n;
  return true;
}

std::uint32_t DecodeUtf8Char(const char*& cursor, const char* end) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(cursor);
  const std::uint8_t lead = p[0];
  int n = 0;
  if ((lead & 0xE0) == 0xC0)
    n = 1;
  else if ((lead & 0xF0) == 0xE0)
    n = 2;
  else if ((lead & 0xF8) == 0xF0)
    n = 3;
  if (n == 0) {
    ++cursor;
    return lead;
  }
  // A sequence that does not fit before the end (or meets a terminator) is not decoded: the lead
  // byte stands for itself, so nothing past the text is read.
  const std::ptrdiff_t available = end ? end - cursor : n + 1;
  if (available < n + 1) {
    ++cursor;
    return lead;
  }
  for (int i = 1; i <= n; ++i) {
    if (p[i] == 0) {
      ++cursor;
      return lead;
    }
  }
  std::uint32_t value = lead & kLeadMask[n];
  for (int i = 1; i <= n; ++i) value = (value << 6) | (p[i] & 0x3F);
  cursor += n + 1;
  return value;
}

// A null end leaves only the terminator test. Decoding the terminator itself returns 0 and still
// moves the cursor, so callers check for it first.
std::uint32_t DecodeUtf8Char(const char*& cursor) { return DecodeUtf8Char(cursor, nullptr); }

CodepointBuffer::~CodepointBuffer() {
  if (data_ != inline_) std::free(data_);
}

void CodepointBuffer::Append(std::uint32_t codepoint) {
  if (count_ == capacity_) {
    // Multiplied in 64 bits so that a large count cannot wrap. The first growth goes from 500 to
    // 2000 slots and leaves the inline array, which must never reach free().
    std::uint64_t grown = static_cast<std::uint64_t>(count_) * 4;
    if (grown < count_ + 1ull) grown = count_ + 1ull;
    auto* block = static_cast<std::uint32_t*>(std::malloc(grown * sizeof(std::uint32_t)));
    if (!block) std::abort();
    std::memcpy(block, data_, count_ * sizeof(std::uint32_t));
    if (data_ != inline_) std::free(data_);
    data_ = block;
    capacity_ = static_cast<std::uint32_t>(grown);
  }
  data_[count_++] = codepoint;
}

// Appends without clearing what the buffer holds. The loop ends because each decode advances at
// least one byte.
void DecodeUtf8Text(const char* begin, const char* end, CodepointBuffer& out) {
  const char* cursor = begin;
  while (cursor < end) out.Append(DecodeUtf8Char(cursor, end));
}
