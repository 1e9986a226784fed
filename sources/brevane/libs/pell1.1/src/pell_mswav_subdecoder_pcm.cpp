/*
 * Open counts the playable frames; Decode then fills the caller's buffer through ReadFrames, going
 * from chunk to chunk and back to frame 0 when looping. position_ counts frames over the whole
 * file and consumed_ input bytes of the current chunk, so Seek sets both along with the stream.
 * Open must succeed first, because the frame sizes it fixes are used as divisors.
 */
#include "pell_mswav_subdecoder_pcm.h"

#include <algorithm>
#include <limits>

namespace pell {

PellMSWavSubDecoderPCM::~PellMSWavSubDecoderPCM() { PellFree(scratch_); }

bool PellMSWavSubDecoderPCM::Open() {
  const WavFormat& format = header_->format;
  inputBits_ = format.bitsPerSample;
  if ((inputBits_ != 16 && inputBits_ != 24) || format.channels == 0) return false;
  track_.channels = format.channels;
  track_.sampleRate = static_cast<std::int32_t>(format.sampleRate);
  track_.bitsPerSample = 16;
  // Frames are counted per chunk: bytes after a chunk's last whole frame are never played.
  std::int64_t frames = 0;
  // Stereo 24-bit has 6-byte frames, so a chunk of 100 bytes counts as 16 frames and its last 4
  // bytes are left out.
  for (const WavDataNode* n = header_->dataNodes; n; n = n->next) frames += n->size / InputFrameBytes();
  if (frames > std::numeric_limits<std::int32_t>::max()) return false;
  track_.sampleCount = static_cast<std::int32_t>(frames);
  // The result is not checked: a file without data chunks still opens, with 0 frames, and HasData
  // then answers false.
  MoveToNextDataChunk();
  return true;
}

std::int32_t PellMSWavSubDecoderPCM::Read24Bits(std::uint8_t* out, std::int32_t outputBytes) {
  const std::int32_t inputBytes = outputBytes / 2 * 3;
  if (inputBytes > scratchCapacity_) {
    auto* grown = static_cast<std::uint8_t*>(
        PellAlloc(static_cast<std::size_t>(inputBytes), 0, "pell_mswav_subdecoder_pcm", "Read24Bits", __LINE__));
    // ReadFrames takes the 0 as a short read and sets end_; the old buffer stays in place for the
    // destructor.
    if (!grown) return 0;
    PellFree(scratch_);
    scratch_ = grown;
    scratchCapacity_ = inputBytes;
  }
  const std::int32_t got = stream_->Read(scratch_, inputBytes);
  const std::int32_t samples = std::max(got, 0) / 3;
  for (std::int32_t i = 0; i < samples; ++i) {
    // Samples are little-endian, so the lowest byte is dropped: 56 34 12 becomes 34 12, that is
    // 0x123456 becomes 0x1234.
    out[2 * i] = scratch_[3 * i + 1];
    out[2 * i + 1] = scratch_[3 * i + 2];
  }
  return 2 * samples;
}

std::int32_t PellMSWavSubDecoderPCM::ReadFrames(std::uint8_t* out, std::int32_t frames) {
  const std::int32_t outputFrame = track_.channels * 2;
  const std::int32_t inputFrame = InputFrameBytes();
  // Read24Bits answers in output bytes; / 2 * 3 turns them back into input bytes, so both depths
  // divide by inputFrame.
  const std::int32_t got =
      inputBits_ == 16 ? stream_->Read(out, frames * inputFrame) : Read24Bits(out, frames * outputFrame) / 2 * 3;
  const std::int32_t whole = std::max(got, 0) / inputFrame;
  consumed_ += whole * inputFrame;
  // Part of a frame, or less than asked for: the stream is shorter than the file said.
  if (whole < frames) end_ = true;
  return whole;
}

std::int32_t PellMSWavSubDecoderPCM::Decode(void* buffer, std::int32_t bytes) {
  if (!stream_ || !buffer) return 0;
  const std::int32_t outputFrame = track_.channels * 2;
  const std::int32_t wanted = bytes / outputFrame;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (ChunkUsedUp()) MoveToNextDataChunk();
  std::int32_t done = 0;
  while (done < wanted && !end_) {
    const std::int32_t frames = std::min(wanted - done, (chunkSize_ - consumed_) / InputFrameBytes());
    if (frames > 0) {
      const std::int32_t got = ReadFrames(out + static_cast<std::int64_t>(done) * outputFrame, frames);
      position_ += got;
      done += got;
      if (end_) break;
    }
    if (done < wanted && ChunkUsedUp()) {
      if (MoveToNextDataChunk()) continue;
      if (!loop_) {
        position_ = track_.sampleCount;
        break;
      }
      if (Seek(0) != 0) break;
      continue;
    }
    // When the buffer fills exactly at the last frame, a looping decoder is back at frame 0 before
    // it returns.
    if (position_ >= track_.sampleCount) {
      if (!loop_ || Seek(0) != 0) break;
    }
  }
  return done * outputFrame;
}

std::int32_t PellMSWavSubDecoderPCM::Seek(std::int32_t frame) {
  if (!stream_) return -1;
  frame = SeekTarget(frame);
  if (frame < 0) return -1;
  const std::int32_t inputFrame = InputFrameBytes();
  RestartDataChunks();
  std::int32_t before = 0;
  while (MoveToNextDataChunk()) {
    const std::int32_t frames = chunkSize_ / inputFrame;
    const bool last = node_->next == nullptr;
    // The frame lies in this chunk, or it is the end and this is the last chunk.
    if (frame < before + frames || (last && frame == before + frames)) {
      // With chunks of 100 and 50 frames, frame 120 lies 20 frames into the second, and frame 150
      // is accepted as the end.
      const std::int32_t skip = (frame - before) * inputFrame;
      if (stream_->Seek(skip, 1) != 0) return -1;
      consumed_ = skip;
      position_ = frame;
      return 0;
    }
    before += frames;
  }
  return -1;
}

bool PellMSWavSubDecoderPCM::HasData() {
  if (!stream_ || end_) return false;
  if (loop_ && position_ >= track_.sampleCount) Seek(0);
  return position_ < track_.sampleCount;
}

}  // namespace pell
