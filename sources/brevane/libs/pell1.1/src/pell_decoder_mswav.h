#pragma once
// Plays RIFF/WAVE files: 16- or 24-bit PCM, IMA ADPCM or Microsoft ADPCM, mono or stereo, as
// interleaved 16-bit PCM. The decoder parses the file once, for its first cursor that succeeds;
// every cursor then reads the shared header through a sub-decoder of the file's coding.
#include <cstdint>

#include "pell_decoder.h"
#include "pell_mswav_headers.h"
#include "pell_mswav_subdecoder.h"

namespace pell {

class DecoderMSWav final : public DecoderInterface {
 public:
  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeMSWav; }
  const TrackParams* GetParameters() override { return nullptr; }

  // Reads the chunk list of the file behind the stream into the header and puts the stream back
  // where it was; false for a file that is truncated, malformed or has no data chunk. Every
  // chunk must lie inside the RIFF size and the file.
  bool ParseFile(StreamCursorInterface* stream);
  bool NeedsParse() const { return needsParse_; }
  void MarkParsed() { needsParse_ = false; }
  const MSWavHeader& GetHeader() const { return header_; }

 private:
  MSWavHeader header_;
  bool needsParse_ = true;
};

class DecoderMSWavCursor final : public DecoderCursorInterface {
  DECLARE_TYPE_IDENTITY(DecoderMSWavCursor, "DecoderMSWavCursor", DecoderCursorInterface)

 public:
  // Parses the file when the decoder has not yet; a refused file leaves all-zero TrackParams.
  DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream);
  ~DecoderMSWavCursor() override;

  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  bool HasData() override;
  bool IsSeekable() override;
  std::int32_t Seek(std::int32_t sample) override;
  void SetLoop(bool loop) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;

  // The sub-decoder of the file's coding; null when the file was refused.
  PellMSWavSubDecoder* GetSubDecoder() const { return sub_; }

 private:
  const MSWavHeader* header_;
  PellMSWavSubDecoder* sub_ = nullptr;
};

// Decoder type 1 ("wav"); takes no parameters.
PellUnique<DecoderInterface> DecoderMSWavFactory(const void* parameters);

}  // namespace pell
