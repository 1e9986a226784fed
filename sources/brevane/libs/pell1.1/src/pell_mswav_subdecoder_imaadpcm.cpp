/*
 * Accepts an IMA ADPCM format, works out how many frames one block gives, and leaves reading,
 * looping and seeking to the shared ADPCM base.
 */
#include "pell_mswav_subdecoder_imaadpcm.h"

#include "pell_adpcm.h"

namespace pell {

bool PellMSWavSubDecoderIMAADPCM::Open() {
  const WavFormat& format = header_->format;
  const std::int32_t channels = format.channels;
  const std::int32_t blockAlign = format.blockAlign;
  // A block must at least hold every channel's 4-byte header.
  if (channels == 0 || channels > 8 || blockAlign < 4 * channels) return false;
  // The header gives one frame and each later byte two 4-bit samples: stereo with 512-byte blocks
  // gives 504 * 2 / 2 + 1 = 505.
  return OpenBlocks(((blockAlign - 4 * channels) * 2) / channels + 1, "pell_mswav_subdecoder_imaadpcm",
                    "PellMSWavSubDecoderIMAADPCM");
}

std::int32_t PellMSWavSubDecoderIMAADPCM::DecodeBlockFrames(const std::uint8_t* block, std::int32_t bytes,
                                                            std::int16_t* out) {
  return ImaAdpcmDecodeBlock(block, bytes, track_.channels, out);
}

}  // namespace pell
