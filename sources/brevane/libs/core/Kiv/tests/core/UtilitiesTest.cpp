/*
 * Exercises a set of independent helpers: Base64, frame buffer format text, a smoothed value,
 * matrix inversion, strided copying, LZ4 block decoding and CRC-32. Most checks compare against
 * small tables or values worked out by hand; the LZ4 tests instead compress with the lz4 library
 * and decode with the helper. Output buffers are often prefilled or sized exactly, so that
 * leftover contents, writes into gaps or overruns show up. Random input uses fixed seeds, which
 * makes a failure repeatable.
 */
#include <gtest/gtest.h>
#include <lz4.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/EngineBase64.h"
#include "ios/FrameBufferFormat.h"
#include "core/Lz4.h"
#include "core/Matrix4.h"
#include "core/SmoothValue.h"
#include "core/StridedCopy.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Built from the iterators, so zero bytes inside the data are kept.
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Base64.

TEST(EngineBase64, EncodeTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"A", "QQ=="},
      {"AB", "QUI="},
      {"ABC", "QUJD"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
      {"sure.", "c3VyZS4="},
  };
  for (const auto& [raw, text] : cases) {
    // The old bytes must be replaced, not appended to.
    Bytes out{9, 9};
    EXPECT_TRUE(kiv::Base64Encode(raw.size(), reinterpret_cast<const std::uint8_t*>(raw.data()), out));
    EXPECT_EQ(S(out), text) << raw;
  }
}

TEST(EngineBase64, DecodeTable) {
  // In "Q*==" the Q gives 010000 and the '*' gives 000000, so the first eight bits are 0x40. A
  // single leftover character carries just six bits and yields no byte, which is why "QUJDQ"
  // decodes to "ABC".
  const std::pair<std::string, std::string> cases[] = {
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"Zm9vYmFy", "foobar"},
      {"//4A", std::string("\xFF\xFE\x00", 3)},
      {"", ""},
      {"Q*==", std::string("\x40", 1)},  // an invalid character counts as zero
      // Incomplete texts are read only up to their end.
      {"QQ", "A"},
      {"QUI", "AB"},
      {"QQ=", "A"},
      {"Q=", ""},
      {"Q", ""},
      {"QUJDQQ", "ABCA"},
      {"QUJDQ", "ABC"},
  };
  for (const auto& [text, raw] : cases) {
    Bytes out{7};
    EXPECT_TRUE(kiv::Base64Decode(text.size(), text.data(), out));
    EXPECT_EQ(S(out), raw) << text;
  }
}

TEST(EngineBase64, IncompleteTextNeverReadsPastItsEnd) {
  // The text sits at the very end of its allocation; the sanitizer catches any read beyond it.
  for (std::size_t n = 1; n <= 7; ++n) {
    std::unique_ptr<char[]> text(new char[n]);
    std::memcpy(text.get(), "QUJDQUJ", n);
    Bytes out;
    EXPECT_TRUE(kiv::Base64Decode(n, text.get(), out));
    // Four characters carry three bytes, rounded down: 7 characters give at most 5 bytes and 1
    // character gives none.
    EXPECT_LE(out.size(), n * 3 / 4);
  }
}

TEST(EngineBase64, RoundTripsEveryLength) {
  std::mt19937 rng(7);
  // Lengths 0 to 39 cover all three remainders modulo 3, and so every padding form. Encoded text
  // fills whole groups of four: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  for (std::size_t n = 0; n < 40; ++n) {
    Bytes raw(n);
    for (auto& b : raw) b = static_cast<std::uint8_t>(rng());
    Bytes text, back;
    kiv::Base64Encode(n, raw.data(), text);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    kiv::Base64Decode(text.size(), reinterpret_cast<const char*>(text.data()), back);
    EXPECT_EQ(back, raw) << n;
  }
}

// Frame buffer format text.

TEST(FrameBufferFormat, TextTable) {
  struct Case {
    std::uint32_t color, depth, stencil, aa;
    const char* text;
  };
  // Antialiasing codes 1 to 4 print as 2, 4, 8 and 16, and stencil codes 1 and 2 both print as S8.
  // Codes without a name add nothing. The space belongs to the part that follows it, so a missing
  // colour leaves " D16" with a leading space.
  const Case cases[] = {
      {1, 1, 0, 2, "T565 D16 A4"},
      {4, 2, 2, 4, "T8888 D32 S8 A16"},
      {2, 0, 1, 1, "T4444 S8 A2"},
      {4, 0, 0, 3, "T8888 A8"},
      {3, 3, 3, 5, ""},
      {0, 1, 0, 0, " D16"},
  };
  for (const Case& c : cases) {
    kiv::FrameBufferFormat f;
    f.colour = c.color;
    f.depth = c.depth;
    f.stencil = c.stencil;
    f.antialiasing = c.aa;
    // The width is set to show that it does not appear in the text.
    f.width = 640;
    EXPECT_STREQ(f.ToString().CStr(), c.text);
  }
}

