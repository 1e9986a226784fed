#pragma once
// Block decoders of the two ADPCM codings the engine plays (IMA/DVI and Microsoft), shared by the
// wave decoder and the native container's segment readers. A block holds every channel's starting
// state in a header and then the coded nibbles; decoding one block needs nothing from the blocks
// before it. Output is interleaved signed 16-bit samples.
#include <cstdint>

namespace pell {

// The most samples one block of `block_bytes` bytes can give (all channels together), so that a
// buffer of this many int16 always holds a decoded block: 2 per byte at most.
inline std::int64_t AdpcmMaxSamples(std::int32_t blockBytes) { return 2 * static_cast<std::int64_t>(blockBytes); }

// One IMA ADPCM channel while a block is decoded.
struct ImaAdpcmChannel {
  std::int16_t predictor = 0;
  std::uint8_t stepIndex = 0;  // 0..88
};

// Decodes an IMA ADPCM block of `bytes` bytes: per channel an i16 predictor, the step index and
// one unused byte (indices above 88 count as 88); the predictors are the first frame; then, for
// each round, 4 bytes per channel in channel order, each 4 bytes giving 8 samples of their channel,
// low nibble first. Returns the frames written (1 + 8 per whole round), 0 when the block is
// shorter than its header or the channels are not 1 to 8.
std::int32_t ImaAdpcmDecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels,
                                 std::int16_t* out);

// A coefficient pair of the Microsoft ADPCM predictor.
struct MsAdpcmCoefficient {
  std::int16_t c1 = 0;
  std::int16_t c2 = 0;
};

// One Microsoft ADPCM channel while a block is decoded.
struct MsAdpcmChannel {
  MsAdpcmCoefficient coefficient;
  std::int32_t delta = 16;
  std::int32_t sample1 = 0;
  std::int32_t sample2 = 0;
};

std::int16_t MsAdpcmExpandNibble(MsAdpcmChannel& channel, std::uint8_t nibble);

// Decodes a Microsoft ADPCM block of `bytes` bytes: per channel a predictor index, then per
// channel an i16 delta, an i16 first sample and an i16 second sample; the second samples are the
// first frame and the first samples the second; every following byte gives two samples, high
// nibble first, the nibbles going to the channels in turn. Returns the frames written
// ((bytes - 7 x channels) x 2 / channels + 2), 0 when the block is shorter than its header, the
// channels are not 1 to 8, or a predictor index names no pair of `coefficients` (a damaged block).
std::int32_t MsAdpcmDecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels,
                                const MsAdpcmCoefficient* coefficients, std::int32_t coefficientCount,
                                std::int16_t* out);

}  // namespace pell
