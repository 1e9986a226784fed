#pragma once
// IMA ADPCM decoded the plain way, code by code, as the wave format writes it: the reference the
// engine's block decoder is held to, and the anchor its benchmark runs beside.
#include <cstdint>

namespace testkit {

// One block (per channel an i16 predictor and a step index, which above 88 counts as 88, then
// rounds of 4 bytes a channel, low nibble first; a partial round at the end gives nothing) into
// interleaved samples at `out`, which holds (1 + 8 * rounds) * channels samples. Answers the frames
// written. `channels` is 1 to 8.
std::int32_t PlainImaBlock(const std::uint8_t* block, std::int32_t bytes, std::int32_t channels, std::int16_t* out);

}  // namespace testkit
