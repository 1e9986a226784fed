#include "vtwebtools/Codec.h"

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define VTWEBTOOLS_SHA_X86 1
#endif

#include "sdkutils/Base64.h"
#include "sdkutils/Xxtea.h"

namespace vtwebtools::Codec {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::uint64_t kNoValue = 0xFF;

// Base64 values of every byte; bytes outside the alphabet are marked and, in strict mode, read as 0.
constexpr std::array<std::uint8_t, 256> MakeBase64Values() {
  std::array<std::uint8_t, 256> values{};
  for (auto& v : values) v = static_cast<std::uint8_t>(kNoValue);
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(sdkutils::kBase64Alphabet[i])] = i;
  return values;
}
constexpr std::array<std::uint8_t, 256> kBase64Values = MakeBase64Values();

bool InAlphabet(char c) { return kBase64Values[static_cast<unsigned char>(c)] != kNoValue; }

std::uint32_t StrictValue(char c) {
  const std::uint8_t v = kBase64Values[static_cast<unsigned char>(c)];
  return v == kNoValue ? 0 : v;
}

// Characters left once the trailing "=" run is dropped.
std::uint64_t WithoutPadding(const char* chars, std::uint64_t count) {
  while (count > 0 && chars[count - 1] == '=') --count;
  return count;
}

std::uint64_t DecodedSize(std::uint64_t n) {
  const std::uint64_t rest = n % 4;
  return n / 4 * 3 + (rest == 3 ? 2 : rest == 2 ? 1 : 0);
}

std::uint64_t SymbolCount(const char* chars, std::uint64_t count, bool lenient) {
  const std::uint64_t n = WithoutPadding(chars, count);
  if (!lenient) return n;
  std::uint64_t symbols = 0;
  for (std::uint64_t i = 0; i < n; ++i) symbols += InAlphabet(chars[i]) ? 1 : 0;
  return symbols;
}

// Writes the bytes of the have (2 to 4) 6-bit symbols held in the low bits of bits.
std::uint8_t* Emit(std::uint32_t bits, int have, std::uint8_t* out) {
  bits <<= 6 * (4 - have);
  *out++ = static_cast<std::uint8_t>(bits >> 16);
  if (have >= 3) *out++ = static_cast<std::uint8_t>(bits >> 8);
  if (have == 4) *out++ = static_cast<std::uint8_t>(bits);
  return out;
}

std::uint32_t ReadLe32(const std::uint8_t* b) {
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
}

void WriteLe32(std::uint32_t v, std::uint8_t* b) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WriteBe32(std::uint32_t v, std::uint8_t* b) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void ToUpperHex(const std::uint8_t* digest, std::size_t count, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i] = kUpperHex[digest[i] >> 4];
    out[2 * i + 1] = kUpperHex[digest[i] & 15];
  }
}

std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Enciphers or deciphers n little-endian words of data in place with sdkutils' rounds.
template <typename Rounds>
void RunXxtea(std::uint8_t* data, std::uint64_t byteCount, const std::uint8_t keyBytes[16], Rounds rounds) {
  std::uint32_t key[4];
  for (int i = 0; i < 4; ++i) key[i] = ReadLe32(keyBytes + 4 * i);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(byteCount / 4));
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = ReadLe32(data + 4 * i);
  rounds(words.data(), words.size(), key);
  for (std::size_t i = 0; i < words.size(); ++i) WriteLe32(words[i], data + 4 * i);
}

// SHA-256's round constants.
alignas(16) constexpr std::uint32_t kSha256Round[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::atomic<bool> g_hardware_sha_allowed{true};

#if VTWEBTOOLS_SHA_X86
// The processor's SHA extensions (with SSE4.1), asked once.
bool DetectShaExtensions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return (b & (1u << 29)) != 0;
}
const bool kHasShaExtensions = DetectShaExtensions();

// The compression function on the SHA extensions. The state is kept as the register pair ABEF
// and CDGH that the round instruction works on; each step runs four rounds, two per instruction,
// and the message schedule rotates through four registers of four words.
__attribute__((target("sha,sse4.1"))) void Sha256WithShaExtensions(std::uint32_t words[8], const std::uint8_t* blocks,
                                                                   std::uint64_t blockCount) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (std::uint64_t block = 0; block < blockCount; ++block) {
    const std::uint8_t* p = blocks + 64 * block;
    const __m128i abefSaved = abef;
    const __m128i cdghSaved = cdgh;
    __m128i message[4];
    for (int i = 0; i < 4; ++i) {
      message[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), byteSwap);
    }
    // Unrolled in full, so the schedule's four registers stay registers instead of an array in memory.
#pragma GCC unroll 16
    for (int step = 0; step < 16; ++step) {
      const __m128i w = message[step % 4];
      const __m128i wk = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(kSha256Round + 4 * step)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
      if (step < 12) {
        // The four words of step + 4 from those of steps step .. step + 3.
        const __m128i next = message[(step + 1) % 4];
        const __m128i later = message[(step + 2) % 4];
        const __m128i last = message[(step + 3) % 4];
        const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w, next), _mm_alignr_epi8(last, later, 4));
        message[step % 4] = _mm_sha256msg2_epu32(partial, last);
      }
    }
    abef = _mm_add_epi32(abef, abefSaved);
    cdgh = _mm_add_epi32(cdgh, cdghSaved);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(words), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4), hgfe);
}
#endif

}  // namespace

