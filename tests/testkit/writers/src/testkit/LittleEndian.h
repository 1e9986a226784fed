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
