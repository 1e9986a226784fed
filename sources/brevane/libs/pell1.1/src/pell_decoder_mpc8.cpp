#include "pell_decoder_mpc8.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pell {

static_assert(sizeof(MPC_SAMPLE_FORMAT) == 4 && std::is_floating_point_v<MPC_SAMPLE_FORMAT>,
              "the decoder uses libmpcdec's float samples");

std::int16_t MPC8SampleToPcm16(float v) {
  if (std::isnan(v)) return 0;
  const double scaled = std::floor(static_cast<double>(v) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

void MPC8SamplesToPcm16(const float* in, std::int32_t count, std::uint8_t* out) {
  std::int32_t i = 0;
#if defined(__SSE2__)
  // The same values eight at a time, in float: scaling by 32768 is exact in float as in double (a
  // product too large for float is an infinity, which the clamp takes to the same end), and since
  // the bounds are whole numbers, the floor of the clamped value is the clamped floor. The floor is
  // the truncation, one less where that went up (negative fractions).
  const __m128 scale = _mm_set1_ps(32768.0f);
  const __m128 lowest = _mm_set1_ps(-32768.0f);
  const __m128 highest = _mm_set1_ps(32767.0f);
  const auto convert = [&](__m128 v) {
    const __m128 scaled = _mm_and_ps(_mm_mul_ps(v, scale), _mm_cmpord_ps(v, v));  // NaN gives 0
    const __m128 held = _mm_max_ps(_mm_min_ps(scaled, highest), lowest);
    const __m128i truncated = _mm_cvttps_epi32(held);
    return _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(truncated), held)));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i packed = _mm_packs_epi32(convert(_mm_loadu_ps(in + i)), convert(_mm_loadu_ps(in + i + 4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * static_cast<std::int64_t>(i)), packed);
  }
#endif
  for (; i < count; ++i) {
    const std::int16_t sample = MPC8SampleToPcm16(in[i]);
    std::memcpy(out + 2 * static_cast<std::int64_t>(i), &sample, sizeof(sample));
  }
}

DecoderMPC8::DecoderMPC8(const void* parameters) {
  if (parameters) std::memcpy(&sampleRateOverride_, parameters, sizeof(sampleRateOverride_));
}

DecoderCursorInterface* DecoderMPC8::CreateNewCursor(StreamCursorInterface* stream) {
  return PellNew<DecoderMPC8Cursor>(PELL_SITE("pell_decoder_mpc8", "CreateNewCursor"), this, stream);
}

mpc_int32_t DecoderMPC8Cursor::ReadCallback(mpc_reader* reader, void* buffer, mpc_int32_t size) {
  const auto* cursor = static_cast<const DecoderMPC8Cursor*>(reader->data);
  StreamCursorInterface* stream = cursor->stream_;
  if (!stream) return 0;
  const std::int32_t at = cursor->hiddenKeyCount_ > 0 ? stream->Tell() : 0;
  const std::int32_t got = stream->Read(buffer, size);
  if (got > 0 && at >= 0) cursor->HideSeekTableKeys(static_cast<std::uint8_t*>(buffer), at, got);
  return got;
}

mpc_bool_t DecoderMPC8Cursor::SeekCallback(mpc_reader* reader, mpc_int32_t offset) {
  StreamCursorInterface* stream = static_cast<const DecoderMPC8Cursor*>(reader->data)->stream_;
  return stream && stream->Seek(offset, 0) == 0;
}

mpc_int32_t DecoderMPC8Cursor::TellCallback(mpc_reader* reader) {
  StreamCursorInterface* stream = static_cast<const DecoderMPC8Cursor*>(reader->data)->stream_;
  return stream ? stream->Tell() : 0;
}

mpc_int32_t DecoderMPC8Cursor::GetSizeCallback(mpc_reader* reader) {
  StreamCursorInterface* stream = static_cast<const DecoderMPC8Cursor*>(reader->data)->stream_;
  return stream ? stream->GetSize() : 0;
}

mpc_bool_t DecoderMPC8Cursor::CanSeekCallback(mpc_reader* reader) {
  return static_cast<const DecoderMPC8Cursor*>(reader->data)->stream_ != nullptr;
}

