/*
 * Turns blocks of 4-bit ADPCM codes into interleaved 16-bit samples. Each block decoder checks the
 * sizes, loads every channel's starting state from the block header, writes the header samples as
 * the first frames, then expands the codes in order, because each sample is predicted from earlier
 * ones. The state lives in local arrays of eight channels, so nothing carries over between blocks.
 */
#include "pell_adpcm.h"

#include <algorithm>
#include <limits>

namespace pell {
namespace {

constexpr std::int16_t kImaStepSizes[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::int8_t kImaIndexSteps[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The difference each step index and 3-bit magnitude give: step/8 plus step, step/2 and step/4 for
// the magnitude's bits, each shifted on its own as the format has it.
struct ImaDifferences {
  std::int32_t values[89 * 8];
};
constexpr ImaDifferences MakeImaDifferences() {
  ImaDifferences d{};
  for (int index = 0; index < 89; ++index) {
    const std::int32_t step = kImaStepSizes[index];
    for (int code = 0; code < 8; ++code) {
      // Shifting each part on its own drops its fraction before the sum: step 7 with code 3 gives
      // 0 + 3 + 1 = 4, where a single (7 * 7) >> 3 would give 6.
      d.values[index * 8 + code] =
          (step >> 3) + ((code & 4) ? step : 0) + ((code & 2) ? step >> 1 : 0) + ((code & 1) ? step >> 2 : 0);
    }
  }
  return d;
}
constexpr ImaDifferences kImaDifferences = MakeImaDifferences();

// One code of a channel whose state is held in plain integers (index 0..88).
inline std::int32_t ExpandIma(std::int32_t& predictor, std::int32_t& index, std::uint32_t nibble) {
  const std::int32_t difference = kImaDifferences.values[index * 8 + (nibble & 7)];
  const std::int32_t sample = std::clamp((nibble & 8) ? predictor - difference : predictor + difference, -32768, 32767);
  // The difference above used the old index; the new one serves the next code. From index 0,
  // nibble 7 adds 11 to the predictor and moves the index to 8. The clamp keeps the next table
  // lookup in range.
  index = std::clamp(index + kImaIndexSteps[nibble], 0, 88);
  predictor = sample;
  return sample;
}

// The rounds of a block of C channels: per round and code position, every channel in turn, so
// that the channels' chains of state run side by side.
template <int C>
void ImaRounds(const std::uint8_t* data, std::int32_t rounds, std::int32_t channels, std::int32_t* predictor,
               std::int32_t* index, std::int16_t* out) {
  const std::int32_t n = C > 0 ? C : channels;
  for (std::int32_t r = 0; r < rounds; ++r, data += 4 * n, out += 8 * n) {
    for (std::int32_t k = 0; k < 8; ++k) {
      const std::int32_t shift = (k & 1) * 4;
      for (std::int32_t c = 0; c < n; ++c) {
        // With two channels, k = 5 and c = 1 read the high nibble of byte 6 and write out[11].
        const std::uint32_t nibble = (data[4 * c + k / 2] >> shift) & 15u;
        out[k * n + c] = static_cast<std::int16_t>(ExpandIma(predictor[c], index[c], nibble));
      }
    }
  }
}

// Factors in 1/256: 230 shrinks the delta, 768 triples it. The index is the raw nibble, so entry 8
// belongs to code -8.
const std::int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

std::int16_t Clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

std::int16_t ReadI16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

}  // namespace

std::int32_t ImaAdpcmDecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels,
                                 std::int16_t* out) {
  // The limit of 8 matches the state arrays below, and the size test lets every channel header be
  // read without further checks.
  if (channels <= 0 || channels > 8 || bytes < 4 * channels) return 0;
  std::int32_t predictor[8];
  std::int32_t index[8];
  for (std::int32_t c = 0; c < channels; ++c) {
    const std::uint8_t* h = block + 4 * c;
    predictor[c] = ReadI16(h);
    index[c] = std::min<std::int32_t>(h[2], 88);
    out[c] = static_cast<std::int16_t>(predictor[c]);
  }
  // Bytes that do not fill a whole round are left undecoded. A mono block of 36 bytes has 32 / 4 =
  // 8 rounds and gives 65 frames.
  const std::int32_t rounds = (bytes - 4 * channels) / (4 * channels);
  const std::uint8_t* data = block + 4 * channels;
  if (channels == 1) {
    ImaRounds<1>(data, rounds, channels, predictor, index, out + channels);
  } else if (channels == 2) {
    ImaRounds<2>(data, rounds, channels, predictor, index, out + channels);
  } else {
    ImaRounds<0>(data, rounds, channels, predictor, index, out + channels);
  }
  return 1 + 8 * rounds;
}

std::int16_t MsAdpcmExpandNibble(MsAdpcmChannel& channel, std::uint8_t nibble) {
  const std::int32_t signedNibble = (nibble & 8) ? static_cast<std::int32_t>(nibble) - 16 : nibble;
  // Products are taken in 64 bits: two full-scale samples times full-scale coefficients, and a
  // delta that a damaged block can grow without end, do not fit 32.
  const std::int64_t prediction = ((static_cast<std::int64_t>(channel.sample1) * channel.coefficient.c1 +
                                    static_cast<std::int64_t>(channel.sample2) * channel.coefficient.c2) >>
                                   8) +
                                  static_cast<std::int64_t>(signedNibble) * channel.delta;
  const std::int16_t sample = Clamp16(prediction);
  const std::int64_t delta = (static_cast<std::int64_t>(kMsAdaptation[nibble & 15]) * channel.delta) >> 8;
  // The floor of 16 keeps the delta from reaching 0, where it would stay for good. With c1 = 256,
  // c2 = 0, sample1 = 100 and delta 16, nibble 14 (-2) gives 100 - 32 = 68; the delta becomes 230
  // * 16 >> 8 = 14 and is raised to 16.
  channel.delta =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(delta, 16, std::numeric_limits<std::int32_t>::max()));
  channel.sample2 = channel.sample1;
  channel.sample1 = sample;
  return sample;
}

std::int32_t MsAdpcmDecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels,
                                const MsAdpcmCoefficient* coefficients, std::int32_t coefficientCount,
                                std::int16_t* out) {
  if (channels <= 0 || channels > 8 || bytes < 7 * channels) return 0;
  MsAdpcmChannel state[8];
  for (std::int32_t c = 0; c < channels; ++c) {
    const std::int32_t predictor = block[c];
    // The index comes from the file: one naming no pair makes the block unusable.
    if (!coefficients || predictor >= coefficientCount) return 0;
    state[c].coefficient = coefficients[predictor];
    // The header is grouped by field, not by channel. In stereo, bytes 0-1 are the indices, 2-5
    // the deltas, 6-9 the first samples and 10-13 the second.
    state[c].delta = ReadI16(block + channels + 2 * c);
    state[c].sample1 = ReadI16(block + 3 * channels + 2 * c);
    state[c].sample2 = ReadI16(block + 5 * channels + 2 * c);
    out[c] = static_cast<std::int16_t>(state[c].sample2);
    out[channels + c] = static_cast<std::int16_t>(state[c].sample1);
  }
  const std::int32_t dataBytes = bytes - 7 * channels;
  const std::int32_t frames = dataBytes * 2 / channels + 2;
  // Counting from whole frames drops nibbles that cannot fill one: 4 data bytes for 3 channels
  // hold 8 nibbles, of which 6 are decoded.
  const std::int32_t nibbles = (frames - 2) * channels;
  const std::uint8_t* data = block + 7 * channels;
  std::int16_t* samples = out + 2 * channels;
  for (std::int32_t i = 0; i < nibbles; ++i) {
    const std::uint8_t byte = data[i / 2];
    const std::uint8_t nibble = (i & 1) ? (byte & 15) : (byte >> 4);
    samples[i] = MsAdpcmExpandNibble(state[i % channels], nibble);
  }
  return frames;
}

}  // namespace pell
