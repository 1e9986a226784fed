#include "sdkutils/Base64.h"

#include <cstdint>

namespace sdkutils {
int Base64Index(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string Base64Encode(std::string_view bytes) {
  // Written into a buffer of the final length: no per-character append.
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  char* w = out.data();
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
    *w++ = kBase64Alphabet[v >> 18];
    *w++ = kBase64Alphabet[(v >> 12) & 63];
    *w++ = kBase64Alphabet[(v >> 6) & 63];
    *w++ = kBase64Alphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest != 0) {
    std::uint32_t v = std::uint32_t{p[i]} << 16;
    if (rest == 2) v |= std::uint32_t{p[i + 1]} << 8;
    *w++ = kBase64Alphabet[v >> 18];
    *w++ = kBase64Alphabet[(v >> 12) & 63];
    *w++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    *w++ = '=';
  }
  return out;
}

int Base64Decode(const std::string& text, std::string& output) {
  if (&text == &output) return kBase64SameObject;
  if (text.size() % 4 != 0) return kBase64BadLength;
  for (char c : text) {
    if (c != '=' && Base64Index(c) < 0) return kBase64BadChar;
  }
  output = Base64DecodeUnchecked(text);
  return kBase64Done;
}

std::string Base64DecodeUnchecked(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int have = 0;
  for (char c : text) {
    const int v = Base64Index(c);
    if (v < 0) break;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++have == 4) {
      out += static_cast<char>(acc >> 16);
      out += static_cast<char>(acc >> 8);
      out += static_cast<char>(acc);
      acc = 0;
      have = 0;
    }
  }
  // A final group of 2 or 3 characters carries 1 or 2 bytes; a lone character carries none.
  if (have == 2) {
    out += static_cast<char>(acc >> 4);
  } else if (have == 3) {
    out += static_cast<char>(acc >> 10);
    out += static_cast<char>(acc >> 2);
  }
  return out;
}

}  // namespace sdkutils
