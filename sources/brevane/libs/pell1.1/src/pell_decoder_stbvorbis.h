#pragma once
// Plays Vorbis streams through stb_vorbis. The library reads a C file or memory only, so each
// cursor hands it a FILE* whose reads and seeks go to the cursor's engine stream (glibc's
// fopencookie); the end origin is mapped to the stream cursor's convention.
#include <cstdint>
#include <cstdio>

#include "pell_decoder.h"

struct stb_vorbis;

namespace pell {

// A read-only C file over an engine stream cursor (not owned; it must outlive the file), or null.
// fclose releases only the file.
std::FILE* OpenStreamCursorFile(StreamCursorInterface* stream);

class DecoderStbVorbis final : public DecoderInterface {
 public:
  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeStbVorbis; }
  const TrackParams* GetParameters() override { return nullptr; }
};

class DecoderStbVorbisCursor final : public DecoderCursorInterface {
  DECLARE_TYPE_IDENTITY(DecoderStbVorbisCursor, "DecoderStbVorbisCursor", DecoderCursorInterface)

 public:
  // Opens the Vorbis state over the stream; a stream that is not Vorbis leaves no state and an
  // all-zero track.
  DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream);
  ~DecoderStbVorbisCursor() override;

  // 16-bit interleaved frames; a looping cursor starts again at the end.
  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  bool HasData() override;
  bool IsSeekable() override;
  // Only sample 0 (a restart); any other sample gives -1.
  std::int32_t Seek(std::int32_t sample) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;

  std::int32_t GetDelivered() const { return delivered_; }

 private:
  void Restart();

  // The library's arena grows from the first size to the last, four times each step.
  static constexpr std::int32_t kFirstArenaBytes = 256 * 1024;
  static constexpr std::int32_t kLastArenaBytes = 16 * 1024 * 1024;

  std::FILE* file_ = nullptr;
  void* arena_ = nullptr;
  stb_vorbis* vorbis_ = nullptr;
  std::int32_t delivered_ = 0;
};

// Decoder type 2 ("ogg"); takes no parameters.
PellUnique<DecoderInterface> DecoderStbVorbisFactory(const void* parameters);

}  // namespace pell
