/*
 * Decodes PVRTC and ETC1 levels into plain RGBA bytes on the CPU. The sized Decompress forms work
 * out how many bytes the level needs, refuse bad arguments, and only then decode; the unsized
 * forms call them with that computed size. PVRTC goes through DecodePvrtc, which needs the whole
 * level at once because each pixel blends four neighbouring blocks and the grid wraps around.
 * Sizes that are not whole blocks are therefore decoded into a padded image and cropped. ETC1
 * blocks are independent, so DecodeEtcBlock writes each one straight into the output and clips it
 * at the edges. Nothing is kept between calls.
 */
#include "video/texture/TextureDecoders.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kiv::video {

namespace {

// Assembles the word byte by byte, so the source needs no alignment and the result does not depend
// on the byte order of the host.
std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Rounds up to a multiple of step, which must not be zero: RoundUp(20, 8) is 27 / 8 * 8 = 24.
std::uint32_t RoundUp(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

// ---------------------------------------------------------------------------------------------
// PVRTC

// A colour of the low-resolution images: red, green and blue in 5 bits, alpha in 4 bits.
struct Colour5 {
  int r = 0, g = 0, b = 0, a = 0;
};

// Colour A is the low half of the colour word. Bit 0 is not part of the colour: DecodePvrtc reads
// it as the block's modulation mode, which is why blue has one bit less here than in ColourB.
Colour5 ColourA(std::uint32_t word) {
  const std::uint32_t c = word & 0xFFFFu;
  Colour5 out;
  if (c & 0x8000u) {  // opaque: R5 G5 B4
    out.r = static_cast<int>((c >> 10) & 0x1F);
    out.g = static_cast<int>((c >> 5) & 0x1F);
    const int b4 = static_cast<int>((c >> 1) & 0x0F);
    // Repeating the top bits in the freed low bits stretches the short channel over the full 5-bit
    // range: 0 stays 0, 9 becomes 18 | 1 = 19 and 15 becomes 31.
    out.b = (b4 << 1) | (b4 >> 3);
    out.a = 0xF;
  } else {  // translucent: A3 R4 G4 B3
    const int a3 = static_cast<int>((c >> 12) & 0x7);
    const int r4 = static_cast<int>((c >> 8) & 0xF);
    const int g4 = static_cast<int>((c >> 4) & 0xF);
    const int b3 = static_cast<int>((c >> 1) & 0x7);
    out.r = (r4 << 1) | (r4 >> 3);
    out.g = (g4 << 1) | (g4 >> 3);
    out.b = (b3 << 2) | (b3 >> 1);
    // Three alpha bits become four with a zero at the bottom, so a translucent colour reaches at
    // most 14; only the opaque form gives 15.
    out.a = a3 << 1;
  }
  return out;
}

// Colour B is the high half of the word. It carries no mode bit, so blue keeps 5 bits when opaque
// and 4 when translucent. Both forms end in the same ranges as ColourA, so the two can be blended
// directly.
Colour5 ColourB(std::uint32_t word) {
  const std::uint32_t c = word >> 16;
  Colour5 out;
  if (c & 0x8000u) {  // opaque: R5 G5 B5
    out.r = static_cast<int>((c >> 10) & 0x1F);
    out.g = static_cast<int>((c >> 5) & 0x1F);
    out.b = static_cast<int>(c & 0x1F);
    out.a = 0xF;
  } else {  // translucent: A3 R4 G4 B4
    const int a3 = static_cast<int>((c >> 12) & 0x7);
    const int r4 = static_cast<int>((c >> 8) & 0xF);
    const int g4 = static_cast<int>((c >> 4) & 0xF);
    const int b4 = static_cast<int>(c & 0xF);
    out.r = (r4 << 1) | (r4 >> 3);
    out.g = (g4 << 1) | (g4 >> 3);
    out.b = (b4 << 1) | (b4 >> 3);
    out.a = a3 << 1;
  }
  return out;
}

// Morton index of a block: the bits of the shorter side interleaved (y in the lower bit), the
// excess bits of the longer side above them.
std::uint32_t Twiddle(std::uint32_t blocksX, std::uint32_t blocksY, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t minDim = std::min(blocksX, blocksY);
  std::uint32_t result = 0, bit = 1, out = 1, shift = 0;
  // Each round places one bit of y and one of x, and counts in shift how many bits of each
  // coordinate have been used.
  while (bit < minDim) {
    if (y & bit) result |= out;
    if (x & bit) result |= out << 1;
    bit <<= 1;
    out <<= 2;
    ++shift;
  }
  // Only the longer side can have bits left. In a grid of 4 x 2 blocks, x = 3 and y = 1 give 3
  // from the loop with shift 1; the rest is 3 >> 1 = 1, placed at bit 2, so the index is 3 + 4 =
  // 7.
  const std::uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
  return result | (rest << (2 * shift));
}

// Width and height must be non-zero multiples of the block size, as PvrtcPaddedSize makes them,
// since the block counts come from plain division and are later used as divisors. The output must
// hold width * height * 4 bytes. The passes run in order: unpack the blocks, set the weights, fill
// the missing 2 bpp weights, then blend the colours.
void DecodePvrtc(const std::uint8_t* src, std::uint32_t sourceBytes, bool twoBit, std::uint32_t width,
                 std::uint32_t height, std::uint8_t* out) {
  const std::uint32_t bw = twoBit ? 8 : 4, bh = 4;
  const std::uint32_t blocksX = width / bw, blocksY = height / bh;
  const std::size_t blockCount = static_cast<std::size_t>(blocksX) * blocksY;
  // Unpack every block once: colours A and B and the modulation word with its mode bit.
  std::vector<Colour5> colA(blockCount), colB(blockCount);
  std::vector<std::uint32_t> modWord(blockCount), modMode(blockCount);
  for (std::uint32_t by = 0; by < blocksY; ++by) {
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      // The source stores blocks in Morton order, while the arrays here are in row order so that
      // later passes can find neighbours by simple arithmetic.
      const std::size_t twiddled = Twiddle(blocksX, blocksY, bx, by);
      const std::size_t at = static_cast<std::size_t>(by) * blocksX + bx;
      std::uint32_t modulation = 0, colour = 0;
      // A non-square-power grid can twiddle past the level: such blocks read as zero.
      if ((twiddled + 1) * 8 <= sourceBytes) {
        // A block is 8 bytes: the modulation word first, then the word with both colours and the
        // mode bit.
        modulation = ReadLe32(src + twiddled * 8);
        colour = ReadLe32(src + twiddled * 8 + 4);
      }
      colA[at] = ColourA(colour);
      colB[at] = ColourB(colour);
      modWord[at] = modulation;
      modMode[at] = colour & 1;
    }
  }
  // Per-pixel modulation weight in eighths (-1: not stored, interpolated below) and punch-through.
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  // Signed on purpose: -1 marks a pixel whose weight is not stored and must be replaced before the
  // colour pass.
  std::vector<int> weight(pixels, 0);
  std::vector<std::uint8_t> punch(pixels, 0);
  std::vector<std::uint8_t> fill(blockCount, 0);  // 2 bpp: 1 average, 2 horizontal, 3 vertical
  static constexpr int kWeights[4] = {0, 3, 5, 8};
  for (std::uint32_t by = 0; by < blocksY; ++by) {
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      const std::size_t at = static_cast<std::size_t>(by) * blocksX + bx;
      std::uint32_t bits = modWord[at];
      for (std::uint32_t y = 0; y < bh; ++y) {
        for (std::uint32_t x = 0; x < bw; ++x) {
          const std::size_t p = static_cast<std::size_t>(by * bh + y) * width + bx * bw + x;
          if (!twoBit) {
            const std::uint32_t v = (bits >> (2 * (y * 4 + x))) & 3;
            if (modMode[at]) {
              // In this mode the codes 0, 1, 2 and 3 give weights 0, 4, 4 and 8. Codes 1 and 2
              // both mean an even mix, but 2 also forces the pixel's alpha to 0.
              weight[p] = v == 0 ? 0 : v == 3 ? 8 : 4;
              punch[p] = v == 2;
            } else {
              weight[p] = kWeights[v];
            }
          } else if (!modMode[at]) {
            // One bit per pixel, 8 x 4 = 32 bits in all, so a pixel takes either colour A or
            // colour B with no mix.
            weight[p] = ((bits >> (y * 8 + x)) & 1) ? 8 : 0;
          }
        }
      }
      if (twoBit && modMode[at]) {
        // Every other pixel carries two bits; bit 0 selects the fill of the others and is itself
        // replaced by bit 1, bit 20 (vertical fill) by bit 21.
        std::uint8_t mode = 1;
        // The flags share bits with stored weights, so they must be read before they are
        // overwritten. Bit 20 is a flag only when bit 0 is set; otherwise it stays an ordinary
        // weight bit.
        if (bits & 1) {
          mode = (bits & (1u << 20)) ? 3 : 2;
          bits = (bits & (1u << 21)) ? (bits | (1u << 20)) : (bits & ~(1u << 20));
        }
        // The first pixel's two bits become equal, so its code is 0 or 3 and its weight 0 or 8.
        bits = (bits & 2) ? (bits | 1u) : (bits & ~1u);
        fill[at] = mode;
        for (std::uint32_t y = 0; y < bh; ++y) {
          for (std::uint32_t x = 0; x < bw; ++x) {
            const std::size_t p = static_cast<std::size_t>(by * bh + y) * width + bx * bw + x;
            // The stored pixels form a checkerboard: 16 pixels of 2 bits use up the whole word.
            // The shift happens only for stored pixels, which keeps the remaining bits in step
            // with the scan.
            if (((x ^ y) & 1) == 0) {
              weight[p] = kWeights[bits & 3];
              bits >>= 2;
            } else {
              weight[p] = -1;
            }
          }
        }
      }
    }
  }
  if (twoBit) {
    // Reads a weight with wrap-around, so x = -1 is the last column. Adding the size first keeps
    // the remainder from being negative.
    auto at = [&](std::int64_t x, std::int64_t y) {
      x = (x + width) % width;
      y = (y + height) % height;
      const int w = weight[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
      return w < 0 ? 0 : w;
    };
    std::vector<int> filled(weight);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::size_t p = static_cast<std::size_t>(y) * width + x;
        // Blocks have even sides, so the checkerboard continues across block borders and around
        // the edges. The direct neighbours of a missing pixel therefore have stored weights.
        if (weight[p] >= 0) continue;
        const std::uint8_t mode = fill[static_cast<std::size_t>(y / bh) * blocksX + x / bw];
        const std::int64_t ix = x, iy = y;
        if (mode == 2) {
          // Adding 1 rounds halves up: neighbours 3 and 8 give 12 / 2 = 6.
          filled[p] = (at(ix - 1, iy) + at(ix + 1, iy) + 1) / 2;
        } else if (mode == 3) {
          filled[p] = (at(ix, iy - 1) + at(ix, iy + 1) + 1) / 2;
        } else {
          // The average of all four neighbours, with 2 added for rounding: 0, 3, 5 and 8 give 18 /
          // 4 = 4.
          filled[p] = (at(ix - 1, iy) + at(ix + 1, iy) + at(ix, iy - 1) + at(ix, iy + 1) + 2) / 4;
        }
      }
    }
    weight.swap(filled);
  }
  // Colours A and B sit at the block centres and are interpolated bilinearly between the four
  // surrounding blocks, wrapping around the grid.
  const std::int64_t scale = static_cast<std::int64_t>(bw) * bh;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Moves the origin to the block centre and divides rounding down, which plain integer division
    // would not do below zero. For y = 0, ry is -2, by0 is -5 / 4 = -1 and fy is 2: halfway
    // between the last block row and the first.
    const std::int64_t ry = static_cast<std::int64_t>(y) - bh / 2;
    const std::int64_t by0 = (ry < 0 ? ry - static_cast<std::int64_t>(bh) + 1 : ry) / bh;
    const std::int64_t fy = ry - by0 * bh;
    const std::size_t y0 = static_cast<std::size_t>((by0 + blocksY) % blocksY);
    const std::size_t y1 = (y0 + 1) % blocksY;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::int64_t rx = static_cast<std::int64_t>(x) - bw / 2;
      const std::int64_t bx0 = (rx < 0 ? rx - static_cast<std::int64_t>(bw) + 1 : rx) / bw;
      const std::int64_t fx = rx - bx0 * bw;
      const std::size_t x0 = static_cast<std::size_t>((bx0 + blocksX) % blocksX);
      const std::size_t x1 = (x0 + 1) % blocksX;
      // The four weights add up to bw * bh, the value in scale, so the mixed sums stay undivided
      // until they are widened and no fraction is lost early.
      const std::int64_t wp = (bw - fx) * (bh - fy), wq = fx * (bh - fy), wr = (bw - fx) * fy, ws = fx * fy;
      const std::size_t P = y0 * blocksX + x0, Q = y0 * blocksX + x1, R = y1 * blocksX + x0, S = y1 * blocksX + x1;
      auto mix = [&](const std::vector<Colour5>& c, int Colour5::*channel) {
        return wp * (c[P].*channel) + wq * (c[Q].*channel) + wr * (c[R].*channel) + ws * (c[S].*channel);
      };
      // 5-bit channels widen as (c << 3) | (c >> 2), 4-bit alpha as c * 17, on the scaled sums.
      auto wide5 = [&](std::int64_t v) { return static_cast<int>((33 * v) / (4 * scale)); };
      // At 4 bpp, alpha 15 in all four blocks sums to 15 * 16 = 240, and 17 * 240 / 16 = 255.
      auto wide4 = [&](std::int64_t v) { return static_cast<int>((17 * v) / scale); };
      const int ar = wide5(mix(colA, &Colour5::r)), ag = wide5(mix(colA, &Colour5::g));
      const int ab = wide5(mix(colA, &Colour5::b)), aa = wide4(mix(colA, &Colour5::a));
      const int br = wide5(mix(colB, &Colour5::r)), bg = wide5(mix(colB, &Colour5::g));
      const int bb = wide5(mix(colB, &Colour5::b)), ba = wide4(mix(colB, &Colour5::a));
      const std::size_t p = static_cast<std::size_t>(y) * width + x;
      const int w = weight[p];
      std::uint8_t* dst = out + p * 4;
      // The weight is the share of colour B in eighths: 0 gives pure A, 8 gives pure B.
      dst[0] = static_cast<std::uint8_t>((ar * (8 - w) + br * w) / 8);
      dst[1] = static_cast<std::uint8_t>((ag * (8 - w) + bg * w) / 8);
      dst[2] = static_cast<std::uint8_t>((ab * (8 - w) + bb * w) / 8);
      // Punch-through clears only alpha; the colour channels keep their even mix.
      dst[3] = punch[p] ? 0 : static_cast<std::uint8_t>((aa * (8 - w) + ba * w) / 8);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// ETC1

