/*
 * Passes stream bytes through unchanged, so a decoder is little more than a sample format that its
 * cursors copy into their tracks. Decode fills the caller's buffer; DecodeInto points the caller
 * at stream memory or falls back on Decode. HasData honours the end flag DecodeInto sets, and like
 * both reads it rewinds a looping stream that has run out.
 */
#include "pell_decoder_raw.h"

namespace pell {

DecoderRaw::DecoderRaw(const TrackParams* params) {
  if (params) params_ = *params;
}

DecoderCursorInterface* DecoderRaw::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderRawCursor>(PELL_SITE("pell_decoder_raw", "CreateNewCursor"), this, stream);
}

DecoderRawCursor::DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  track_ = *decoder->GetParameters();
}

std::int32_t DecoderRawCursor::Decode(void* buffer, std::int32_t bytes) {
  if (!stream_ || !buffer) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t total = 0;
  while (total < bytes) {
    const std::int32_t n = stream_->Read(out + total, bytes - total);
    // Also ends a looping read that yields nothing, which would otherwise spin here.
    if (n <= 0) break;
    total += n;
    // Rewinding inside the loop lets one call fill the buffer across the loop point; a refused
    // rewind returns what was read so far.
    if (loop_ && stream_->IsEnd() && stream_->Seek(0, 0) != 0) break;
  }
  return total;
}

std::int32_t DecoderRawCursor::DecodeInto(void** buffer, std::int32_t bytes) {
  if (!stream_ || !buffer) return 0;
  std::int32_t n;
  if (stream_->IsDirect()) {
    n = stream_->ReadDirect(buffer, bytes);
    // A direct read is not topped up from the start: this rewind only prepares the next call.
    if (loop_ && stream_->IsEnd()) stream_->Seek(0, 0);
  } else {
    n = Decode(*buffer, bytes);
  }
  if (n == 0) end_ = true;
  return n;
}

bool DecoderRawCursor::HasData() {
  if (end_ || !stream_) return false;
  if (loop_ && stream_->IsEnd()) stream_->Seek(0, 0);
  return !stream_->IsEnd();
}

bool DecoderRawCursor::IsSeekable() { return stream_ && track_.sampleCount != 0 && stream_->CanSeek(); }

std::int32_t DecoderRawCursor::Seek(std::int32_t sample) {
  if (!stream_ || sample > track_.sampleCount) return -1;
  // Widened before multiplying: 600000000 stereo 16-bit samples make 2400000000 bytes, past 32
  // bits.
  const std::int64_t offset = static_cast<std::int64_t>(sample) * track_.channels * (track_.bitsPerSample / 8);
  // A position the stream cannot express is refused like one beyond the sound.
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  return stream_->Seek(static_cast<std::int32_t>(offset), 0);
}

bool DecoderRawCursor::IsDirect() { return stream_ && stream_->IsDirect(); }

std::int32_t DecoderRawCursor::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "RAW");
  DescribeTrack(writer, flags, "none");
  writer->EndObject();
  return 0;
}

PellUnique<DecoderInterface> DecoderRawFactory(const void* parameters) {
  return PellMakeUnique<DecoderRaw>(PELL_SITE("pell_decoder_raw", "DecoderRawFactory"),
                                    static_cast<const TrackParams*>(parameters));
}

}  // namespace pell
