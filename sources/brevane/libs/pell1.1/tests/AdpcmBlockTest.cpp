// The IMA ADPCM block decoder against the format decoded the plain way, code by code, over blocks
// of random bytes: every channel count, step indices past the table, predictors driven into both
// clamps, and blocks with a partial round at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pell_adpcm.h"

namespace {

// The format as written: per channel an i16 predictor and a step index (above 88 counts as 88),
// then rounds of 4 bytes a channel, low nibble first.
std::vector<std::int16_t> PlainImaBlock(const std::vector<std::uint8_t>& block, int channels) {
  static const int kSteps[89] = {
      7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
      31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
      130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
      544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
      2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
      9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int kIndexSteps[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  const int rounds = (static_cast<int>(block.size()) - 4 * channels) / (4 * channels);
  std::vector<std::int16_t> out(static_cast<std::size_t>((1 + 8 * rounds) * channels));
  for (int c = 0; c < channels; ++c) {
    int predictor = static_cast<std::int16_t>(block[4 * c] | block[4 * c + 1] << 8);
    int index = std::min<int>(block[4 * c + 2], 88);
    out[c] = static_cast<std::int16_t>(predictor);
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 8; ++k) {
        const int nibble = (block[4 * channels + (r * channels + c) * 4 + k / 2] >> (4 * (k % 2))) & 15;
        const int step = kSteps[index];
        int difference = step >> 3;
        if (nibble & 4) difference += step;
        if (nibble & 2) difference += step >> 1;
        if (nibble & 1) difference += step >> 2;
        predictor += (nibble & 8) ? -difference : difference;
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexSteps[nibble], 0, 88);
        out[static_cast<std::size_t>((1 + 8 * r + k) * channels + c)] = static_cast<std::int16_t>(predictor);
      }
    }
  }
  return out;
}

TEST(AdpcmBlocks, ImaBlocksDecodeLikeTheFormatCodeByCode) {
  std::uint32_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  bool reached_top = false;
  bool reached_bottom = false;
  for (int channels = 1; channels <= 8; ++channels) {
    for (const int rounds : {0, 1, 7, 60}) {
      for (const int extra : {0, 3}) {  // bytes of a partial round, which give nothing
        for (int trial = 0; trial < 6; ++trial) {
          SCOPED_TRACE(::testing::Message() << channels << " channels, " << rounds << " rounds, trial " << trial);
          std::vector<std::uint8_t> block(static_cast<std::size_t>(4 * channels * (1 + rounds) + extra));
          for (std::uint8_t& b : block) b = next();
          // Step indices in and past the table, loud codes (magnitude 7) on some channels.
          for (int c = 0; c < channels; ++c) block[4 * c + 2] = static_cast<std::uint8_t>((trial * 37 + c * 23) % 120);
          if (trial % 2 == 1) {
            for (std::size_t i = 4 * channels; i < block.size(); ++i) block[i] = (trial % 4 == 1) ? 0x77 : 0xFF;
          }
          const std::vector<std::int16_t> expected = PlainImaBlock(block, channels);
          std::vector<std::int16_t> out(block.size() * 2 + 8, 0x5555);
          const std::int32_t frames =
              pell::ImaAdpcmDecodeBlock(block.data(), static_cast<std::int32_t>(block.size()), channels, out.data());
          ASSERT_EQ(frames, 1 + 8 * rounds);
          ASSERT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + frames * channels), expected);
          EXPECT_EQ(out[static_cast<std::size_t>(frames * channels)], 0x5555) << "nothing written past the frames";
          for (const std::int16_t v : expected) {
            reached_top = reached_top || v == 32767;
            reached_bottom = reached_bottom || v == -32768;
          }
        }
      }
    }
  }
  EXPECT_TRUE(reached_top);
  EXPECT_TRUE(reached_bottom);
}

}  // namespace
