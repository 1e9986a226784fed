// Software PVRTC and ETC1 decoding: sizes, padding, solid colours, saturation, and ETC1 compared
// with the GL implementation's own decode of the same blocks.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "testkit/GlDriverTest.h"
#include "testkit/GlContext.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureDecoders.h"

namespace {

using kiv::video::Etc1Decoder;
using kiv::video::PvrtcDecoder;

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A PVRTC level whose blocks all hold colour A = colour B (opaque RGB 5:5:4 / 5:5:5) and random
// modulation: every pixel must decode to that colour.
std::vector<std::uint8_t> SolidPvrtc(std::uint32_t bytes, std::uint32_t r5, std::uint32_t g5, std::uint32_t b4,
                                     std::uint32_t modeBit) {
  std::mt19937 rng(7);
  std::vector<std::uint8_t> data(bytes);
  const std::uint32_t colourA = 0x8000u | r5 << 10 | g5 << 5 | b4 << 1 | modeBit;
  const std::uint32_t b5 = (b4 << 1) | (b4 >> 3);
  const std::uint32_t colourB = 0x8000u | r5 << 10 | g5 << 5 | b5;
  for (std::uint32_t at = 0; at + 8 <= bytes; at += 8) {
    PutLe32(&data[at], rng());
    PutLe32(&data[at + 4], colourA | colourB << 16);
  }
  return data;
}

struct PvrtcCase {
  bool twoBit;
  std::uint32_t width, height, bytes;
};

TEST(PvrtcDecoder, SizesAndSolidColours) {
  // Small levels decode through a padded image; the byte count is that of the padded level.
  const PvrtcCase cases[] = {{false, 4, 4, 32}, {true, 32, 8, 64},   {false, 16, 16, 128},
                             {true, 8, 2, 32},  {false, 32, 8, 128}, {true, 64, 64, 1024}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.twoBit ? "2bpp " : "4bpp ") << c.width << "x" << c.height);
    EXPECT_EQ(PvrtcDecoder::LevelBytes(c.twoBit, c.width, c.height), c.bytes);
    for (std::uint32_t mode = 0; mode < 2; ++mode) {
      if (!c.twoBit && mode == 1) continue;  // 4 bpp mode 1 has a punch-through value
      const auto blocks = SolidPvrtc(c.bytes, 31, 8, 3, mode);
      // One guard pixel past the end shows nothing is written outside the level.
      std::vector<std::uint8_t> out(static_cast<std::size_t>(c.width) * c.height * 4 + 4, 0xAB);
      ASSERT_EQ(PvrtcDecoder::Decompress(blocks.data(), c.twoBit, c.width, c.height, out.data()), c.bytes);
      const std::uint8_t g8 = (8 << 3) | (8 >> 2), b8 = (6 << 3) | (6 >> 2);  // 4-bit 3 widens to 5-bit 6
      for (std::size_t p = 0; p < static_cast<std::size_t>(c.width) * c.height; ++p) {
        ASSERT_EQ(out[p * 4 + 0], 255) << p;
        ASSERT_EQ(out[p * 4 + 1], g8) << p;
        ASSERT_EQ(out[p * 4 + 2], b8) << p;
        ASSERT_EQ(out[p * 4 + 3], 255) << p;
      }
      EXPECT_EQ(out[out.size() - 1], 0xAB);
    }
  }
}

TEST(PvrtcDecoder, ModulationBlendsBetweenColoursAndPunchThroughClearsAlpha) {
  // 4 bpp, 8x8, all blocks colour A black opaque, colour B white opaque. Modulation value 3 gives
  // colour B, 0 colour A; in punch-through mode value 2 gives alpha 0.
  std::vector<std::uint8_t> blocks(32);
  for (int b = 0; b < 4; ++b) {
    PutLe32(&blocks[b * 8], b == 0 ? 0xFFFFFFFFu : 0u);
    PutLe32(&blocks[b * 8 + 4], 0x8000u | 0xFFFFu << 16);
  }
  std::vector<std::uint8_t> out(8 * 8 * 4);
  ASSERT_EQ(PvrtcDecoder::Decompress(blocks.data(), false, 8, 8, out.data()), 32u);
  EXPECT_EQ(out[0], 255);              // block 0 (top left), weight 8: colour B
  EXPECT_EQ(out[(7 * 8 + 7) * 4], 0);  // last block: weight 0: colour A
  for (int b = 0; b < 4; ++b) {
    PutLe32(&blocks[b * 8], 0xAAAAAAAAu);  // value 2 everywhere
    PutLe32(&blocks[b * 8 + 4], 0x8001u | 0xFFFFu << 16);
  }
  ASSERT_EQ(PvrtcDecoder::Decompress(blocks.data(), false, 8, 8, out.data()), 32u);
  for (std::size_t p = 0; p < 64; ++p) ASSERT_EQ(out[p * 4 + 3], 0) << p;
}

