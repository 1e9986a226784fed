#pragma once
// Plays Vorbis streams through libvorbisfile, the reference decoder, which is built for untrusted
// input. Each cursor opens the library over its engine stream through four callbacks (read, seek,
// close, tell), so the bytes never leave the engine's streams.
#include <cstddef>
#include <cstdint>

#include "pell_decoder.h"

struct OggVorbis_File;

namespace pell {

// The library's input over an engine stream cursor, handed over as its data source (not owned).
// Read gives the whole elements read (0 for an element size of 0 or without a stream). Seek takes
// the C origins (the end one adds the offset to the size) and answers 0, or -1 when the cursor
// refuses the position or there is no stream. Close leaves the cursor to its owner. Tell is the
// cursor's position, -1 without a stream.
std::size_t VorbisStreamRead(void* buffer, std::size_t size, std::size_t count, void* stream);
int VorbisStreamSeek(void* stream, std::int64_t offset, int origin);
int VorbisStreamClose(void* stream);
long VorbisStreamTell(void* stream);

class DecoderStbVorbis final : public DecoderInterface {
 public:
  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeStbVorbis; }
  const TrackParams* GetParameters() override { return nullptr; }
};

class DecoderStbVorbisCursor final : public DecoderCursorInterface {
  DECLARE_TYPE_IDENTITY(DecoderStbVorbisCursor, "DecoderStbVorbisCursor", DecoderCursorInterface)

 public:
  // Opens the Vorbis state over the stream from its first byte; a stream that is not Vorbis, or a
  // chained one whose links differ in channels or rate, leaves no state and an all-zero track.
  DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream);
  ~DecoderStbVorbisCursor() override;

  // 16-bit interleaved frames, never past the sample count; a looping cursor starts again at the
  // end. The buffer needs no alignment.
  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  bool HasData() override;
  bool IsSeekable() override;
  // Only sample 0 (a restart); any other sample, or a cursor whose library failed, gives -1.
  std::int32_t Seek(std::int32_t sample) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;

  std::int32_t GetDelivered() const { return delivered_; }

 private:
  // Back to the first sample; false (and the cursor ended) when the library cannot go there or
  // has failed before.
  bool Restart();
  // Reads up to `frames` frames into `out`; fewer at the end of the data or on a damaged stream.
  std::int32_t ReadFrames(std::uint8_t* out, std::int32_t frames);

  OggVorbis_File* vorbis_ = nullptr;  // in engine memory; null when the stream is not Vorbis
  std::int32_t delivered_ = 0;
  // The library reported an error other than a gap in the data. Its state is then not to be used
  // again: a decoder whose setup failed keeps half-made codebooks, and a second attempt decodes
  // with them (a division by zero on damaged streams). The cursor stays ended.
  bool failed_ = false;
};

// Decoder type 2 ("ogg"); takes no parameters.
PellUnique<DecoderInterface> DecoderStbVorbisFactory(const void* parameters);

}  // namespace pell
