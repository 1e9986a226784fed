// The IMA ADPCM block decoder against the format decoded the plain way, code by code, over blocks
// of random bytes: every channel count, step indices past the table, predictors driven into both
// clamps, and blocks with a partial round at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pell_adpcm.h"
#include "testkit/PlainIma.h"

namespace {

// The format decoded the plain way (testkit's reference), as a vector of the block's frames.
std::vector<std::int16_t> PlainImaFrames(const std::vector<std::uint8_t>& block, int channels) {
  const int rounds = (static_cast<int>(block.size()) - 4 * channels) / (4 * channels);
  std::vector<std::int16_t> out(static_cast<std::size_t>((1 + 8 * rounds) * channels));
  testkit::PlainImaBlock(block.data(), static_cast<std::int32_t>(block.size()), channels, out.data());
  return out;
}

TEST(AdpcmBlocks, ImaBlocksDecodeLikeTheFormatCodeByCode) {
  std::uint32_t seed = 99;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  bool reachedTop = false;
  bool reachedBottom = false;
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
          const std::vector<std::int16_t> expected = PlainImaFrames(block, channels);
          std::vector<std::int16_t> out(block.size() * 2 + 8, 0x5555);
          const std::int32_t frames =
              pell::ImaAdpcmDecodeBlock(block.data(), static_cast<std::int32_t>(block.size()), channels, out.data());
          ASSERT_EQ(frames, 1 + 8 * rounds);
          ASSERT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + frames * channels), expected);
          EXPECT_EQ(out[static_cast<std::size_t>(frames * channels)], 0x5555) << "nothing written past the frames";
          for (const std::int16_t v : expected) {
            reachedTop = reachedTop || v == 32767;
            reachedBottom = reachedBottom || v == -32768;
          }
        }
      }
    }
  }
  EXPECT_TRUE(reachedTop);
  EXPECT_TRUE(reachedBottom);
}

}  // namespace
