#include "pell_mswav_subdecoder_msadpcm.h"

namespace pell {
namespace {

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool PellMSWavSubDecoderMSADPCM::ReadExtension() {
  const std::int64_t length = static_cast<std::int64_t>(header_->fmtSize) - 16;
  if (length < 6 || length > MSAdpcmFormatExtension::kMaxBytes || !stream_) return false;
  std::uint8_t bytes[MSAdpcmFormatExtension::kMaxBytes];
  if (stream_->Seek(header_->fmtOffset + 16, 0) != 0) return false;
  if (stream_->Read(bytes, static_cast<std::int32_t>(length)) != length) return false;
  extension_.extensionSize = ReadU16(bytes);
  extension_.samplesPerBlock = ReadU16(bytes + 2);
  extension_.coefficientCount = ReadU16(bytes + 4);
  const std::int32_t count = extension_.coefficientCount;
  if (count > MSAdpcmFormatExtension::kMaxCoefficients || 6 + 4 * count > length) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    extension_.coefficients[i].c1 = static_cast<std::int16_t>(ReadU16(bytes + 6 + 4 * i));
    extension_.coefficients[i].c2 = static_cast<std::int16_t>(ReadU16(bytes + 8 + 4 * i));
  }
  return true;
}

bool PellMSWavSubDecoderMSADPCM::Open() {
  const WavFormat& format = header_->format;
  const std::int32_t channels = format.channels;
  const std::int32_t blockAlign = format.blockAlign;
  // A block must at least hold every channel's 7-byte header. Seeks find a frame's block by the
  // samples per block, so it must be what a block gives: from the two header samples up to all
  // that a full block holds (blocks are then cut to it), as the native segment reader takes it.
  if (channels < 1 || channels > 2 || blockAlign < 7 * channels) return false;
  const std::int32_t full = 2 + (blockAlign - 7 * channels) * 2 / channels;
  if (!ReadExtension() || extension_.samplesPerBlock < 2 || extension_.samplesPerBlock > full) return false;
  return OpenBlocks(extension_.samplesPerBlock, "pell_mswav_subdecoder_msadpcm", "PellMSWavSubDecoderMSADPCM");
}

std::int32_t PellMSWavSubDecoderMSADPCM::DecodeBlockFrames(const std::uint8_t* block, std::int32_t bytes,
                                                           std::int16_t* out) {
  return MsAdpcmDecodeBlock(block, bytes, track_.channels, extension_.coefficients, extension_.coefficientCount, out);
}

}  // namespace pell