// Smooth values.

TEST(SmoothValue, MovesAlongSmoothStepAndEndsExactly) {
  SmoothValue v(0.0f, 100);
  v.SetTarget(10.0f);
  EXPECT_TRUE(v.running);
  EXPECT_TRUE(v.Update(50));
  EXPECT_FLOAT_EQ(v.current, 5.0f);  // t = 0.5 gives half way
  EXPECT_TRUE(v.Update(25));
  // At t = 0.75 the curve t²(3 - 2t) is 0.5625 * 1.5 = 0.84375, so the value is 8.4375.
  EXPECT_FLOAT_EQ(v.current, 10.0f * 0.5625f * (3.0f - 1.5f));
  // Elapsed time reaches 105 of 100. The finishing update still returns true, so a caller sees the
  // final value; the next one returns false.
  EXPECT_TRUE(v.Update(30));  // past the duration: exactly the target, once
  EXPECT_EQ(v.current, 10.0f);
  EXPECT_FALSE(v.running);
  EXPECT_FALSE(v.Update(10));
}

TEST(SmoothValue, TargetRules) {
  SmoothValue jump(1.0f, 0);
  jump.SetTarget(4.0f);  // no duration: at once
  EXPECT_EQ(jump.current, 4.0f);
  EXPECT_FALSE(jump.running);

  SmoothValue same(2.0f, 100);
  same.SetTarget(2.0f + 1e-7f);  // equal within tolerance: nothing changes
  EXPECT_FALSE(same.running);
  EXPECT_EQ(same.target, 2.0f);

  SmoothValue back(0.0f, 100);
  back.SetTarget(5.0f);
  back.Update(40);
  // At t = 0.4 the curve gives 0.16 * 2.2 = 0.352, so the value stands near 1.76 of 5 when the
  // target changes.
  const float mid = back.current;
  back.SetTarget(9.0f);  // restarts from where it is
  EXPECT_EQ(back.from, mid);
  EXPECT_EQ(back.elapsed, 0);
  back.Update(-5);  // negative time holds the start
  EXPECT_EQ(back.current, mid);
}

// Matrix inverse.

TEST(Matrix4, IdentityInvertsToIdentity) {
  kiv::Matrix4 m;
  ASSERT_TRUE(m.Invert());
  const kiv::Matrix4 id;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], id.m[i]);
}

TEST(Matrix4, SingularMatrixUnchanged) {
  kiv::Matrix4 m;
  // The first two rows are equal, so the determinant is zero. A failed inversion must leave all
  // sixteen values as they were.
  const float rows[16] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 5, 0, 1, 2};
  std::memcpy(m.m, rows, sizeof(rows));
  EXPECT_FALSE(m.Invert());
  EXPECT_EQ(std::memcmp(m.m, rows, sizeof(rows)), 0);
}

TEST(Matrix4, ProductWithInverseIsIdentity) {
  const float a[16] = {2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 4, 1, 3, 0, 0, 1};
  kiv::Matrix4 inv;
  // Invert works in place, so the original stays in a for the product below.
  std::memcpy(inv.m, a, sizeof(a));
  ASSERT_TRUE(inv.Invert());
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * inv.m[k * 4 + c];
      EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
    }
  }
  // A translation inverts to the opposite translation.
  kiv::Matrix4 t;
  // Elements 12 to 14 hold the translation, and the rest stays identity.
  t.m[12] = 3;
  t.m[13] = -2;
  t.m[14] = 5;
  ASSERT_TRUE(t.Invert());
  EXPECT_FLOAT_EQ(t.m[12], -3);
  EXPECT_FLOAT_EQ(t.m[13], 2);
  EXPECT_FLOAT_EQ(t.m[14], -5);
}

TEST(Matrix4, TinyDeterminantRefused) {
  kiv::Matrix4 m;
  // 1e-20 is still an ordinary non-zero float, so the refusal depends on a threshold and not on a
  // test for exact zero.
  for (int i : {0, 5, 10, 15}) m.m[i] = 1e-5f;  // determinant 1e-20
  EXPECT_FALSE(m.Invert());
  EXPECT_EQ(m.m[0], 1e-5f);
}

// Strided copy.

