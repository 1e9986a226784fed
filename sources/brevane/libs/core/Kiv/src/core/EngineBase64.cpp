/*
 * Converts between bytes and Base64 text by packing three bytes, or four 6-bit characters, into
 * one 24-bit number. Both directions replace what out held before.
 */
#include "core/EngineBase64.h"

namespace kiv {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t Value(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  // '=' also ends up here, so padding adds zero bits that the decoder trims afterwards.
  return 0;
}

void AppendGroup(std::uint32_t value, int bytes, std::vector<std::uint8_t>& out) {
  const std::uint8_t b[3] = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>((value >> 8) & 255),
                             static_cast<std::uint8_t>(value & 255)};
  out.insert(out.end(), b, b + bytes);
}
}  // namespace

bool Base64Encode(std::uint64_t count, const std::uint8_t* bytes, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(count * 4 / 3 + 4);
  std::uint64_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::uint64_t rest = count - i;
  if (rest > 0) {
    // The missing bytes count as zero bits: the two bytes 77, 97 give v = 0x4D6100 and the text
    // "TWE=".
    const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return true;
}

bool Base64Decode(std::uint64_t n, const char* text, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(n);
  const std::uint64_t full = n / 4 * 4;
  for (std::uint64_t i = 0; i < full; i += 4) {
    const std::uint32_t v =
        (Value(text[i]) << 18) + (Value(text[i + 1]) << 12) + (Value(text[i + 2]) << 6) + Value(text[i + 3]);
    AppendGroup(v, 3, out);
  }
  const std::uint64_t k = n - full;  // characters of a short last group
  if (k == 0) {
    // Whole groups were decoded to three bytes each, so padding is taken off the end: "TQ==" gives
    // three bytes and keeps one.
    if (n >= 3 && text[n - 2] == '=') {
      out.resize(out.size() - 2);
    } else if (n >= 1 && text[n - 1] == '=') {
      out.resize(out.size() - 1);
    }
    return true;
  }
  // A single leftover character holds only 6 bits, less than a byte, and gives nothing.
  if (k >= 2) {
    std::uint32_t v = 0;
    for (std::uint64_t j = 0; j < k; ++j) v += Value(text[full + j]) << (18 - 6 * j);
    const int bytes = static_cast<int>(k) - 1;
    int pad = 0;
    for (std::uint64_t j = k; j > 0 && text[full + j - 1] == '='; --j) ++pad;
    // "TQ=" has k = 3, so two bytes less one pad leaves one. The clamp covers groups with more
    // padding than bytes, such as "===".
    AppendGroup(v, bytes > pad ? bytes - pad : 0, out);
  }
  return true;
}

}  // namespace kiv
