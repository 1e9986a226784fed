#pragma once
// Appends little-endian integers to a byte string, for the file builders.
#include <cstdint>
#include <cstring>
#include <string>

namespace testkit {

inline void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
inline void PutFloat(std::string& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  Put32(out, bits);
}
inline void PutFloats(std::string& out, const float* v, int n) {
  for (int i = 0; i < n; ++i) PutFloat(out, v[i]);
}
// The 16-bit length-prefixed text of the binary formats.
inline void PutText(std::string& out, const std::string& text) {
  Put16(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

}  // namespace testkit

namespace testkit {

// Overwrites a little-endian 32-bit value in place (for malformed variants of built files).
inline void Set32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline std::uint32_t Get32(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace testkit