TEST(PvrtcDecoder, FourBlocksOfOwnColoursBlendAcrossTheirCentres) {
  // 4 bpp, 8x8: four blocks, each with its own colours. Colour A holds red only, colour B green
  // only, in 5-bit values that widen to 8 bits exactly (multiples of 4: c -> 33c/4). Every pixel
  // has modulation value 1 (weight 3/8). The two colour images are upscaled with each block's
  // colour at its centre pixel (2, 2) + 4 * block, bilinearly, wrapping around the image; then
  // pixel = (A * 5 + B * 3) / 8, rounded down.
  struct Block {
    std::uint32_t bx, by, red5, green5;
  };
  const Block layout[] = {{0, 0, 8, 0}, {1, 0, 24, 16}, {0, 1, 16, 8}, {1, 1, 0, 24}};
  std::vector<std::uint8_t> blocks(32);
  for (const Block& b : layout) {
    const std::uint32_t twiddled = (b.bx << 1) | b.by;  // a 2 x 2 grid interleaves y below x
    const std::uint32_t colourA = 0x8000u | b.red5 << 10;
    const std::uint32_t colourB = 0x8000u | b.green5 << 5;
    PutLe32(&blocks[twiddled * 8], 0x55555555u);
    PutLe32(&blocks[twiddled * 8 + 4], colourA | colourB << 16);
  }
  std::vector<std::uint8_t> out(8 * 8 * 4);
  ASSERT_EQ(PvrtcDecoder::Decompress(blocks.data(), false, 8, 8, out.data()), 32u);
  struct Expect {
    int x, y;
    std::uint8_t r, g;  // worked out by hand as above
  } expected[] = {
      {2, 2, 41, 0},    // block (0, 0) alone: A 8 -> 66, B 0
      {6, 2, 123, 49},  // block (1, 0): A 24 -> 198, B 16 -> 132
      {2, 6, 82, 24},   // block (0, 1): A 16 -> 132, B 8 -> 66
      {6, 6, 0, 74},    // block (1, 1): A 0, B 24 -> 198
      {4, 2, 82, 24},   // halfway along x between (0, 0) and (1, 0): A 16, B 8
      {2, 4, 61, 12},   // halfway along y between (0, 0) and (0, 1): A 12 -> 99, B 4 -> 33
      {3, 2, 61, 12},   // a quarter of the way from (0, 0) to (1, 0): A 12, B 4
      {4, 4, 61, 37},   // the middle of all four: A 12, B 12 -> 99
      {0, 0, 61, 37},   // the corner, between the four blocks across the wrap
  };
  for (const Expect& e : expected) {
    const std::size_t p = static_cast<std::size_t>(e.y * 8 + e.x) * 4;
    EXPECT_EQ(out[p + 0], e.r) << e.x << "," << e.y;
    EXPECT_EQ(out[p + 1], e.g) << e.x << "," << e.y;
    EXPECT_EQ(out[p + 2], 0) << e.x << "," << e.y;
    EXPECT_EQ(out[p + 3], 255) << e.x << "," << e.y;
  }
}

TEST(PvrtcDecoder, RefusesShortSource) {
  std::vector<std::uint8_t> blocks(31), out(4 * 4 * 4, 0x11);
  EXPECT_EQ(PvrtcDecoder::Decompress(blocks.data(), blocks.size(), false, 4, 4, out.data()), 0u);
  EXPECT_EQ(out[0], 0x11);
}

// One ETC1 block from its fields: individual mode with 4-bit colours, or differential.
std::vector<std::uint8_t> EtcBlock(std::uint32_t high, std::uint32_t low) {
  std::vector<std::uint8_t> b(8);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<std::uint8_t>(high >> (24 - 8 * i));
    b[4 + i] = static_cast<std::uint8_t>(low >> (24 - 8 * i));
  }
  return b;
}

