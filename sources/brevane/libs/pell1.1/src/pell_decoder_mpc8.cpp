#include "pell_decoder_mpc8.h"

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
  auto* stream = static_cast<StreamCursorInterface*>(reader->data);
  return stream ? stream->Read(buffer, size) : 0;
}

mpc_bool_t DecoderMPC8Cursor::SeekCallback(mpc_reader* reader, mpc_int32_t offset) {
  auto* stream = static_cast<StreamCursorInterface*>(reader->data);
  return stream && stream->Seek(offset, 0) == 0;
}

mpc_int32_t DecoderMPC8Cursor::TellCallback(mpc_reader* reader) {
  auto* stream = static_cast<StreamCursorInterface*>(reader->data);
  return stream ? stream->Tell() : 0;
}

mpc_int32_t DecoderMPC8Cursor::GetSizeCallback(mpc_reader* reader) {
  auto* stream = static_cast<StreamCursorInterface*>(reader->data);
  return stream ? stream->GetSize() : 0;
}

mpc_bool_t DecoderMPC8Cursor::CanSeekCallback(mpc_reader* reader) { return reader->data != nullptr; }

namespace {

// The packets of an SV8 stream from its first one (after "MPCK"): the number of audio packets
// ("AP") before the end packet or the end of the data; -1 when the walk cannot read the stream.
// Each packet starts with a two-letter key and its size (key and size field included), 7 bits a
// byte, most significant first.
std::int64_t CountAudioPackets(StreamCursorInterface* stream, std::int64_t first) {
  const std::int64_t size = stream->GetSize();
  std::int64_t packets = 0;
  for (std::int64_t at = first; at + 3 <= size;) {
    std::uint8_t head[11];
    if (stream->Seek(static_cast<std::int32_t>(at), 0) != 0) return -1;
    const std::int32_t got = stream->Read(head, static_cast<std::int32_t>(std::min<std::int64_t>(11, size - at)));
    if (got < 3 || head[0] < 'A' || head[0] > 'Z' || head[1] < 'A' || head[1] > 'Z') break;
    std::uint64_t length = 0;
    std::int32_t i = 2;
    for (; i < got && i < 11; ++i) {
      length = length << 7 | (head[i] & 0x7F);
      if (!(head[i] & 0x80)) break;
    }
    if (i >= got || i >= 11 || length < static_cast<std::uint64_t>(i + 1)) break;
    if (head[0] == 'S' && head[1] == 'E') break;
    if (head[0] == 'A' && head[1] == 'P') ++packets;
    at += static_cast<std::int64_t>(std::min<std::uint64_t>(length, static_cast<std::uint64_t>(size)));
  }
  return packets;
}

}  // namespace

std::int64_t DecoderMPC8Cursor::SamplesTheStreamCanHold() {
  StreamCursorInterface* stream = stream_;
  const std::int64_t size = stream->GetSize();
  if (info_.stream_version < 8) {
    // Every SV7 frame starts with its 20-bit length.
    return (size * 8 / 20 + 1) * MPC_FRAME_LENGTH;
  }
  const std::int32_t position = stream->Tell();
  const std::int64_t packets = CountAudioPackets(stream, static_cast<std::int64_t>(info_.header_position) + 4);
  if (position < 0 || stream->Seek(position, 0) != 0) return 0;
  if (packets < 0 || info_.block_pwr > 30) return 0;
  return (packets << info_.block_pwr) * MPC_FRAME_LENGTH;
}

DecoderMPC8Cursor::DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
  reader_.read = ReadCallback;
  reader_.seek = SeekCallback;
  reader_.tell = TellCallback;
  reader_.get_size = GetSizeCallback;
  reader_.canseek = CanSeekCallback;
  reader_.data = stream;
  samples_ = static_cast<MPC_SAMPLE_FORMAT*>(
      PellAlloc(kSampleBufferBytes, 0, "pell_decoder_mpc8", "DecoderMPC8Cursor", __LINE__));
  if (!samples_ || !stream) return;
  demux_ = mpc_demux_init(&reader_);
  if (!demux_) return;
  mpc_demux_get_info(demux_, &info_);
  // A header may announce more samples than the stream holds; the library then walks the stream
  // again and again when asked to seek beyond its data. The count is held to what the data can
  // give, so every seek the cursor passes on lies within it.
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

std::int32_t DecoderMPC8Cursor::Seek(std::int32_t sample) {
  if (!demux_ || sample < 0) return -1;
  if (sample >= track_.sampleCount) {
    sample = loop_ && track_.sampleCount > 0 ? sample % track_.sampleCount : track_.sampleCount;
  }
  blockFrames_ = 0;
  blockDelivered_ = 0;
  // At the end there is nothing left to decode: the library is not asked to go there.
  if (sample == track_.sampleCount) {
    position_ = sample;
    return 0;
  }
  status_ = mpc_demux_seek_sample(demux_, static_cast<mpc_uint64_t>(sample));
  if (status_ != MPC_STATUS_OK) return -1;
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
