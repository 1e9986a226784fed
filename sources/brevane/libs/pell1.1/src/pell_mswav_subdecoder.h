#pragma once
// The wave decoder's per-cursor readers, one per coding (PCM, IMA ADPCM, MS ADPCM). Each turns the
// data chunks of a parsed file into interleaved 16-bit PCM, keeps its position in frames, and
// loops by going back to frame 0 when its loop flag is set.
#include <cstdint>

#include "pell_decoder.h"
#include "pell_mswav_headers.h"
#include "pell_stream.h"

namespace pell {

class PellMSWavSubDecoder : public PellAllocated {
 public:
  PellMSWavSubDecoder(StreamCursorInterface* stream, const MSWavHeader* header) : stream_(stream), header_(header) {}
  virtual ~PellMSWavSubDecoder() = default;
  PellMSWavSubDecoder(const PellMSWavSubDecoder&) = delete;
  PellMSWavSubDecoder& operator=(const PellMSWavSubDecoder&) = delete;

  // Checks the format and prepares to decode from the first data chunk; false when the file is
  // refused (its format cannot be played, or memory ran out).
  virtual bool Open() = 0;
  // Bytes written: whole output frames, up to `bytes`.
  virtual std::int32_t Decode(void* buffer, std::int32_t bytes) = 0;
  // 0, or -1 without a stream (or when the stream cannot go there).
  virtual std::int32_t Seek(std::int32_t frame) = 0;
  virtual bool HasData() = 0;

  void SetLoop(bool loop) { loop_ = loop; }
  const TrackParams& GetTrackParams() const { return track_; }
  std::int32_t GetPosition() const { return position_; }
  bool IsEnded() const { return end_; }

 protected:
  // The next data chunk (the first one on the first call, or after RestartDataChunks), with the
  // stream at its body; false, and no current chunk, when there is none or the seek fails.
  bool MoveToNextDataChunk();
  void RestartDataChunks() {
    node_ = nullptr;
    started_ = false;
  }
  // Where a seek to `frame` lands: beyond the end it wraps when looping, else it is the end;
  // -1 for a negative frame.
  std::int32_t SeekTarget(std::int32_t frame) const;

  StreamCursorInterface* stream_;
  const MSWavHeader* header_;
  const WavDataNode* node_ = nullptr;
  bool started_ = false;
  TrackParams track_;          // always 16 bits per sample
  std::int32_t consumed_ = 0;  // bytes of the current data chunk read
  std::int32_t position_ = 0;  // frames delivered
  bool loop_ = false;
  bool end_ = false;  // a read gave less than the file promised: nothing more comes
  std::int32_t chunkSize_ = 0;
};

// The block bookkeeping both ADPCM codings share: the first data chunk is read block by block,
// each block decoded whole and handed out frame by frame.
class PellMSWavSubDecoderADPCM : public PellMSWavSubDecoder {
 public:
  using PellMSWavSubDecoder::PellMSWavSubDecoder;
  ~PellMSWavSubDecoderADPCM() override;

  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  std::int32_t Seek(std::int32_t frame) override;
  bool HasData() override;

  std::int32_t GetFramesPerBlock() const { return framesPerBlock_; }

 protected:
  // Frames of one coded block of `bytes` bytes, written into `out`.
  virtual std::int32_t DecodeBlockFrames(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) = 0;
  // Takes the format's TrackParams (the sample count from "fact"), allocates the two block
  // buffers (tagged with the coding's source file and class) and positions at the first data
  // chunk; false for a sample count beyond 32-bit positions or when memory runs out.
  bool OpenBlocks(std::int32_t framesPerBlock, const char* siteFile, const char* siteFunction);
  // Reads and decodes the block that starts at frame `first`, cut at the sample count; the
  // frames it gave (0 at the end of the data or when a read fails).
  std::int32_t DecodeBlock(std::int32_t first);
  bool DataUsedUp() const { return bytesRead_ >= chunkSize_ && nextFrame_ >= blockFrames_; }

  std::int16_t* decoded_ = nullptr;  // block align x 4 bytes
  std::uint8_t* raw_ = nullptr;      // block align bytes
  std::int32_t framesPerBlock_ = 0;
  std::int32_t dataOffset_ = 0;
  std::int32_t bytesRead_ = 0;
  std::int32_t blockFrames_ = 0;
  std::int32_t nextFrame_ = 0;
};

}  // namespace pell
