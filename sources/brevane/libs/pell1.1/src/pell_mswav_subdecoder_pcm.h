#pragma once
// 16- or 24-bit PCM from every data chunk of the file in turn; 24-bit samples keep their 16 most
// significant bits.
#include <cstdint>

#include "pell_mswav_subdecoder.h"

namespace pell {

class PellMSWavSubDecoderPCM final : public PellMSWavSubDecoder {
 public:
  using PellMSWavSubDecoder::PellMSWavSubDecoder;
  ~PellMSWavSubDecoderPCM() override;

  bool Open() override;
  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  std::int32_t Seek(std::int32_t frame) override;
  bool HasData() override;

 private:
  // Reads `frames` frames into `out` as 16-bit samples; the frames read (fewer when the stream
  // gives less).
  std::int32_t ReadFrames(std::uint8_t* out, std::int32_t frames);
  // Reads output bytes x 3 / 2 bytes of 24-bit samples and writes each one's upper two bytes;
  // the bytes written (nothing when the scratch buffer cannot grow).
  std::int32_t Read24Bits(std::uint8_t* out, std::int32_t outputBytes);
  bool ChunkUsedUp() const { return chunkSize_ - consumed_ < InputFrameBytes(); }
  std::int32_t InputFrameBytes() const { return track_.channels * (inputBits_ / 8); }

  std::int32_t inputBits_ = 0;
  std::uint8_t* scratch_ = nullptr;
  std::int32_t scratchCapacity_ = 0;
};

}  // namespace pell
