/*
 * Enciphers and deciphers buffers of 32-bit words, two words to a block. XteaEncrypt and
 * XteaDecrypt fold the key once, run groups of eight blocks through the lane functions and finish
 * the rest one block at a time. Both paths give the same words, so a change to the rounds must be
 * made in both. Blocks don't depend on one another, which is what allows the grouping.
 */
#include "stream/Xtea.h"

#include <cstring>

namespace kiv {
namespace {
constexpr std::uint32_t kDelta = 0x9E3779B9u;
constexpr std::uint32_t kCycles = 32;

// Blocks enciphered or deciphered side by side. Each block is its own chain of dependent steps;
// taken together, the steps of different blocks overlap (and the compiler may keep the lanes in
// vector registers). The arithmetic per block is that of the one-block functions.
constexpr int kLanes = 8;

void EncipherLanes(std::uint32_t cycles, std::uint32_t* words, const std::uint32_t key[4]) {
  std::uint32_t v0[kLanes], v1[kLanes];
  for (int b = 0; b < kLanes; ++b) v0[b] = words[2 * b], v1[b] = words[2 * b + 1];
  std::uint32_t sum = 0;
  for (std::uint32_t i = 0; i < cycles; ++i) {
    // The round key depends only on sum and the key, so one value serves all lanes.
    const std::uint32_t k0 = sum + key[sum & 3];
    for (int b = 0; b < kLanes; ++b) v0[b] += (((v1[b] << 4) ^ (v1[b] >> 5)) + v1[b]) ^ k0;
    // The step falls between the half rounds: v0 uses the old sum, v1 the new one and the v0 just
    // changed.
    sum += kDelta;
    const std::uint32_t k1 = sum + key[(sum >> 11) & 3];
    for (int b = 0; b < kLanes; ++b) v1[b] += (((v0[b] << 4) ^ (v0[b] >> 5)) + v0[b]) ^ k1;
  }
  for (int b = 0; b < kLanes; ++b) words[2 * b] = v0[b], words[2 * b + 1] = v1[b];
}

void DecipherLanes(std::uint32_t cycles, std::uint32_t* words, const std::uint32_t key[4]) {
  std::uint32_t v0[kLanes], v1[kLanes];
  for (int b = 0; b < kLanes; ++b) v0[b] = words[2 * b], v1[b] = words[2 * b + 1];
  // Starts at the sum enciphering ended with, modulo 2^32; for 32 cycles that is 0xC6EF3720. The
  // half rounds are then undone in reverse, v1 first.
  std::uint32_t sum = kDelta * cycles;
  for (std::uint32_t i = 0; i < cycles; ++i) {
    const std::uint32_t k1 = sum + key[(sum >> 11) & 3];
    for (int b = 0; b < kLanes; ++b) v1[b] -= (((v0[b] << 4) ^ (v0[b] >> 5)) + v0[b]) ^ k1;
    sum -= kDelta;
    const std::uint32_t k0 = sum + key[sum & 3];
    for (int b = 0; b < kLanes; ++b) v0[b] -= (((v1[b] << 4) ^ (v1[b] >> 5)) + v1[b]) ^ k0;
  }
  for (int b = 0; b < kLanes; ++b) words[2 * b] = v0[b], words[2 * b + 1] = v1[b];
}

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
  // The cycle count must equal the one used to encipher, as the starting sum is derived from it.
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
  // Bytes past the sixteenth wrap around: in a 17-byte key the last byte is XORed into byte 0.
  // Shorter keys leave the remaining bytes zero.
  for (std::uint32_t i = 0; i < key.Length(); ++i) bytes[i % 16] ^= static_cast<std::uint8_t>(key.CStr()[i]);
  for (int w = 0; w < 4; ++w)
    words[w] = bytes[4 * w] | (bytes[4 * w + 1] << 8) | (bytes[4 * w + 2] << 16) |
               (static_cast<std::uint32_t>(bytes[4 * w + 3]) << 24);
}

void XteaEncrypt(const void* data, std::uint32_t length, const String& key, std::vector<std::uint32_t>& output) {
  // Computed in 64 bits, since a length near 2^32 would wrap. A length of 5 gives 8 bytes and 8
  // gives 16. The length itself is not stored, so the caller has to keep it to drop the padding
  // later.
  const std::uint64_t padded = (static_cast<std::uint64_t>(length) / 8) * 8 + 8;
  output.assign(padded / 4, 0);
  if (length) std::memcpy(output.data(), data, length);
  std::uint32_t k[4];
  XteaFoldKey(key, k);
  std::uint64_t i = 0;
  // With 20 words, this loop takes words 0 to 15 and the next one the blocks at 16 and 18.
  for (; i + 2 * kLanes <= output.size(); i += 2 * kLanes) EncipherLanes(kCycles, &output[i], k);
  for (; i + 1 < output.size(); i += 2) XteaEncipherBlock(kCycles, &output[i], k);
}

void XteaDecrypt(std::uint32_t* words, std::uint32_t wordCount, const String& key) {
  std::uint32_t k[4];
  XteaFoldKey(key, k);
  std::uint32_t i = 0;
  for (; i + 2 * kLanes <= wordCount; i += 2 * kLanes) DecipherLanes(kCycles, &words[i], k);
  // Needs two words per step, so an odd last word is never touched.
  for (; i + 1 < wordCount; i += 2) XteaDecipherBlock(kCycles, &words[i], k);
}

}  // namespace kiv