// ---- Base64 ----

bool EncodeBase64(const void* bytes, std::uint64_t count, std::string& out, std::uint64_t lineWidth) {
  return EncodeBase64Core(bytes, count, out, lineWidth);
}

bool EncodeBase64Core(const void* bytes, std::uint64_t count, std::string& out, std::uint64_t lineWidth) {
  if (!bytes || count == 0) return false;
  if (count > std::numeric_limits<std::uint64_t>::max() / 4 * 3 - 3) return false;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  const std::uint64_t encoded = (count + 2) / 3 * 4;
  const std::size_t start = out.size();
  out.resize(start + encoded);
  char* o = out.data() + start;
  std::uint64_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    *o++ = sdkutils::kBase64Alphabet[(v >> 18) & 63];
    *o++ = sdkutils::kBase64Alphabet[(v >> 12) & 63];
    *o++ = sdkutils::kBase64Alphabet[(v >> 6) & 63];
    *o++ = sdkutils::kBase64Alphabet[v & 63];
  }
  if (i < count) {
    const bool two = i + 1 < count;
    const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (two ? std::uint32_t{in[i + 1]} << 8 : 0);
    *o++ = sdkutils::kBase64Alphabet[(v >> 18) & 63];
    *o++ = sdkutils::kBase64Alphabet[(v >> 12) & 63];
    *o++ = two ? sdkutils::kBase64Alphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }

  if (lineWidth == 0 || out.size() <= lineWidth) return true;
  // A break after every line_width characters of the whole text, none after the last.
  const std::uint64_t length = out.size();
  const std::uint64_t breaks = (length - 1) / lineWidth;
  std::string wrapped;
  wrapped.reserve(length + 2 * breaks);
  for (std::uint64_t at = 0; at < length; at += lineWidth) {
    if (at > 0) wrapped += "\r\n";
    wrapped.append(out, at, lineWidth);
  }
  out.swap(wrapped);
  return true;
}

std::uint64_t GetDecodedBase64Size(std::string_view text, bool lenient) {
  return DecodedSize(SymbolCount(text.data(), text.size(), lenient));
}

std::uint64_t DecodeBase64(std::string_view text, std::uint8_t* out, std::uint64_t capacity, bool lenient) {
  return DecodeBase64Buffer(text.data(), text.size(), out, capacity, lenient);
}

std::uint64_t DecodeBase64Buffer(const char* chars, std::uint64_t count, std::uint8_t* out, std::uint64_t capacity,
                                 bool lenient) {
  if (!chars || count == 0 || !out) return 0;
  const std::uint64_t size = DecodedSize(SymbolCount(chars, count, lenient));
  if (size == 0 || size > capacity) return 0;
  const std::uint64_t n = WithoutPadding(chars, count);
  std::uint8_t* o = out;
  std::uint32_t bits = 0;
  int have = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (lenient && !InAlphabet(chars[i])) continue;
    bits = (bits << 6) | StrictValue(chars[i]);
    if (++have == 4) {
      o = Emit(bits, 4, o);
      bits = 0;
      have = 0;
    }
  }
  // A final two or three symbols give one or two bytes; a single one gives nothing.
  if (have >= 2) o = Emit(bits, have, o);
  return static_cast<std::uint64_t>(o - out);
}

// ---- Percent-encoding ----

bool EncodeUrlRFC3986(std::string_view input, std::string& out) {
  out.reserve(out.size() + input.size());
  for (const char ch : input) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kUpperHex[c >> 4];
      out += kUpperHex[c & 15];
    }
  }
  return true;
}

// ---- MD5 (RFC 1321) ----

void MD5Init(MD5State& state) {
  state.words[0] = 0x67452301u;
  state.words[1] = 0xEFCDAB89u;
  state.words[2] = 0x98BADCFEu;
  state.words[3] = 0x10325476u;
}

