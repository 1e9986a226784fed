#pragma once
// Plays bare PCM: the sample format comes wholly from the TrackParams the decoder was made with.
// The cursor copies bytes from its stream cursor, loops by seeking the stream back to its start,
// and over a stream held in memory hands out pointers into it instead of copying.
#include <cstdint>

#include "pell_decoder.h"

namespace pell {

class DecoderRaw final : public DecoderInterface {
 public:
  // Zero parameters when none are given (its cursors are then invalid).
  explicit DecoderRaw(const TrackParams* params);

  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeRaw; }
  const TrackParams* GetParameters() override { return &params_; }

 private:
  TrackParams params_;
};

class DecoderRawCursor final : public DecoderCursorInterface {
  DECLARE_TYPE_IDENTITY(DecoderRawCursor, "DecoderRawCursor", DecoderCursorInterface)

 public:
  DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream);

  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  // Sets the end flag when it returns 0; the flag is never cleared.
  std::int32_t DecodeInto(void** buffer, std::int32_t bytes) override;
  bool HasData() override;
  bool IsSeekable() override;
  std::int32_t Seek(std::int32_t sample) override;
  bool IsDirect() override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;
};

// Decoder type 0: parameters are a TrackParams record, or null.
PellUnique<DecoderInterface> DecoderRawFactory(const void* parameters);

}  // namespace pell