TEST(Etc1Decoder, SmallLevelKeepsItsRowsAndAlpha) {
  // Individual mode, sub-block 0 colour (8,4,2)*17, table 0, every index 0 (+2).
  const auto block = EtcBlock(0x80402000u, 0);
  std::vector<std::uint8_t> out(2 * 2 * 4 + 4, 0xCD);
  const std::uint32_t w = 2, h = 2;
  EXPECT_EQ(Etc1Decoder::Decompress(block.data(), w, h, out.data()), 8u);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(out[p * 4 + 0], 8 * 17 + 2);
    EXPECT_EQ(out[p * 4 + 1], 4 * 17 + 2);
    EXPECT_EQ(out[p * 4 + 2], 2 * 17 + 2);
    EXPECT_EQ(out[p * 4 + 3], 255);
  }
  EXPECT_EQ(out[16], 0xCD);
}

TEST(Etc1Decoder, ChannelsSaturate) {
  // Individual mode: sub-block 0 white, sub-block 1 black; table 7 (47/183). Index 1 (+183) on
  // white and index 3 (-183) on black must clamp to 255 and 0.
  const std::uint32_t high = 0xF0F0F000u | (7u << 5) | (7u << 2);
  const std::uint32_t low = 0x0000FFFFu | 0xFF00u << 16;  // lsb all 1; msb set for x >= 2
  const auto block = EtcBlock(high, low);
  std::vector<std::uint8_t> out(4 * 4 * 4);
  ASSERT_EQ(Etc1Decoder::Decompress(block.data(), 4u, 4u, out.data()), 8u);
  EXPECT_EQ(out[0], 255);                  // (0,0): white + 183
  EXPECT_EQ(out[(0 * 4 + 3) * 4 + 0], 0);  // (3,0): black - 183
}

TEST(Etc1Decoder, RefusesShortSource) {
  std::vector<std::uint8_t> blocks(15), out(8 * 4 * 4, 0x22);
  EXPECT_EQ(Etc1Decoder::Decompress(blocks.data(), blocks.size(), 8, 4, out.data()), 0u);
  EXPECT_EQ(out[0], 0x22);
}

// The GL implementation decodes the same blocks when it lists the ETC1 extension: upload them,
// read the texture back through a framebuffer and compare every pixel.
TEST(GlTextureDecoders, Etc1MatchesGlDecode) {
  TESTKIT_REQUIRE_GL();
  using namespace kiv::video;
  testkit::GlContext context;
  ASSERT_TRUE(context.Init());
  ASSERT_EQ(GLES20Interface::Load(context.Display().GetContext()), 1);
  const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
  if (!extensions || !ExtensionListed(extensions, "GL_OES_compressed_ETC1_RGB8_texture")) {
    GTEST_SKIP() << "GL does not decode ETC1 here";
  }
  constexpr std::uint32_t kSize = 32;
  std::mt19937 rng(1234);
  std::vector<std::uint8_t> blocks(Etc1Decoder::LevelBytes(kSize, kSize));
  for (auto& b : blocks) b = static_cast<std::uint8_t>(rng());
  // Some extreme blocks for saturation in both modes.
  const auto bright = EtcBlock(0xFFFFFFFFu, 0x0000FFFFu), dark = EtcBlock(0x000000E3u, 0xFFFFFFFFu);
  std::copy(bright.begin(), bright.end(), blocks.begin());
  std::copy(dark.begin(), dark.end(), blocks.begin() + 8);

  std::vector<std::uint8_t> mine(kSize * kSize * 4);
  ASSERT_EQ(Etc1Decoder::Decompress(blocks.data(), kSize, kSize, mine.data()), blocks.size());

  GLES20Interface* cache = GLES20Interface::Current();
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  cache->SetTexture(0, texture, false);
  cache->ApplyState();
  gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, 0x8D64 /* ETC1_RGB8_OES */, kSize, kSize, 0,
                          static_cast<GLsizei>(blocks.size()), blocks.data());
  ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::vector<std::uint8_t> theirs = testkit::DrawTextureBack(texture, kSize, kSize);
  ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  cache->DeleteTextures(1, &texture);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const std::size_t px = i / 4 % kSize, py = i / 4 / kSize, blk = (py / 4) * (kSize / 4) + px / 4;
    ASSERT_EQ(mine[i], theirs[i]) << "pixel " << px << "," << py << " channel " << i % 4 << " block " << std::hex
                                  << int(blocks[blk * 8]) << " " << int(blocks[blk * 8 + 1]) << " "
                                  << int(blocks[blk * 8 + 2]) << " " << int(blocks[blk * 8 + 3]) << " "
                                  << int(blocks[blk * 8 + 4]) << " " << int(blocks[blk * 8 + 5]) << " "
                                  << int(blocks[blk * 8 + 6]) << " " << int(blocks[blk * 8 + 7]);
  }
}

}  // namespace