void DecoderMPC8Cursor::HideSeekTableKeys(std::uint8_t* bytes, std::int64_t at, std::int32_t count) const {
  // An unknown key of capitals, which the library skips as it skips any packet it does not know.
  static constexpr std::uint8_t kSkippedKey[2] = {'X', 'X'};
  for (std::int32_t k = 0; k < hiddenKeyCount_; ++k) {
    for (std::int64_t i = 0; i < 2; ++i) {
      const std::int64_t offset = hiddenKeys_[k] + i - at;
      if (offset >= 0 && offset < count) bytes[offset] = kSkippedKey[i];
    }
  }
}

namespace {

// Reads exactly `n` bytes at `at`; false when the stream has fewer there.
bool ReadAt(StreamCursorInterface* stream, std::int64_t at, std::uint8_t* out, std::int32_t n) {
  if (at < 0 || at > std::numeric_limits<std::int32_t>::max()) return false;
  return stream->Seek(static_cast<std::int32_t>(at), 0) == 0 && stream->Read(out, n) == n;
}

// Where the stream proper starts: after the ID3v2 tags that may come first (each a 10-byte header
// with a size of four 7-bit bytes, and a 10-byte footer when its flags say so); -1 when a tag's
// size is not 7-bit.
std::int64_t SkipId3v2Tags(StreamCursorInterface* stream, std::int64_t size) {
  std::int64_t at = 0;
  std::uint8_t head[10];
  while (at + 10 <= size && ReadAt(stream, at, head, 10) && std::memcmp(head, "ID3", 3) == 0) {
    std::int64_t body = 0;
    for (int i = 6; i < 10; ++i) {
      if (head[i] & 0x80) return -1;
      body = body << 7 | head[i];
    }
    at += 10 + body + ((head[5] & 0x10) ? 10 : 0);
  }
  return at;
}

}  // namespace

void DecoderMPC8Cursor::WalkPackets() {
  StreamCursorInterface* stream = stream_;
  const std::int32_t position = stream->Tell();
  const std::int64_t size = stream->GetSize();
  const std::int64_t start = SkipId3v2Tags(stream, size);
  std::uint8_t magic[4];
  if (start >= 0 && ReadAt(stream, start, magic, 4) && std::memcmp(magic, "MPCK", 4) == 0) {
    magicAt_ = start;
    // Each packet starts with a two-letter key and its size (key and size field included), 7 bits
    // a byte, most significant first. The walk ends at the end packet ("SE"), at a packet that
    // cannot be read, or at the end of the data.
    bool audioSeen = false;
    for (std::int64_t at = start + 4; at + 3 <= size;) {
      std::uint8_t head[11];
      const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(11, size - at));
      if (!ReadAt(stream, at, head, want)) break;
      if (head[0] < 'A' || head[0] > 'Z' || head[1] < 'A' || head[1] > 'Z') break;
      std::uint64_t length = 0;
      std::int32_t i = 2;
      for (; i < want; ++i) {
        length = length << 7 | (head[i] & 0x7F);
        if (!(head[i] & 0x80)) break;
      }
      if (i >= want || length < static_cast<std::uint64_t>(i + 1)) break;
      if (head[0] == 'S' && head[1] == 'E') break;
      if (head[0] == 'A' && head[1] == 'P') {
        ++audioPackets_;
        audioSeen = true;
      } else if (head[0] == 'S' && head[1] == 'O' && !audioSeen) {
        // The library reads the seek table that a seek-offset packet of the header points to (its
        // first value, counted from the packet's start). One that points past the end of the data
        // marks a stream cut short, which the library refuses; so does the cursor.
        std::uint64_t offset = 0;
        std::int32_t j = i + 1;
        for (; j < want; ++j) {
          offset = offset << 7 | (head[j] & 0x7F);
          if (!(head[j] & 0x80)) break;
        }
        if (j >= want || offset > static_cast<std::uint64_t>(size - at) || hiddenKeyCount_ == kMaxHiddenKeys) {
          magicAt_ = -1;
          break;
        }
        hiddenKeys_[hiddenKeyCount_++] = at;
      }
      at += static_cast<std::int64_t>(std::min<std::uint64_t>(length, static_cast<std::uint64_t>(size)));
    }
  }
  if (position < 0 || stream->Seek(position, 0) != 0) magicAt_ = -1;
}