constexpr int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Decodes one block into the output, writing only the pixels inside width x height.
void DecodeEtcBlock(const std::uint8_t* block, std::uint32_t px, std::uint32_t py, std::uint32_t width,
                    std::uint32_t height, std::uint8_t* out) {
  // ETC1 words are big-endian, unlike the PVRTC words above. The high word holds colours, tables
  // and flags, the low word the pixel indices.
  const std::uint32_t high = static_cast<std::uint32_t>(block[0]) << 24 | static_cast<std::uint32_t>(block[1]) << 16 |
                             static_cast<std::uint32_t>(block[2]) << 8 | block[3];
  const std::uint32_t low = static_cast<std::uint32_t>(block[4]) << 24 | static_cast<std::uint32_t>(block[5]) << 16 |
                            static_cast<std::uint32_t>(block[6]) << 8 | block[7];
  // Byte 3: table codewords in bits 7-5 and 4-2, differential bit 1, flip bit 0.
  const bool diff = (high >> 1) & 1;
  const bool flip = high & 1;
  const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
  int base[2][3];
  for (int c = 0; c < 3; ++c) {
    const int shift = 24 - 8 * c;  // R in bits 31-24, G 23-16, B 15-8
    const int byte = static_cast<int>((high >> shift) & 0xFF);
    if (diff) {
      // A 5-bit base and a signed 3-bit difference. Byte 0x87 gives c1 = 16 and delta 7 - 8 = -1,
      // so c2 = 15; widened, the two halves start from 132 and 123.
      const int c1 = byte >> 3;
      int delta = byte & 7;
      if (delta >= 4) delta -= 8;
      // A sum outside 0-31 is not a valid block; it widens like any other and keeps the low 8
      // bits, as GPU decoders do.
      const int c2 = c1 + delta;
      base[0][c] = (c1 << 3) | (c1 >> 2);
      base[1][c] = ((c2 << 3) | (c2 >> 2)) & 0xFF;
    } else {
      // Without the differential bit each half has its own 4-bit value, and 17 maps 0-15 exactly
      // onto 0-255.
      base[0][c] = (byte >> 4) * 17;
      base[1][c] = (byte & 0xF) * 17;
    }
  }
  for (std::uint32_t x = 0; x < 4; ++x) {
    for (std::uint32_t y = 0; y < 4; ++y) {
      if (px + x >= width || py + y >= height) continue;
      // Flip splits the block into top and bottom halves, otherwise into left and right. Each half
      // has its own base colour and modifier table.
      const int sub = flip ? (y >= 2) : (x >= 2);
      // Pixels are numbered down the columns: x = 1, y = 2 is index 6, with its low bit at 6 and
      // its high bit at 22.
      const std::uint32_t bit = x * 4 + y;
      const int msb = static_cast<int>((low >> (16 + bit)) & 1);
      const int lsb = static_cast<int>((low >> bit) & 1);
      // The low bit picks the smaller or larger step, the high bit its sign. With table 0 the four
      // results are +2, +8, -2 and -8, added equally to red, green and blue.
      const int magnitude = kEtcModifiers[table[sub]][lsb];
      const int modifier = msb ? -magnitude : magnitude;
      std::uint8_t* dst = out + (static_cast<std::size_t>(py + y) * width + px + x) * 4;
      dst[0] = static_cast<std::uint8_t>(Clamp255(base[sub][0] + modifier));
      dst[1] = static_cast<std::uint8_t>(Clamp255(base[sub][1] + modifier));
      dst[2] = static_cast<std::uint8_t>(Clamp255(base[sub][2] + modifier));
      dst[3] = 255;
    }
  }
}

