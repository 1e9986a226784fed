/*
 * Walks a WAVE file's chunks into a header that the decoder's cursors share, then hands decoding
 * to a sub-decoder chosen by the format tag. The first cursor whose parse succeeds marks the
 * decoder as parsed, and later cursors reuse the header through a pointer, so the decoder must
 * outlive them. A cursor keeps its sub-decoder only if that opens and reports usable 16-bit
 * output; otherwise its track parameters stay zero and its calls return their empty or failure
 * values.
 */
#include "pell_decoder_mswav.h"

#include <cstring>

#include "pell_mswav_subdecoder_imaadpcm.h"
#include "pell_mswav_subdecoder_msadpcm.h"
#include "pell_mswav_subdecoder_pcm.h"

namespace pell {
namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
// overflow a signed int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool ReadExactly(StreamCursorInterface* stream, void* out, std::int32_t n) { return stream->Read(out, n) == n; }

}  // namespace

bool DecoderMSWav::ParseFile(StreamCursorInterface* stream) {
  if (!stream) return false;
  // A parse that failed before may have left chunks behind: every parse starts from nothing.
  header_.Clear();
  const std::int32_t remembered = stream->Tell();
  if (stream->Seek(0, 0) != 0) return false;
  const std::int64_t fileSize = stream->GetSize();
  // Covers just the 12-byte RIFF header until that header has been read and supplies the real
  // limit.
  std::int64_t limit = 12;
  bool riffSeen = false;
  for (;;) {
    if (stream->IsEnd()) break;
    std::int64_t position = stream->Tell();
    if (position < 0) return false;
    // Chunks start at even offsets, and the pad byte after an odd body is not part of its size: a
    // 5-byte body at 44 ends at 49, and the next chunk starts at 50.
    if (position & 1) {
      if (stream->Seek(1, 1) != 0) return false;
      ++position;
    }
    if (position >= limit) break;
    std::uint8_t chunk[8];
    // A tail too short for a chunk header ends the walk without failing it.
    if (stream->Read(chunk, 8) < 8) break;
    const std::uint32_t size = U32(chunk + 4);
    if (std::memcmp(chunk, "RIFF", 4) == 0) {
      std::memcpy(header_.riffId, chunk, 4);
      header_.riffSize = size;
      if (!ReadExactly(stream, header_.formType, 4)) return false;
      // The RIFF body holds the other chunks: the walk goes on inside it.
      limit = static_cast<std::int64_t>(size) + 8;
      if (fileSize < limit) return false;
      riffSeen = true;
      continue;
    }
    const std::int64_t body = position + 8;
    const std::int64_t end = body + size;
    // Both sums are 64-bit, so a size near 4 GiB cannot wrap round and pass.
    if (end > limit || end > fileSize) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::memcpy(header_.fmtId, chunk, 4);
      header_.fmtSize = size;
      std::uint8_t format[16];
      // Only the 16 bytes common to all codings are read here; fmtOffset records where the body
      // begins, for whatever follows them.
      if (size < 16 || !ReadExactly(stream, format, 16)) return false;
      header_.format.formatTag = U16(format);
      header_.format.channels = U16(format + 2);
      header_.format.sampleRate = U32(format + 4);
      header_.format.byteRate = U32(format + 8);
      header_.format.blockAlign = U16(format + 12);
      header_.format.bitsPerSample = U16(format + 14);
      header_.fmtOffset = static_cast<std::int32_t>(body);
    } else if (std::memcmp(chunk, "fact", 4) == 0) {
      std::memcpy(header_.factId, chunk, 4);
      header_.factSize = size;
      std::uint8_t count[4];
      if (size < 4 || !ReadExactly(stream, count, 4)) return false;
      header_.factSampleCount = U32(count);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      std::memcpy(header_.dataId, chunk, 4);
      header_.dataSize = size;
      // The node gets the position of the chunk's header, not of its body, which starts 8 bytes
      // later.
      if (!header_.AddNode(static_cast<std::int32_t>(position), static_cast<std::int32_t>(size))) return false;
    }
    // The branches above read a part of the body or nothing of it, so the next chunk is found by
    // absolute position.
    if (stream->Seek(static_cast<std::int32_t>(end), 0) != 0) return false;
    // Without a RIFF header there is nothing to walk beyond the first chunk.
    if (!riffSeen) break;
  }
  if (!header_.dataNodes) return false;
  stream->Seek(remembered, 0);
  return true;
}

