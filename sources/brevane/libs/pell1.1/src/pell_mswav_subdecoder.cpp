/*
 * Reads block-compressed wave data and hands it out as 16-bit samples. OpenBlocks sets up the
 * track and buffers and must succeed before Decode or Seek is used. DecodeBlock then reads one
 * compressed block into raw_ and unpacks it into decoded_, from which Decode copies frames. Seek
 * re-enters the data at a block boundary, and looping is a Seek to frame 0.
 */
#include "pell_mswav_subdecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pell {

bool PellMSWavSubDecoder::MoveToNextDataChunk() {
  // A null node_ means either not started or past the last chunk; started_ tells the two apart, so
  // a finished list does not begin again.
  node_ = started_ ? (node_ ? node_->next : nullptr) : header_->dataNodes;
  started_ = true;
  consumed_ = 0;
  chunkSize_ = 0;
  if (!node_) return false;
  if (!stream_ || stream_->Seek(node_->offset + 8, 0) != 0) {
    node_ = nullptr;
    return false;
  }
  chunkSize_ = node_->size;
  return true;
}

// With 1000 frames, a request for 2500 becomes 500 when looping and 1000, the end, when not;
// negative frames give -1.
std::int32_t PellMSWavSubDecoder::SeekTarget(std::int32_t frame) const {
  if (frame < 0) return -1;
  if (frame >= track_.sampleCount) {
    if (loop_ && track_.sampleCount > 0) return frame % track_.sampleCount;
    return track_.sampleCount;
  }
  return frame;
}

PellMSWavSubDecoderADPCM::~PellMSWavSubDecoderADPCM() {
  PellFree(decoded_);
  PellFree(raw_);
}

bool PellMSWavSubDecoderADPCM::OpenBlocks(std::int32_t framesPerBlock, const char* siteFile, const char* siteFunction) {
  const WavFormat& format = header_->format;
  if (header_->factSampleCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
  framesPerBlock_ = framesPerBlock;
  track_.channels = format.channels;
  track_.sampleRate = static_cast<std::int32_t>(format.sampleRate);
  track_.bitsPerSample = 16;
  track_.sampleCount = static_cast<std::int32_t>(header_->factSampleCount);
  // Four bytes per compressed byte, room for two 16-bit samples: a 1024-byte block gets 4096
  // bytes. If either allocation fails, the destructor frees the other.
  decoded_ = static_cast<std::int16_t*>(
      PellAlloc(static_cast<std::size_t>(format.blockAlign) * 4, 0, siteFile, siteFunction, __LINE__));
  raw_ = static_cast<std::uint8_t*>(PellAlloc(format.blockAlign, 0, siteFile, siteFunction, __LINE__));
  if (!decoded_ || !raw_) return false;
  MoveToNextDataChunk();
  dataOffset_ = node_ ? node_->offset + 8 : 0;
  return true;
}

std::int32_t PellMSWavSubDecoderADPCM::DecodeBlock(std::int32_t first) {
  blockFrames_ = 0;
  nextFrame_ = 0;
  const std::int32_t want = std::min<std::int32_t>(header_->format.blockAlign, chunkSize_ - bytesRead_);
  if (want <= 0 || !stream_) return 0;
  const std::int32_t got = stream_->Read(raw_, want);
  if (got <= 0) return 0;
  bytesRead_ += got;
  // A block gives no more than the frames per block that seeks count with.
  const std::int32_t frames = std::min(DecodeBlockFrames(raw_, got, decoded_), framesPerBlock_);
  // Cuts padding off the last block: with 1000 frames in the track and a block starting at 900, at
  // most 100 count.
  blockFrames_ = std::clamp(frames, 0, std::max(track_.sampleCount - first, 0));
  return blockFrames_;
}

std::int32_t PellMSWavSubDecoderADPCM::Decode(void* buffer, std::int32_t bytes) {
  if (!stream_ || !buffer) return 0;
  const std::int32_t channels = track_.channels;
  // Only whole frames are delivered: 10 bytes of stereo hold 2 frames, and 8 is returned.
  const std::int32_t wanted = bytes / (channels * 2);
  auto* out = static_cast<std::int16_t*>(buffer);
  std::int32_t done = 0;
  while (done < wanted) {
    if (nextFrame_ >= blockFrames_ && DecodeBlock(position_) == 0) {
      end_ = true;
      break;
    }
    const std::int32_t n = std::min(wanted - done, blockFrames_ - nextFrame_);
    std::memcpy(out + static_cast<std::int64_t>(done) * channels, decoded_ + nextFrame_ * channels,
                static_cast<std::size_t>(n) * channels * 2);
    nextFrame_ += n;
    position_ += n;
    done += n;
    if (position_ >= track_.sampleCount || DataUsedUp()) {
      if (!loop_ || Seek(0) != 0) break;
    }
  }
  return done * channels * 2;
}

std::int32_t PellMSWavSubDecoderADPCM::Seek(std::int32_t frame) {
  if (!stream_) return -1;
  frame = SeekTarget(frame);
  if (frame < 0) return -1;
  // A block can be entered only at its start, so the whole block is decoded and the frames before
  // the target skipped. With 100 frames per block, frame 250 decodes block 2 from frame 200 and
  // sets nextFrame_ to 50.
  const std::int32_t block = frame / framesPerBlock_;
  const std::int64_t skip = static_cast<std::int64_t>(block) * header_->format.blockAlign;
  blockFrames_ = 0;
  nextFrame_ = 0;
  if (skip >= chunkSize_) {
    // At or past the end of the data: nothing is left to decode.
    if (stream_->Seek(dataOffset_ + chunkSize_, 0) != 0) return -1;
    bytesRead_ = chunkSize_;
    position_ = frame;
    return 0;
  }
  if (stream_->Seek(dataOffset_ + static_cast<std::int32_t>(skip), 0) != 0) return -1;
  bytesRead_ = static_cast<std::int32_t>(skip);
  const std::int32_t first = block * framesPerBlock_;
  DecodeBlock(first);
  // A block that holds fewer frames than its kind promises is entered no further than its end.
  nextFrame_ = std::min(frame - first, blockFrames_);
  position_ = first + nextFrame_;
  return 0;
}

bool PellMSWavSubDecoderADPCM::HasData() {
  if (!stream_ || end_) return false;
  // Asking can move the position: a looping track at its end is rewound here before the answer is
  // worked out.
  if (loop_ && (position_ >= track_.sampleCount || DataUsedUp())) Seek(0);
  return position_ < track_.sampleCount && !DataUsedUp();
}

}  // namespace pell
