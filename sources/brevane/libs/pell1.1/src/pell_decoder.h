#pragma once
// The decoder contract every decoder of the engine follows (raw, wave, Vorbis, Musepack, native).
// A decoder is made once per data source; each playing emitter gets its own cursor over its own
// stream cursor, which the engine creates and destroys (never the decoder). Decoders output
// interleaved PCM in the machine's byte order and report failure through results: false, -1,
// 0 bytes, or a cursor whose TrackParams are zero.
#include <cstdint>

#include "core/TypeIdentity.h"
#include "pell_json_debug_writer.h"
#include "pell_memory.h"
#include "pell_stream.h"

namespace pell {

struct TrackParams {
  std::int32_t channels = 0;
  std::int32_t sampleRate = 0;
  std::int32_t bitsPerSample = 0;
  std::int32_t sampleCount = 0;  // frames; 0 when not given
};

// The decoder types of the engine's decoder table.
constexpr std::int32_t kDecoderTypeRaw = 0;
constexpr std::int32_t kDecoderTypeMSWav = 1;
constexpr std::int32_t kDecoderTypeStbVorbis = 2;
constexpr std::int32_t kDecoderTypeMPC8 = 3;
constexpr std::int32_t kDecoderTypeNative = 4;

// Bits of Describe's flags; the keys are written in this order, after "type".
constexpr std::uint64_t kDescribeCompression = 1ull << 33;
constexpr std::uint64_t kDescribeChannel = 1ull << 34;
constexpr std::uint64_t kDescribeSampleRate = 1ull << 35;
constexpr std::uint64_t kDescribeSampleCount = 1ull << 36;
constexpr std::uint64_t kDescribeBitPerSample = 1ull << 37;

class DecoderCursorInterface;

class DecoderInterface : public PellAllocated {
 public:
  virtual ~DecoderInterface() = default;
  // A cursor over the stream cursor, or null; a cursor with 0 channels counts as failed.
  virtual DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) = 0;
  // Deletes a cursor made by CreateNewCursor; null is ignored.
  virtual void DestroyCursor(DecoderCursorInterface* cursor);
  // The decoder's index in the engine's decoder table.
  virtual std::int32_t GetDecoderType() = 0;
  // The parameters given at creation, or null.
  virtual const TrackParams* GetParameters() = 0;
};

// The factories of the engine's decoder table take the data source's decoder parameters (for the
// raw decoder a TrackParams record) and give a decoder, or null on bad parameters.
using DecoderFactory = PellUnique<DecoderInterface> (*)(const void* parameters);

class DecoderCursorInterface : public PellAllocated {
  DECLARE_ROOT_TYPE_IDENTITY(DecoderCursorInterface, "DecoderCursorInterface")

 public:
  DecoderCursorInterface(DecoderInterface* decoder, StreamCursorInterface* stream)
      : decoder_(decoder), stream_(stream) {}
  virtual ~DecoderCursorInterface() = default;

  // Decodes up to `bytes` bytes (whole frames) into the buffer; the count written.
  virtual std::int32_t Decode(void* buffer, std::int32_t bytes) = 0;
  // As Decode into *buffer; a direct cursor may instead point *buffer at the stream's memory.
  virtual std::int32_t DecodeInto(void** buffer, std::int32_t bytes) { return buffer ? Decode(*buffer, bytes) : 0; }
  // True while the cursor can still produce output.
  virtual bool HasData() = 0;
  virtual bool IsSeekable() { return false; }
  // Back to the start of the sound.
  virtual void Reset() { Seek(0); }
  // How many already decoded bytes a Rewind can take back.
  virtual std::int32_t GetRewindableBytes() { return 0; }
  virtual void Rewind(std::int32_t) {}
  // To a sample (frame); 0, or -1 on failure.
  virtual std::int32_t Seek(std::int32_t sample) = 0;
  virtual void SetLoop(bool loop) { loop_ = loop; }
  virtual StreamCursorInterface* GetStreamCursor() { return stream_; }
  // True when DecodeInto hands out pointers into the stream's memory (the engine allocates no
  // output buffers then).
  virtual bool IsDirect() { return false; }
  // One object, "type" first, then the keys whose flag bits are set; -1 without a description.
  virtual std::int32_t Describe(JsonDebugWriter*, std::uint64_t) { return -1; }

  const TrackParams& GetTrackParams() const { return track_; }
  DecoderInterface* GetDecoder() const { return decoder_; }
  bool IsEnded() const { return end_; }

 protected:
  // The description keys after "type": "compression" with the given text, then the track's
  // channels, rate, sample count (unsigned) and bits, each when its flag bit is set.
  void DescribeTrack(JsonDebugWriter* writer, std::uint64_t flags, const char* compression) const;

  TrackParams track_;
  DecoderInterface* decoder_;
  StreamCursorInterface* stream_;
  bool loop_ = false;
  bool end_ = false;
};

}  // namespace pell
