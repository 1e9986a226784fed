#include "sdkutils/Sha1.h"

#include <cstring>
#include <istream>

namespace sdkutils {
namespace {

inline std::uint32_t Rol(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

void Sha1::Reset() {
  state_[0] = 0x67452301u;
  state_[1] = 0xEFCDAB89u;
  state_[2] = 0x98BADCFEu;
  state_[3] = 0x10325476u;
  state_[4] = 0xC3D2E1F0u;
  std::memset(words_, 0, sizeof words_);
  std::memset(pending_, 0, sizeof pending_);
  pending_count_ = 0;
  block_count_ = 0;
}

void Sha1::LoadBlock(const std::uint8_t* block) {
  for (int i = 0; i < 16; ++i) words_[i] = LoadBigEndian(block + 4 * i);
}

void Sha1::Transform() {
  // The message schedule is kept as a rolling window of sixteen words. Each loop pass does five
  // rounds, after which the five working variables are back in their places, so the rotation of
  // a..e costs no moves.
  std::uint32_t w[16];
  std::memcpy(w, words_, sizeof w);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];

  auto schedule = [&w](int i) -> std::uint32_t {
    if (i < 16) return w[i];
    w[i & 15] = Rol(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    return w[i & 15];
  };
  // One round with the roles (v, x, ..., u) = (a, b, c, d, e) renamed by the caller.
  auto round = [](std::uint32_t v, std::uint32_t& x, std::uint32_t f, std::uint32_t& u, std::uint32_t k,
                  std::uint32_t wi) {
    u += Rol(v, 5) + f + k + wi;
    x = Rol(x, 30);
  };
  auto choose = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); };
  auto parity = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
  auto majority = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); };
  auto five = [&](auto f, std::uint32_t k, int i) {
    round(a, b, f(b, c, d), e, k, schedule(i));
    round(e, a, f(a, b, c), d, k, schedule(i + 1));
    round(d, e, f(e, a, b), c, k, schedule(i + 2));
    round(c, d, f(d, e, a), b, k, schedule(i + 3));
    round(b, c, f(c, d, e), a, k, schedule(i + 4));
  };
  for (int i = 0; i < 20; i += 5) five(choose, 0x5A827999u, i);
  for (int i = 20; i < 40; i += 5) five(parity, 0x6ED9EBA1u, i);
  for (int i = 40; i < 60; i += 5) five(majority, 0x8F1BBCDCu, i);
  for (int i = 60; i < 80; i += 5) five(parity, 0xCA62C1D6u, i);

  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  ++block_count_;
}

void Sha1::Update(const void* bytes, std::size_t length) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  if (pending_count_ != 0) {
    const std::size_t take = std::min(length, sizeof pending_ - pending_count_);
    std::memcpy(pending_ + pending_count_, in, take);
    pending_count_ += take;
    in += take;
    length -= take;
    if (pending_count_ < sizeof pending_) return;
    LoadBlock(pending_);
    Transform();
    pending_count_ = 0;
  }
  // Whole blocks straight from the input, without a copy through the pending bytes.
  for (; length >= 64; in += 64, length -= 64) {
    LoadBlock(in);
    Transform();
  }
  if (length != 0) {
    std::memcpy(pending_, in, length);
    pending_count_ = length;
  }
}

void Sha1::UpdateFromStream(std::istream& in) {
  char chunk[4096];
  while (in) {
    in.read(chunk, sizeof chunk);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    Update(chunk, static_cast<std::size_t>(got));
  }
}

std::string Sha1::Final() {
  const std::size_t n = pending_count_;
  const std::uint64_t bits = (block_count_ * 64 + n) * 8;
  std::uint8_t block[64] = {};
  std::memcpy(block, pending_, n);
  block[n] = 0x80;
  if (n + 1 > 56) {
    LoadBlock(block);
    Transform();
    std::memset(block, 0, sizeof block);
  }
  for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  LoadBlock(block);
  Transform();

  static const char kHex[] = "0123456789abcdef";
  std::string out(40, '0');
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 8; ++j) out[i * 8 + j] = kHex[(state_[i] >> (28 - 4 * j)) & 15];
  }
  Reset();
  return out;
}

std::string Sha1Hex(std::string_view text) {
  Sha1 sha;
  sha.Update(text);
  return sha.Final();
}

}  // namespace sdkutils
