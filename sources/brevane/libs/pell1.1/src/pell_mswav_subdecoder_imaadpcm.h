#pragma once
// IMA ADPCM (format tag 17) from the file's first data chunk.
#include <cstdint>

#include "pell_mswav_subdecoder.h"

namespace pell {

class PellMSWavSubDecoderIMAADPCM final : public PellMSWavSubDecoderADPCM {
 public:
  using PellMSWavSubDecoderADPCM::PellMSWavSubDecoderADPCM;

  bool Open() override;

 protected:
  std::int32_t DecodeBlockFrames(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) override;
};

}  // namespace pell
