/*
 * Decodes one IMA ADPCM block with a running predictor and step index for each channel. The block
 * header seeds that state and supplies frame 0; each later round adds 8 frames per channel.
 */
#include "testkit/PlainIma.h"

#include <algorithm>

namespace testkit {

std::int32_t PlainImaBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels, std::int16_t* out) {
  static const int kSteps[89] = {
      7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
      31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
      130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
      544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
      2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
      9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int kIndexSteps[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  int predictor[8];
  int index[8];
  for (std::int32_t c = 0; c < channels; ++c) {
    predictor[c] = static_cast<std::int16_t>(block[4 * c] | block[4 * c + 1] << 8);
    // The byte is unsigned, so only the upper end of the table needs a limit.
    index[c] = std::min<int>(block[4 * c + 2], 88);
    out[c] = static_cast<std::int16_t>(predictor[c]);
  }
  // Integer division drops a partial round: a 38-byte mono block gives 34 / 4 = 8 rounds, so 65
  // frames.
  const std::int32_t rounds = (bytes - 4 * channels) / (4 * channels);
  const std::uint8_t* data = block + 4 * channels;
  for (std::int32_t r = 0; r < rounds; ++r) {
    for (std::int32_t c = 0; c < channels; ++c, data += 4) {
      std::int16_t* sample = out + (1 + 8 * r) * channels + c;
      for (int k = 0; k < 8; ++k) {
        // Even k takes the low nibble, odd k the high one: a byte 0x21 yields 1, then 2.
        const int nibble = (data[k / 2] >> ((k & 1) * 4)) & 15;
        const int step = kSteps[index[c]];
        // Each shift truncates on its own. Step 16 with nibble 5 gives 2 + 16 + 4 = 22, and the
        // index then rises by 4.
        int difference = step >> 3;
        if (nibble & 4) difference += step;
        if (nibble & 2) difference += step >> 1;
        if (nibble & 1) difference += step >> 2;
        predictor[c] += (nibble & 8) ? -difference : difference;
        predictor[c] = std::clamp(predictor[c], -32768, 32767);
        index[c] = std::clamp(index[c] + kIndexSteps[nibble], 0, 88);
        sample[k * channels] = static_cast<std::int16_t>(predictor[c]);
      }
    }
  }
  return 1 + 8 * rounds;
}

}  // namespace testkit
