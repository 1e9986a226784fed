#include "pell_decoder_stbvorbis.h"

#include <cinttypes>
#include <climits>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

namespace pell {
namespace {

ssize_t CookieRead(void* cookie, char* buffer, std::size_t size) {
  auto* stream = static_cast<StreamCursorInterface*>(cookie);
  if (!stream) return 0;
  const std::int32_t wanted = size > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
  const std::int32_t got = stream->Read(buffer, wanted);
  return got < 0 ? -1 : got;
}

// C origins to the stream cursor's: its end origin counts backwards from the end.
int CookieSeek(void* cookie, off64_t* offset, int whence) {
  auto* stream = static_cast<StreamCursorInterface*>(cookie);
  if (!stream || *offset < INT32_MIN || *offset > INT32_MAX) return -1;
  const auto o = static_cast<std::int32_t>(*offset);
  std::int32_t result = -1;
  switch (whence) {
    case SEEK_SET:
      result = stream->Seek(o, 0);
      break;
    case SEEK_CUR:
      result = stream->Seek(o, 1);
      break;
    case SEEK_END:
      result = o == INT32_MIN ? -1 : stream->Seek(-o, 2);
      break;
    default:
      break;
  }
  if (result != 0) return -1;
  const std::int32_t position = stream->Tell();
  if (position < 0) return -1;
  *offset = position;
  return 0;
}

int CookieClose(void*) { return 0; }

}  // namespace

std::FILE* OpenStreamCursorFile(StreamCursorInterface* stream) {
  if (!stream) return nullptr;
  cookie_io_functions_t functions{};
  functions.read = CookieRead;
  functions.seek = CookieSeek;
  functions.close = CookieClose;
  return fopencookie(stream, "rb", functions);
}

DecoderCursorInterface* DecoderStbVorbis::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderStbVorbisCursor>(PELL_SITE("pell_decoder_stbvorbis", "CreateNewCursor"), this, stream);
}

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  file_ = OpenStreamCursorFile(stream);
  if (!file_) return;
  // The library works in an arena of engine memory: its own heap use leaks on some error paths of
  // damaged streams, and an arena is freed whole. A stream that needs more gets a larger one.
  for (std::int32_t size = kFirstArenaBytes; size <= kLastArenaBytes && !vorbis_; size *= 4) {
    arena_ = PellAllocUncategorized(static_cast<std::size_t>(size), "pell_decoder_stbvorbis", "DecoderStbVorbisCursor",
                                    __LINE__);
    if (!arena_ || std::fseek(file_, 0, SEEK_SET) != 0) break;
    const stb_vorbis_alloc arena{static_cast<char*>(arena_), size};
    int error = 0;
    vorbis_ = stb_vorbis_open_file(file_, 0, &error, &arena);
    if (vorbis_) break;
    PellFree(arena_);
    arena_ = nullptr;
    if (error != VORBIS_outofmem) break;
  }
  if (!vorbis_) return;
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis_);
  const unsigned int length = stb_vorbis_stream_length_in_samples(vorbis_);
  // The engine counts positions in 32 bits; a stream it cannot count is refused.
  if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > INT32_MAX || length > INT32_MAX) {
    stb_vorbis_close(vorbis_);
    vorbis_ = nullptr;
    PellFree(arena_);
    arena_ = nullptr;
    return;
  }
  track_.channels = info.channels;
  track_.sampleRate = static_cast<std::int32_t>(info.sample_rate);
  track_.bitsPerSample = 16;
  track_.sampleCount = static_cast<std::int32_t>(length);
}

DecoderStbVorbisCursor::~DecoderStbVorbisCursor() {
  if (vorbis_) stb_vorbis_close(vorbis_);
  PellFree(arena_);
  if (file_) std::fclose(file_);
}

void DecoderStbVorbisCursor::Restart() {
  stb_vorbis_seek_start(vorbis_);
  delivered_ = 0;
  end_ = false;
}

std::int32_t DecoderStbVorbisCursor::Decode(void* buffer, std::int32_t bytes) {
  if (!vorbis_ || !buffer || bytes <= 0) return 0;
  const std::int32_t channels = track_.channels;
  const std::int32_t shorts = bytes / (2 * channels) * channels;
  if (shorts == 0) return 0;
  const int frames = stb_vorbis_get_samples_short_interleaved(vorbis_, channels, static_cast<short*>(buffer), shorts);
  delivered_ += frames;
  if ((frames == 0 || delivered_ >= track_.sampleCount) && loop_) {
    Restart();
  } else if (frames == 0) {
    end_ = true;
  }
  return frames * channels * 2;
}

bool DecoderStbVorbisCursor::HasData() {
  if (!stream_ || !vorbis_ || end_) return false;
  if (delivered_ >= track_.sampleCount && loop_) Restart();
  return delivered_ < track_.sampleCount;
}

bool DecoderStbVorbisCursor::IsSeekable() { return stream_ && track_.sampleCount != 0 && stream_->CanSeek(); }

std::int32_t DecoderStbVorbisCursor::Seek(std::int32_t sample) {
  if (sample != 0 || !vorbis_) return -1;
  Restart();
  return 0;
}

std::int32_t DecoderStbVorbisCursor::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "VORBIS");
  // Kilobytes of stream per second of sound.
  char compression[32] = "0";
  if (stream_ && track_.sampleRate > 0 && track_.sampleCount > 0) {
    const double seconds = static_cast<double>(track_.sampleCount) / track_.sampleRate;
    std::snprintf(compression, sizeof(compression), "%.2f", stream_->GetSize() / (1024.0 * seconds));
  }
  DescribeTrack(writer, flags, compression);
  writer->EndObject();
  return 0;
}

PellUnique<DecoderInterface> DecoderStbVorbisFactory(const void*) {
  return PellMakeUnique<DecoderStbVorbis>(PELL_SITE("pell_decoder_stbvorbis", "DecoderStbVorbisFactory"));
}

}  // namespace pell