DecoderCursorInterface* DecoderMSWav::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderMSWavCursor>(PELL_SITE("pell_decoder_mswav", "CreateNewCursor"), this, stream);
}

DecoderMSWavCursor::DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream), header_(&decoder->GetHeader()) {
  if (decoder->NeedsParse()) {
    // A failed parse leaves the decoder unmarked, so the next cursor tries again with its own
    // stream.
    if (!decoder->ParseFile(stream)) return;
    decoder->MarkParsed();
  }
  // ParseFile stores the form type without comparing it, and also accepts a lone chunk with no
  // RIFF header before it.
  if (!header_->IsRiffWave()) return;
  const PellSite site = PELL_SITE("pell_decoder_mswav", "DecoderMSWavCursor");
  switch (header_->format.formatTag) {
    case kWavFormatPCM:
      sub_ = PellNew<PellMSWavSubDecoderPCM>(site, stream, header_);
      break;
    case kWavFormatIMAADPCM:
      sub_ = PellNew<PellMSWavSubDecoderIMAADPCM>(site, stream, header_);
      break;
    case kWavFormatMSADPCM:
      sub_ = PellNew<PellMSWavSubDecoderMSADPCM>(site, stream, header_);
      break;
    default:
      return;
  }
  const TrackParams* params = sub_ && sub_->Open() ? &sub_->GetTrackParams() : nullptr;
  // Callers take the output as interleaved 16-bit PCM, so a sub-decoder reporting anything else is
  // dropped.
  if (params && params->bitsPerSample == 16 && params->sampleCount != 0 &&
      (params->channels == 1 || params->channels == 2) && params->sampleRate > 0) {
    track_ = *params;
    return;
  }
  // Refused: the cursor stays without a sub-decoder and its TrackParams stay zero.
  PellDelete(sub_);
  sub_ = nullptr;
}

DecoderMSWavCursor::~DecoderMSWavCursor() { PellDelete(sub_); }

std::int32_t DecoderMSWavCursor::Decode(void* buffer, std::int32_t bytes) {
  if (!sub_) return 0;
  const std::int32_t n = sub_->Decode(buffer, bytes);
  // Copied after each decode and seek, because the sub-decoder is what knows whether the end was
  // reached.
  end_ = sub_->IsEnded();
  return n;
}

bool DecoderMSWavCursor::HasData() { return sub_ && sub_->HasData(); }

// A refused file has a sample count of 0, so this needs no test of the sub-decoder.
bool DecoderMSWavCursor::IsSeekable() { return stream_ && track_.sampleCount != 0 && stream_->CanSeek(); }

std::int32_t DecoderMSWavCursor::Seek(std::int32_t sample) {
  if (!sub_) return -1;
  const std::int32_t result = sub_->Seek(sample);
  end_ = sub_->IsEnded();
  return result;
}

void DecoderMSWavCursor::SetLoop(bool loop) {
  DecoderCursorInterface::SetLoop(loop);
  if (sub_) sub_->SetLoop(loop);
}

std::int32_t DecoderMSWavCursor::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "WAV");
  const char* compression = "Unsupported";
  // Works for a refused file too: the header belongs to the decoder and is there without a
  // sub-decoder.
  switch (header_->format.formatTag) {
    case kWavFormatPCM:
      compression = "PCM";
      break;
    case kWavFormatMSADPCM:
      compression = "MSADPCM";
      break;
    case kWavFormatIMAADPCM:
      compression = "IMAADPCM";
      break;
  }
  DescribeTrack(writer, flags, compression);
  writer->EndObject();
  return 0;
}

PellUnique<DecoderInterface> DecoderMSWavFactory(const void*) {
  return PellMakeUnique<DecoderMSWav>(PELL_SITE("pell_decoder_mswav", "DecoderMSWavFactory"));
}

}  // namespace pell
