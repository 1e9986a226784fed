#pragma once
// Microsoft ADPCM (format tag 2) from the file's first data chunk, with the coefficient pairs of
// the format's extension.
#include <cstdint>

#include "pell_adpcm.h"
#include "pell_mswav_subdecoder.h"

namespace pell {

// The bytes of the "fmt " chunk after its first 16, as far as the decoder keeps them.
struct MSAdpcmFormatExtension {
  static constexpr std::int32_t kMaxBytes = 1030;  // 3 words and 256 coefficient pairs
  static constexpr std::int32_t kMaxCoefficients = 256;
  std::uint16_t extensionSize = 0;
  std::uint16_t samplesPerBlock = 0;
  std::uint16_t coefficientCount = 0;
  MsAdpcmCoefficient coefficients[kMaxCoefficients];
};

class PellMSWavSubDecoderMSADPCM final : public PellMSWavSubDecoderADPCM {
 public:
  using PellMSWavSubDecoderADPCM::PellMSWavSubDecoderADPCM;

  bool Open() override;

 protected:
  std::int32_t DecodeBlockFrames(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) override;

 private:
  // Reads the extension behind the "fmt " chunk's 16-byte format; false when it is too short,
  // larger than its area, or lists more pairs than it holds or than the area has room for.
  bool ReadExtension();

  MSAdpcmFormatExtension extension_;
};

}  // namespace pell