// The size a PVRTC level is stored at: whole blocks (8 x 4 pixels at 2 bpp, 4 x 4 at 4 bpp) and at
// least 16 x 8 or 8 x 8 pixels.
struct PaddedSize {
  std::uint32_t width, height;
};

// The minimum is applied before rounding. At 2 bpp a 20 x 5 level is stored as 24 x 8, at 4 bpp a
// 3 x 3 level as 8 x 8.
PaddedSize PvrtcPaddedSize(bool twoBitMode, std::uint32_t width, std::uint32_t height) {
  return {RoundUp(std::max(width, twoBitMode ? 16u : 8u), twoBitMode ? 8u : 4u), RoundUp(std::max(height, 8u), 4u)};
}

}  // namespace

// A byte holds four pixels at 2 bpp and two at 4 bpp, so the padded 24 x 8 level takes 48 bytes. A
// size that does not fit 32 bits answers 0, which Decompress treats as a refusal.
std::uint32_t PvrtcDecoder::LevelBytes(bool twoBitMode, std::uint32_t width, std::uint32_t height) {
  const PaddedSize padded = PvrtcPaddedSize(twoBitMode, width, height);
  const std::uint64_t bytes = static_cast<std::uint64_t>(padded.width) * padded.height / (twoBitMode ? 4 : 2);
  return bytes > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(bytes);
}

