#include "sdkutils/Uuid.h"

namespace sdkutils {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

bool IsUuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHyphenPosition(i) ? text[i] != '-' : HexValue(text[i]) < 0) return false;
  }
  return true;
}

int UuidToWords(std::string_view text, std::uint32_t words[4]) {
  if (!IsUuidText(text)) return kUuidNotUuid;
  std::uint32_t digits[32];
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsHyphenPosition(i)) digits[n++] = static_cast<std::uint32_t>(HexValue(text[i]));
  }
  for (int w = 0; w < 4; ++w) {
    std::uint32_t v = 0;
    for (int d = 0; d < 8; ++d) v = (v << 4) | digits[w * 8 + d];
    words[w] = v;
  }
  return kUuidDone;
}

}  // namespace sdkutils
