#include "sdkutils/Xxtea.h"

#include <cstring>
#include <vector>

namespace sdkutils {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;

inline std::uint32_t Mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e,
                        const std::uint32_t* k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

std::vector<std::uint32_t> ReadWords(const std::string& bytes, std::size_t n) {
  std::vector<std::uint32_t> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4 * i;
    v[i] = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
  }
  return v;
}

void WriteWords(const std::vector<std::uint32_t>& v, std::string& bytes) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    for (int j = 0; j < 4; ++j) bytes[4 * i + j] = static_cast<char>(v[i] >> (8 * j));
  }
}

}  // namespace

void XxteaEncipherWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
  if (n == 0) return;
  std::uint32_t rounds = 6 + static_cast<std::uint32_t>(52 / n);
  std::uint32_t sum = 0, z = v[n - 1], y;
  while (rounds-- > 0) {
    sum += kDelta;
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = 0;
    for (; p < n - 1; ++p) {
      y = v[p + 1];
      z = v[p] += Mx(sum, y, z, p, e, key);
    }
    y = v[0];
    z = v[n - 1] += Mx(sum, y, z, p, e, key);
  }
}

void XxteaDecipherWords(std::uint32_t* v, std::size_t n, const std::uint32_t key[4]) {
  if (n == 0) return;
  const std::uint32_t rounds = 6 + static_cast<std::uint32_t>(52 / n);
  std::uint32_t sum = rounds * kDelta, y = v[0], z;
  for (std::uint32_t r = 0; r < rounds; ++r) {
    const std::uint32_t e = (sum >> 2) & 3;
    std::size_t p = n - 1;
    for (; p > 0; --p) {
      z = v[p - 1];
      y = v[p] -= Mx(sum, y, z, p, e, key);
    }
    z = v[n - 1];
    y = v[0] -= Mx(sum, y, z, 0, e, key);
    sum -= kDelta;
  }
}

int XxteaEncrypt(const std::string& input, std::string& output, const std::uint32_t key[4]) {
  if (&input == &output) return kXxteaSameObject;
  if (input.empty()) {
    output.clear();
    return kXxteaDone;
  }
  std::size_t size = (input.size() + 3) & ~std::size_t{3};
  if (size < 8) size = 8;
  output = input;
  output.resize(size, '\0');

  std::vector<std::uint32_t> v = ReadWords(output, size / 4);
  XxteaEncipherWords(v.data(), v.size(), key);
  WriteWords(v, output);
  return kXxteaDone;
}

int XxteaDecrypt(const std::string& input, std::string& output, const std::uint32_t key[4]) {
  if (&input == &output) return kXxteaSameObject;
  if (input.empty()) {
    output.clear();
    return kXxteaDone;
  }
  // Encipherment always yields at least two words; anything shorter cannot be deciphered (and one
  // of 1 to 3 bytes would leave no word at all).
  if (input.size() < 8) {
    output.clear();
    return kXxteaTooShort;
  }
  output = input;
  std::vector<std::uint32_t> v = ReadWords(output, input.size() / 4);
  XxteaDecipherWords(v.data(), v.size(), key);
  WriteWords(v, output);
  return kXxteaDone;
}

}  // namespace sdkutils