std::int64_t DecoderMPC8Cursor::SamplesTheStreamCanHold() const {
  if (info_.stream_version < 8) {
    // Every SV7 frame starts with its 20-bit length.
    return (static_cast<std::int64_t>(stream_->GetSize()) * 8 / 20 + 1) * MPC_FRAME_LENGTH;
  }
  // The packets the library reads must be the ones the walk counted.
  // (An SV8 header gives the block size in 3 bits, doubled.)
  if (magicAt_ < 0 || magicAt_ != info_.header_position || info_.block_pwr > 14) return 0;
  const std::int64_t span = (audioPackets_ << info_.block_pwr) * MPC_FRAME_LENGTH;
  // The library counts its frames from the start of the data and drops the beginning silence: a
  // frame below what this returns lies in an audio packet that the walk found.
  return info_.beg_silence >= static_cast<std::uint64_t>(span) ? 0
                                                               : span - static_cast<std::int64_t>(info_.beg_silence);
}

DecoderMPC8Cursor::DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  reader_.read = ReadCallback;
  reader_.seek = SeekCallback;
  reader_.tell = TellCallback;
  reader_.get_size = GetSizeCallback;
  reader_.canseek = CanSeekCallback;
  reader_.data = this;
  samples_ = static_cast<MPC_SAMPLE_FORMAT*>(
      PellAlloc(kSampleBufferBytes, 0, "pell_decoder_mpc8", "DecoderMPC8Cursor", __LINE__));
  if (!samples_ || !stream) return;
  WalkPackets();
  demux_ = mpc_demux_init(&reader_);
  if (!demux_) return;
  mpc_demux_get_info(demux_, &info_);
  // A header may announce more samples than the stream holds; the count is held to what the data
  // can give, so every frame the cursor asks the library to seek to lies in a packet of the data.
  const mpc_int64_t length =
      std::min<mpc_int64_t>(mpc_streaminfo_get_length_samples(&info_), SamplesTheStreamCanHold());
  const std::int32_t rate = decoder->GetSampleRateOverride() > 0 ? decoder->GetSampleRateOverride()
                                                                 : static_cast<std::int32_t>(info_.sample_freq);
  // The library plays one or two channels; a length that the engine's 32-bit positions cannot
  // count is refused with the stream.
  if (info_.channels < 1 || info_.channels > 2 || rate <= 0 || length <= 0 ||
      length > std::numeric_limits<std::int32_t>::max()) {
    return;
  }
  track_.channels = static_cast<std::int32_t>(info_.channels);
  track_.sampleRate = rate;
  track_.bitsPerSample = 16;
  track_.sampleCount = static_cast<std::int32_t>(length);
}

DecoderMPC8Cursor::~DecoderMPC8Cursor() {
  if (demux_) mpc_demux_exit(demux_);
  PellFree(samples_);
}

void DecoderMPC8Cursor::Convert(std::uint8_t* out, std::int32_t first, std::int32_t frames) const {
  const std::int32_t channels = track_.channels;
  MPC8SamplesToPcm16(samples_ + static_cast<std::int64_t>(first) * channels, frames * channels, out);
}

bool DecoderMPC8Cursor::ReachedEnd() {
  if (position_ != track_.sampleCount) return false;
  if (!loop_) return true;
  if (!demux_) return false;
  status_ = mpc_demux_seek_sample(demux_, 0);
  if (status_ != MPC_STATUS_OK) return true;
  position_ = 0;
  blockFrames_ = 0;
  blockDelivered_ = 0;
  return false;
}