std::uint32_t PvrtcDecoder::Decompress(const void* blocks, bool twoBitMode, std::uint32_t width, std::uint32_t height,
                                       std::uint8_t* output) {
  return Decompress(blocks, LevelBytes(twoBitMode, width, height), twoBitMode, width, height, output);
}

std::uint32_t PvrtcDecoder::Decompress(const void* blocks, std::size_t sourceSize, bool twoBitMode, std::uint32_t width,
                                       std::uint32_t height, std::uint8_t* output) {
  const std::uint32_t bytes = LevelBytes(twoBitMode, width, height);
  // Zero sides need their own test: padding would turn them into a real minimum size, so the byte
  // count alone would not show them.
  if (!blocks || !output || width == 0 || height == 0 || bytes == 0 || sourceSize < bytes) return 0;
  const auto [paddedW, paddedH] = PvrtcPaddedSize(twoBitMode, width, height);
  const auto* src = static_cast<const std::uint8_t*>(blocks);
  // With no padding the pixels can go directly to the caller's buffer.
  if (paddedW == width && paddedH == height) {
    DecodePvrtc(src, bytes, twoBitMode, width, height, output);
    return bytes;
  }
  // The padded image is decoded in full because the blending wraps at the padded edges, not at the
  // visible ones.
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(paddedW) * paddedH * 4);
  DecodePvrtc(src, bytes, twoBitMode, paddedW, paddedH, padded.data());
  for (std::uint32_t y = 0; y < height; ++y) {
    // Keeps the left part of each row: for a width of 20 padded to 24, 80 of every 96 bytes.
    std::memcpy(output + static_cast<std::size_t>(y) * width * 4,
                padded.data() + static_cast<std::size_t>(y) * paddedW * 4, static_cast<std::size_t>(width) * 4);
  }
  return bytes;
}

