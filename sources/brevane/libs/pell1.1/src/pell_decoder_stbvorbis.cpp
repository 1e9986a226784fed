#include "pell_decoder_stbvorbis.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace pell {

static_assert(std::is_same_v<ogg_int64_t, std::int64_t>, "the seek callback's offset is the library's 64-bit type");

std::size_t VorbisStreamRead(void* buffer, std::size_t size, std::size_t count, void* stream) {
  auto* cursor = static_cast<StreamCursorInterface*>(stream);
  if (!cursor || !buffer || size == 0) return 0;
  const std::size_t elements = std::min<std::size_t>(count, INT32_MAX / size);
  const auto wanted = static_cast<std::int32_t>(elements * size);
  if (wanted == 0) return 0;
  const std::int32_t got = cursor->Read(buffer, wanted);
  return got > 0 ? static_cast<std::size_t>(got) / size : 0;
}

// The cursor's end origin counts backwards from the end; the C one adds the offset to the size.
int VorbisStreamSeek(void* stream, std::int64_t offset, int origin) {
  auto* cursor = static_cast<StreamCursorInterface*>(stream);
  if (!cursor || offset <= INT32_MIN || offset > INT32_MAX) return -1;
  const auto o = static_cast<std::int32_t>(offset);
  std::int32_t result = -1;
  switch (origin) {
    case SEEK_SET:
      result = cursor->Seek(o, 0);
      break;
    case SEEK_CUR:
      result = cursor->Seek(o, 1);
      break;
    case SEEK_END:
      result = cursor->Seek(-o, 2);
      break;
    default:
      break;
  }
  // A refused seek must reach the library: it would otherwise read the wrong bytes as the page it
  // looked for.
  return result == 0 ? 0 : -1;
}

int VorbisStreamClose(void*) { return 0; }

long VorbisStreamTell(void* stream) {
  auto* cursor = static_cast<StreamCursorInterface*>(stream);
  return cursor ? cursor->Tell() : -1;
}

namespace {

constexpr ov_callbacks kStreamCallbacks{VorbisStreamRead, VorbisStreamSeek, VorbisStreamClose, VorbisStreamTell};

// Every link of a chained stream plays with the first link's channels and rate.
bool LinksAgree(OggVorbis_File* file) {
  const vorbis_info* first = ov_info(file, 0);
  if (!first) return false;
  const long links = ov_streams(file);
  for (long i = 1; i < links; ++i) {
    const vorbis_info* link = ov_info(file, static_cast<int>(i));
    if (!link || link->channels != first->channels || link->rate != first->rate) return false;
  }
  return true;
}

}  // namespace

DecoderCursorInterface* DecoderStbVorbis::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderStbVorbisCursor>(PELL_SITE("pell_decoder_stbvorbis", "CreateNewCursor"), this, stream);
}

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  if (!stream || stream->Seek(0, 0) != 0) return;
  auto* file = static_cast<OggVorbis_File*>(
      PellAlloc(sizeof(OggVorbis_File), 0, "pell_decoder_stbvorbis", "DecoderStbVorbisCursor", __LINE__));
  if (!file) return;
  std::memset(static_cast<void*>(file), 0, sizeof(OggVorbis_File));
  // A failed open has already cleared what the library made.
  if (ov_open_callbacks(stream, file, nullptr, 0, kStreamCallbacks) != 0) {
    PellFree(file);
    return;
  }
  const vorbis_info* info = ov_info(file, 0);
  const ogg_int64_t length = ov_pcm_total(file, -1);
  // The engine counts positions in 32 bits; a stream it cannot count is refused.
  // Seeking to the first sample makes the library ready to decode the first link now, so a setup
  // header that reads but cannot decode (codebooks that are no prefix code) is refused here.
  if (!LinksAgree(file) || info->channels < 1 || info->rate < 1 || info->rate > INT32_MAX || length < 0 ||
      length > INT32_MAX || ov_pcm_seek(file, 0) != 0) {
    ov_clear(file);
    PellFree(file);
    return;
  }
  vorbis_ = file;
  track_.channels = info->channels;
  track_.sampleRate = static_cast<std::int32_t>(info->rate);
  track_.bitsPerSample = 16;
  track_.sampleCount = static_cast<std::int32_t>(length);
}

DecoderStbVorbisCursor::~DecoderStbVorbisCursor() {
  if (!vorbis_) return;
  ov_clear(vorbis_);
  PellFree(vorbis_);
}

bool DecoderStbVorbisCursor::Restart() {
  delivered_ = 0;
  if (!failed_ && ov_pcm_seek(vorbis_, 0) != 0) failed_ = true;
  end_ = failed_;
  return !failed_;
}

std::int32_t DecoderStbVorbisCursor::ReadFrames(std::uint8_t* out, std::int32_t frames) {
  const std::int32_t frameBytes = 2 * track_.channels;
  const std::int64_t wanted = static_cast<std::int64_t>(frames) * frameBytes;
  constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
  // The library stores whole 16-bit samples: a buffer at an odd address is filled through an
  // aligned block and copied.
  const bool aligned = reinterpret_cast<std::uintptr_t>(out) % alignof(std::int16_t) == 0;
  alignas(std::int16_t) char scratch[4096];
  const std::int64_t scratchBytes = sizeof(scratch) / frameBytes * frameBytes;
  std::int64_t done = 0;
  while (done < wanted) {
    const std::int64_t ask = std::min<std::int64_t>(wanted - done, aligned ? INT_MAX : scratchBytes);
    char* target = aligned ? reinterpret_cast<char*>(out + done) : scratch;
    int link = 0;
    const long n = ov_read(vorbis_, target, static_cast<int>(ask), kBigEndian, 2, 1, &link);
    // A gap in the data: the next call goes on after it.
    if (n == OV_HOLE) continue;
    if (n < 0) failed_ = true;
    if (n <= 0 || n % frameBytes != 0) break;
    if (!aligned) std::memcpy(out + done, scratch, static_cast<std::size_t>(n));
    done += n;
  }
  return static_cast<std::int32_t>(done / frameBytes);
}

std::int32_t DecoderStbVorbisCursor::Decode(void* buffer, std::int32_t bytes) {
  if (!vorbis_ || failed_ || !buffer || bytes <= 0) return 0;
  const std::int32_t frames = std::min(bytes / (2 * track_.channels), track_.sampleCount - delivered_);
  const std::int32_t got = frames > 0 ? ReadFrames(static_cast<std::uint8_t*>(buffer), frames) : 0;
  delivered_ += got;
  if ((got == 0 || delivered_ >= track_.sampleCount) && loop_) {
    Restart();
  } else if (got == 0) {
    end_ = true;
  }
  return got * 2 * track_.channels;
}

bool DecoderStbVorbisCursor::HasData() {
  if (!stream_ || !vorbis_ || failed_ || end_) return false;
  if (delivered_ >= track_.sampleCount && loop_ && !Restart()) return false;
  return delivered_ < track_.sampleCount;
}

bool DecoderStbVorbisCursor::IsSeekable() { return stream_ && track_.sampleCount != 0 && stream_->CanSeek(); }

std::int32_t DecoderStbVorbisCursor::Seek(std::int32_t sample) {
  if (sample != 0 || !vorbis_) return -1;
  return Restart() ? 0 : -1;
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