TEST(StridedCopy, StridesAndPacking) {
  const std::uint8_t src[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  std::uint8_t dst[9] = {};
  // A stride of 0 means tightly packed, so the destination advances by the element size of 3 while
  // the source advances by 4 and skips its padding byte.
  EXPECT_EQ(kiv::StridedCopy(dst, 0, src, 4, 3, 3), dst);
  EXPECT_EQ(Bytes(dst, dst + 9), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The 0xEE fill shows that the two gap bytes after each element are not written.
  std::uint8_t wide[15];
  std::memset(wide, 0xEE, sizeof(wide));
  kiv::StridedCopy(wide, 5, dst, 0, 3, 3);
  EXPECT_EQ(Bytes(wide, wide + 15), (Bytes{1, 2, 3, 0xEE, 0xEE, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 0xEE, 0xEE}));
  alignas(4) std::uint32_t words[6] = {1, 2, 3, 4, 5, 6};
  alignas(4) std::uint32_t out[4] = {};
  // The source step of 12 bytes passes over the third word, so the second element starts at
  // words[3].
  kiv::StridedCopy(out, 8, words, 12, 8, 2);  // 8-byte elements, aligned
  EXPECT_EQ(out[0], 1u);
  EXPECT_EQ(out[1], 2u);
  EXPECT_EQ(out[2], 4u);
  EXPECT_EQ(out[3], 5u);
}

// LZ4 blocks.

Bytes Compress(const Bytes& raw) {
  // The bound is the worst case for incompressible input, so the compressor cannot run out of
  // room; the buffer is then cut to the size actually used.
  Bytes packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()), reinterpret_cast<char*>(packed.data()),
                                     static_cast<int>(raw.size()), static_cast<int>(packed.size()));
  packed.resize(static_cast<std::size_t>(n));
  return packed;
}

Bytes Sample(std::size_t n) {
  Bytes raw(n);
  // The pattern repeats every 13 bytes and shifts by one every 100, which gives the compressor
  // plenty of matches.
  for (std::size_t i = 0; i < n; ++i) raw[i] = static_cast<std::uint8_t>((i * 7) % 13 + (i / 100));
  return raw;
}

TEST(Lz4Block, RoundTrip) {
  const Bytes raw = Sample(5000);
  const Bytes packed = Compress(raw);
  // A block of literals alone would be larger than its input, so a smaller one proves that the
  // decoder has matches to copy.
  ASSERT_LT(packed.size(), raw.size());
  Bytes out(raw.size());
  EXPECT_TRUE(kiv::Lz4DecodeBlock(packed.data(), packed.size(), out.data(), out.size()));
  EXPECT_EQ(out, raw);
}

TEST(Lz4Block, CorruptOrMismatchedBlocksFail) {
  const Bytes raw = Sample(5000);
  const Bytes packed = Compress(raw);
  std::vector<std::uint8_t> out(raw.size());
  // Truncated input, exact-size output buffers so the sanitizer sees any overrun.
  for (std::size_t cut : {std::size_t{1}, packed.size() / 2, packed.size() - 1}) {
    std::unique_ptr<std::uint8_t[]> part(new std::uint8_t[cut]);
    std::memcpy(part.get(), packed.data(), cut);
    EXPECT_FALSE(kiv::Lz4DecodeBlock(part.get(), cut, out.data(), out.size())) << cut;
  }
  // Output size that does not match.
  std::unique_ptr<std::uint8_t[]> small(new std::uint8_t[raw.size() - 1]);
  // The block must fill the output exactly: one byte too few fails, and so do ten too many.
  EXPECT_FALSE(kiv::Lz4DecodeBlock(packed.data(), packed.size(), small.get(), raw.size() - 1));
  Bytes bigger(raw.size() + 10);
  EXPECT_FALSE(kiv::Lz4DecodeBlock(packed.data(), packed.size(), bigger.data(), bigger.size()));
  // A match offset pointing before the start of the output.
  const Bytes evil = {0x1F, 'a', 0xFF, 0x7F, 0x00, 0x00};
  // Just the literal 'a' has been written when the match is reached, so its offset points far
  // outside the output.
  Bytes tiny(64);
  EXPECT_FALSE(kiv::Lz4DecodeBlock(evil.data(), evil.size(), tiny.data(), tiny.size()));
  // Garbage.
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    Bytes junk(1 + rng() % 64);
    for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
    Bytes dst(100);
    // The result is ignored because random bytes may happen to form a valid block.
    kiv::Lz4DecodeBlock(junk.data(), junk.size(), dst.data(), dst.size());  // must not crash
  }
}

// CRC-32.

TEST(Crc32, KnownValuesAndContinuation) {
  EXPECT_EQ(kiv::Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(kiv::Crc32("", 0), 0u);
  // Passing the CRC of the first part as the third argument continues it, so the split text must
  // give the same value as the whole.
  EXPECT_EQ(kiv::Crc32("6789", 4, kiv::Crc32("12345", 5)), 0xCBF43926u);
}

}  // namespace