// Two pixels per byte after rounding both sides up: 5 x 5 becomes 8 x 8, which is 32 bytes or four
// blocks. As for PVRTC, 0 stands for a size beyond 32 bits.
std::uint32_t Etc1Decoder::LevelBytes(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(RoundUp(width, 4)) * RoundUp(height, 4) / 2;
  return bytes > 0xFFFFFFFFull ? 0 : static_cast<std::uint32_t>(bytes);
}

std::uint32_t Etc1Decoder::Decompress(const void* blocks, const std::uint32_t& width, const std::uint32_t& height,
                                      std::uint8_t* output, int /*mode*/) {
  return Decompress(blocks, LevelBytes(width, height), width, height, output);
}

std::uint32_t Etc1Decoder::Decompress(const void* blocks, std::size_t sourceSize, std::uint32_t width,
                                      std::uint32_t height, std::uint8_t* output) {
  const std::uint32_t bytes = LevelBytes(width, height);
  if (!blocks || !output || width == 0 || height == 0 || bytes == 0 || sourceSize < bytes) return 0;
  const auto* src = static_cast<const std::uint8_t*>(blocks);
  const std::uint32_t blocksX = RoundUp(width, 4) / 4, blocksY = RoundUp(height, 4) / 4;
  // Blocks over the edge of a level whose size is not a multiple of 4 write only their pixels
  // inside the level, which equals decoding into a padded image and copying its rows.
  for (std::uint32_t by = 0; by < blocksY; ++by) {
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      // ETC1 blocks lie in plain row order, so no Morton index is needed.
      DecodeEtcBlock(src + (static_cast<std::size_t>(by) * blocksX + bx) * 8, bx * 4, by * 4, width, height, output);
    }
  }
  return bytes;
}

}  // namespace kiv::video