std::int32_t DecoderMPC8Cursor::Decode(void* buffer, std::int32_t bytes) {
  if (!demux_ || track_.channels == 0 || !buffer) return 0;
  const std::int32_t channels = track_.channels;
  const std::int32_t wanted = bytes / (channels * 2);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = std::min(wanted, blockFrames_ - blockDelivered_);
  if (done > 0) {
    Convert(out, blockDelivered_, done);
    blockDelivered_ += done;
    position_ += done;
  } else {
    done = 0;
  }
  while (done < wanted && !ReachedEnd()) {
    mpc_frame_info frame{};
    frame.buffer = samples_;
    status_ = mpc_demux_decode(demux_, &frame);
    blockFrames_ = static_cast<std::int32_t>(std::min<mpc_uint32_t>(frame.samples, MPC_FRAME_LENGTH));
    blockDelivered_ = 0;
    if (frame.bits == -1) {
      blockFrames_ = 0;
      position_ = track_.sampleCount;
    }
    if (status_ != MPC_STATUS_OK) {
      blockFrames_ = 0;
      break;
    }
    const std::int32_t n = std::min(wanted - done, blockFrames_);
    Convert(out + static_cast<std::int64_t>(done) * channels * 2, 0, n);
    blockDelivered_ = n;
    position_ += n;
    done += n;
  }
  return done * channels * 2;
}

bool DecoderMPC8Cursor::HasData() {
  if (!stream_ || !demux_ || status_ != MPC_STATUS_OK) return false;
  if (loop_ && position_ >= track_.sampleCount) Seek(0);
  return status_ == MPC_STATUS_OK && position_ < track_.sampleCount;
}

bool DecoderMPC8Cursor::IsSeekable() { return stream_ && track_.sampleCount != 0 && stream_->CanSeek(); }

bool DecoderMPC8Cursor::DecodeBlockAt(std::int32_t frame) {
  status_ = mpc_demux_seek_sample(demux_, static_cast<mpc_uint64_t>(frame));
  if (status_ != MPC_STATUS_OK) return false;
  // The library drops the frames before the target as it decodes them: at most a block of an SV8
  // stream (32 frames of an SV7 one) and the synthesis delay come out empty before the target's.
  const std::int32_t most = (info_.stream_version >= 8 ? 1 << info_.block_pwr : 32) + 3;
  for (std::int32_t i = 0; i < most; ++i) {
    mpc_frame_info block{};
    block.buffer = samples_;
    status_ = mpc_demux_decode(demux_, &block);
    if (status_ != MPC_STATUS_OK) return false;
    if (block.bits == -1) return false;
    if (block.samples > 0) {
      blockFrames_ = static_cast<std::int32_t>(std::min<mpc_uint32_t>(block.samples, MPC_FRAME_LENGTH));
      blockDelivered_ = 0;
      return true;
    }
  }
  return false;
}

std::int32_t DecoderMPC8Cursor::Seek(std::int32_t sample) {
  if (!demux_ || track_.channels == 0 || sample < 0) return -1;
  const std::int32_t count = track_.sampleCount;
  if (sample >= count) sample = loop_ ? sample % count : count;
  blockFrames_ = 0;
  blockDelivered_ = 0;
  // The end is where the data ends only when the frame before it decodes.
  const bool toEnd = sample == count;
  if (!DecodeBlockAt(toEnd ? count - 1 : sample)) {
    KIV_LOG(kiv::kLogWarning,
            "Musepack: no data at frame %d of %d (the stream's data ends before it, or is damaged there); the "
            "track stands at its end",
            sample, count);
    blockFrames_ = 0;
    position_ = count;
    return -1;
  }
  if (toEnd) blockFrames_ = 0;
  position_ = sample;
  return 0;
}

std::int32_t DecoderMPC8Cursor::Describe(JsonDebugWriter* writer, std::uint64_t flags) {
  if (!writer) return -1;
  writer->BeginObject();
  writer->KeyValue("type", "MPC");
  DescribeTrack(writer, flags, demux_ && info_.profile_name ? info_.profile_name : "Unknown");
  writer->EndObject();
  return 0;
}

PellUnique<DecoderInterface> DecoderMPC8Factory(const void* parameters) {
  return PellMakeUnique<DecoderMPC8>(PELL_SITE("pell_decoder_mpc8", "DecoderMPC8Factory"), parameters);
}

}  // namespace pell