void MD5Transform(MD5State& state, const std::uint8_t block[64]) {
  static constexpr std::uint32_t kSines[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = ReadLe32(block + 4 * i);
  std::uint32_t a = state.words[0], b = state.words[1], c = state.words[2], d = state.words[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    const int round = i / 16;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const std::uint32_t rotated = Rotl(a + f + kSines[i] + m[g], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  state.words[0] += a;
  state.words[1] += b;
  state.words[2] += c;
  state.words[3] += d;
}

void MD5Final(MD5State& state, const std::uint8_t* tail, std::uint64_t tailCount, std::uint64_t totalCount,
              std::uint8_t digest[16]) {
  std::uint8_t block[128] = {};
  std::memcpy(block, tail, static_cast<std::size_t>(tailCount));
  block[tailCount] = 0x80;
  const std::size_t length = tailCount + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = totalCount * 8;  // modulo 2^64, as the padding rule says
  for (int i = 0; i < 8; ++i) block[length - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  MD5Transform(state, block);
  if (length == 128) MD5Transform(state, block + 64);
  for (int i = 0; i < 4; ++i) WriteLe32(state.words[i], digest + 4 * i);
}

bool GenerateMD5Hex(const void* bytes, std::uint64_t count, char* out) {
  if (!bytes || count == 0 || !out) return false;
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  MD5State state;
  MD5Init(state);
  const std::uint64_t whole = count / 64 * 64;
  for (std::uint64_t at = 0; at < whole; at += 64) MD5Transform(state, in + at);
  std::uint8_t digest[16];
  MD5Final(state, in + whole, count - whole, count, digest);
  ToUpperHex(digest, 16, out);
  return true;
}

// ---- SHA-256 (FIPS 180-4) ----

void AllowHardwareSha(bool allowed) { g_hardware_sha_allowed.store(allowed, std::memory_order_relaxed); }

bool UsesHardwareSha() {
#if VTWEBTOOLS_SHA_X86
  return kHasShaExtensions && g_hardware_sha_allowed.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void SHA256Init(SHA256State& state) {
  static constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(state.words, kInitial, sizeof kInitial);
  state.total = 0;
  state.pendingCount = 0;
}

void SHA256Transform(std::uint32_t words[8], const std::uint8_t* blocks, std::uint64_t blockCount) {
#if VTWEBTOOLS_SHA_X86
  if (UsesHardwareSha()) {
    Sha256WithShaExtensions(words, blocks, blockCount);
    return;
  }
#endif
  for (std::uint64_t block = 0; block < blockCount; ++block) {
    const std::uint8_t* p = blocks + 64 * block;
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) |
             (std::uint32_t{p[4 * i + 2]} << 8) | p[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    std::uint32_t e = words[4], f = words[5], g = words[6], h = words[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 =
          h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kSha256Round[i] + w[i];
      const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
    words[4] += e;
    words[5] += f;
    words[6] += g;
    words[7] += h;
  }
}

void SHA256Update(SHA256State& state, const std::uint8_t* bytes, std::uint64_t count) {
  state.total += count;
  if (state.pendingCount > 0) {
    const std::uint64_t take = std::min<std::uint64_t>(count, 64 - state.pendingCount);
    std::memcpy(state.pending + state.pendingCount, bytes, static_cast<std::size_t>(take));
    state.pendingCount += static_cast<std::uint32_t>(take);
    bytes += take;
    count -= take;
    if (state.pendingCount < 64) return;
    SHA256Transform(state.words, state.pending, 1);
    state.pendingCount = 0;
  }
  const std::uint64_t whole = count / 64;
  SHA256Transform(state.words, bytes, whole);
  bytes += whole * 64;
  count -= whole * 64;
  std::memcpy(state.pending, bytes, static_cast<std::size_t>(count));
  state.pendingCount = static_cast<std::uint32_t>(count);
}

void SHA256Final(SHA256State& state, std::uint8_t digest[32]) {
  std::uint8_t block[128] = {};
  std::memcpy(block, state.pending, state.pendingCount);
  block[state.pendingCount] = 0x80;
  const std::size_t length = state.pendingCount + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = state.total * 8;
  for (int i = 0; i < 8; ++i) block[length - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  SHA256Transform(state.words, block, length / 64);
  for (int i = 0; i < 8; ++i) WriteBe32(state.words[i], digest + 4 * i);
}

bool GenerateSHA256Hex(const void* bytes, std::uint64_t count, char* out) {
  if (!bytes || count == 0 || !out) return false;
  SHA256State state;
  SHA256Init(state);
  SHA256Update(state, static_cast<const std::uint8_t*>(bytes), count);
  std::uint8_t digest[32];
  SHA256Final(state, digest);
  ToUpperHex(digest, 32, out);
  return true;
}

// ---- XXTEA ----

std::uint64_t GetEncryptedXXTEASize(std::uint64_t count) {
  if (count > std::numeric_limits<std::uint64_t>::max() - 3) return 0;
  return (count + 3) & ~std::uint64_t{3};
}

bool EncryptXXTEA(const void* source, std::uint64_t count, void* destination, std::uint64_t capacity,
                  const std::uint8_t key[16]) {
  if (!source || !destination || !key || count < 8) return false;
  const std::uint64_t padded = GetEncryptedXXTEASize(count);
  if (padded == 0 || capacity < padded) return false;
  auto* data = static_cast<std::uint8_t*>(destination);
  std::memmove(data, source, static_cast<std::size_t>(count));
  std::memset(data + count, 0, static_cast<std::size_t>(padded - count));
  RunXxtea(data, padded, key, sdkutils::XxteaEncipherWords);
  return true;
}

bool DecryptXXTEA(const void* source, std::uint64_t count, void* destination, std::uint64_t capacity,
                  const std::uint8_t key[16]) {
  if (!source || !destination || !key || count == 0 || count % 4 != 0 || capacity < count) return false;
  auto* data = static_cast<std::uint8_t*>(destination);
  std::memmove(data, source, static_cast<std::size_t>(count));
  RunXxtea(data, count, key, sdkutils::XxteaDecipherWords);
  return true;
}

}  // namespace vtwebtools::Codec
