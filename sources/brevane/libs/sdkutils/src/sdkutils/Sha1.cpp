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
  // The message schedule is kept as a rolling window of sixteen words.
  std::uint32_t w[16];
  std::memcpy(w, words_, sizeof w);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];

  auto step = [&](int i, std::uint32_t f, std::uint32_t k) {
    std::uint32_t wi;
    if (i < 16) {
      wi = w[i];
    } else {
      wi = Rol(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
      w[i & 15] = wi;
    }
    const std::uint32_t t = Rol(a, 5) + f + e + k + wi;
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  };
  for (int i = 0; i < 20; ++i) step(i, (b & c) | (~b & d), 0x5A827999u);
  for (int i = 20; i < 40; ++i) step(i, b ^ c ^ d, 0x6ED9EBA1u);
  for (int i = 40; i < 60; ++i) step(i, (b & c) | (b & d) | (c & d), 0x8F1BBCDCu);
  for (int i = 60; i < 80; ++i) step(i, b ^ c ^ d, 0xCA62C1D6u);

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
