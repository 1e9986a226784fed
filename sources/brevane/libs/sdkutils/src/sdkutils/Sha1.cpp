#include "sdkutils/Sha1.h"

#include <atomic>
#include <cstring>
#include <istream>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define SDKUTILS_SHA1_X86 1
#endif

namespace sdkutils {
namespace {

inline std::uint32_t Rol(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

#if SDKUTILS_SHA1_X86
// The processor's SHA extensions (with SSE4.1), asked once.
bool DetectShaExtensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return (b & (1u << 29)) != 0;
}

// The compression function on the SHA extensions. Each step does four rounds; the message words
// rotate through four registers, and the fifth working variable alternates between e0 and e1.
// abcd holds a..d with a in the highest lane, e0 holds e in the highest lane.
template <int kFunction>
__attribute__((target("sha,sse4.1"))) inline __m128i Rounds(__m128i abcd, __m128i e) {
  return _mm_sha1rnds4_epu32(abcd, e, kFunction);
}

__attribute__((target("sha,sse4.1"))) inline void CompressRegisters(__m128i& abcd, __m128i& eIn, __m128i msg[4]) {
  const __m128i abcdSave = abcd;
  const __m128i eSave = eIn;
  __m128i e0 = eIn, e1 = abcd;
#pragma GCC unroll 20
  for (int g = 0; g < 20; ++g) {
    const __m128i cur = msg[g & 3];
    __m128i e;
    if (g == 0) {
      e0 = _mm_add_epi32(e0, cur);
      e1 = abcd;
      e = e0;
    } else if (g % 2 == 0) {
      e0 = _mm_sha1nexte_epu32(e0, cur);
      e1 = abcd;
      e = e0;
    } else {
      e1 = _mm_sha1nexte_epu32(e1, cur);
      e0 = abcd;
      e = e1;
    }
    if (g >= 3) msg[(g + 1) & 3] = _mm_sha1msg2_epu32(msg[(g + 1) & 3], cur);
    switch (g / 5) {
      case 0:
        abcd = Rounds<0>(abcd, e);
        break;
      case 1:
        abcd = Rounds<1>(abcd, e);
        break;
      case 2:
        abcd = Rounds<2>(abcd, e);
        break;
      default:
        abcd = Rounds<3>(abcd, e);
        break;
    }
    if (g >= 1) msg[(g + 3) & 3] = _mm_sha1msg1_epu32(msg[(g + 3) & 3], cur);
    if (g >= 2) msg[(g + 2) & 3] = _mm_xor_si128(msg[(g + 2) & 3], cur);
  }
  eIn = _mm_sha1nexte_epu32(e0, eSave);
  abcd = _mm_add_epi32(abcd, abcdSave);
}

__attribute__((target("sha,sse4.1"))) inline void LoadState(const std::uint32_t state[5], __m128i& abcd, __m128i& e) {
  abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
}

__attribute__((target("sha,sse4.1"))) inline void StoreState(__m128i abcd, __m128i e, std::uint32_t state[5]) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

// One block from sixteen loaded words.
__attribute__((target("sha,sse4.1"))) void CompressWordsWithShaExtensions(std::uint32_t state[5],
                                                                          const std::uint32_t words[16]) {
  __m128i abcd, e, msg[4];
  LoadState(state, abcd, e);
  for (int i = 0; i < 4; ++i) {
    msg[i] = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * i)), 0x1B);
  }
  CompressRegisters(abcd, e, msg);
  StoreState(abcd, e, state);
}

// Whole 64-byte blocks straight from the message bytes, the state kept in registers between them.
__attribute__((target("sha,sse4.1"))) void CompressBytesWithShaExtensions(std::uint32_t state[5],
                                                                          const std::uint8_t* bytes,
                                                                          std::size_t blocks) {
  const __m128i bigEndian = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd, e, msg[4];
  LoadState(state, abcd, e);
  for (; blocks > 0; --blocks, bytes += 64) {
    for (int i = 0; i < 4; ++i) {
      msg[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)), bigEndian);
    }
    CompressRegisters(abcd, e, msg);
  }
  StoreState(abcd, e, state);
}

std::atomic<bool> g_hardware_allowed{true};
const bool kHasShaExtensions = DetectShaExtensions();
#endif

}  // namespace

void Sha1::AllowHardware(bool allowed) {
#if SDKUTILS_SHA1_X86
  g_hardware_allowed.store(allowed, std::memory_order_relaxed);
#else
  (void)allowed;
#endif
}

bool Sha1::UsesHardware() {
#if SDKUTILS_SHA1_X86
  return kHasShaExtensions && g_hardware_allowed.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void Sha1::Reset() {
  state_[0] = 0x67452301u;
  state_[1] = 0xEFCDAB89u;
  state_[2] = 0x98BADCFEu;
  state_[3] = 0x10325476u;
  state_[4] = 0xC3D2E1F0u;
  std::memset(words_, 0, sizeof words_);
  std::memset(pending_, 0, sizeof pending_);
  pendingCount_ = 0;
  blockCount_ = 0;
}

void Sha1::LoadBlock(const std::uint8_t* block) {
  for (int i = 0; i < 16; ++i) words_[i] = LoadBigEndian(block + 4 * i);
}

void Sha1::Transform() {
#if SDKUTILS_SHA1_X86
  if (UsesHardware()) {
    CompressWordsWithShaExtensions(state_, words_);
    ++blockCount_;
    return;
  }
#endif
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
  ++blockCount_;
}

void Sha1::Update(const void* bytes, std::size_t length) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  if (pendingCount_ != 0) {
    const std::size_t take = std::min(length, sizeof pending_ - pendingCount_);
    std::memcpy(pending_ + pendingCount_, in, take);
    pendingCount_ += take;
    in += take;
    length -= take;
    if (pendingCount_ < sizeof pending_) return;
    LoadBlock(pending_);
    Transform();
    pendingCount_ = 0;
  }
  // Whole blocks straight from the input, without a copy through the pending bytes.
#if SDKUTILS_SHA1_X86
  if (length >= 64 && UsesHardware()) {
    const std::size_t blocks = length / 64;
    CompressBytesWithShaExtensions(state_, in, blocks);
    blockCount_ += blocks;
    in += blocks * 64;
    length -= blocks * 64;
  }
#endif
  for (; length >= 64; in += 64, length -= 64) {
    LoadBlock(in);
    Transform();
  }
  if (length != 0) {
    std::memcpy(pending_, in, length);
    pendingCount_ = length;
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
  const std::size_t n = pendingCount_;
  const std::uint64_t bits = (blockCount_ * 64 + n) * 8;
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
