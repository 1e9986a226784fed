#include "stream/Xtea.h"

#include <cstring>

namespace kiv {
namespace {
constexpr std::uint32_t kDelta = 0x9E3779B9u;
constexpr std::uint32_t kCycles = 32;
}  // namespace

void XteaEncipherBlock(std::uint32_t cycles, std::uint32_t block[2], const std::uint32_t key[4]) {
  std::uint32_t v0 = block[0], v1 = block[1], sum = 0;
  for (std::uint32_t i = 0; i < cycles; ++i) {
    v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    sum += kDelta;
    v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
  }
  block[0] = v0;
  block[1] = v1;
}

void XteaDecipherBlock(std::uint32_t cycles, std::uint32_t block[2], const std::uint32_t key[4]) {
  std::uint32_t v0 = block[0], v1 = block[1], sum = kDelta * cycles;
  for (std::uint32_t i = 0; i < cycles; ++i) {
    v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    sum -= kDelta;
    v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
  }
  block[0] = v0;
  block[1] = v1;
}

void XteaFoldKey(const String& key, std::uint32_t words[4]) {
  std::uint8_t bytes[16] = {};
  for (std::uint32_t i = 0; i < key.Length(); ++i) bytes[i % 16] ^= static_cast<std::uint8_t>(key.CStr()[i]);
  for (int w = 0; w < 4; ++w)
    words[w] = bytes[4 * w] | (bytes[4 * w + 1] << 8) | (bytes[4 * w + 2] << 16) |
               (static_cast<std::uint32_t>(bytes[4 * w + 3]) << 24);
}

void XteaEncrypt(const void* data, std::uint32_t length, const String& key, std::vector<std::uint32_t>& output) {
  const std::uint64_t padded = (static_cast<std::uint64_t>(length) / 8) * 8 + 8;
  output.assign(padded / 4, 0);
  if (length) std::memcpy(output.data(), data, length);
  std::uint32_t k[4];
  XteaFoldKey(key, k);
  for (std::uint64_t i = 0; i + 1 < output.size(); i += 2) XteaEncipherBlock(kCycles, &output[i], k);
}

void XteaDecrypt(std::uint32_t* words, std::uint32_t word_count, const String& key) {
  std::uint32_t k[4];
  XteaFoldKey(key, k);
  for (std::uint32_t i = 0; i + 1 < word_count; i += 2) XteaDecipherBlock(kCycles, &words[i], k);
}

}  // namespace kiv
