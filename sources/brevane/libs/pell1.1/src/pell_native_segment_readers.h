#pragma once
// How a native sub-decoder reads the frames of its segments, one subclass per coding: PCM read
// straight from the container's stream; IMA and MS ADPCM decoded block by block into three decode
// contexts, one per playing slot, so overlapping segments decode independently; Musepack through
// one reader per slot role (a window stream over the segment's bytes and a Musepack cursor on it).
#include <cstdint>

#include "pell_decoder_mpc8.h"
#include "pell_native_subdecoder.h"
#include "pell_stream_native_segment.h"

namespace pell {

class NativeSubDecoderPCM final : public NativeSubDecoder {
 public:
  // The block align must be one 16-bit frame.
  NativeSubDecoderPCM(StreamCursorInterface* stream, const NativeContainer& container,
                      NativePlaylistsManager* playlists);

  std::int32_t SeekSlot(std::int32_t position, SegmentSlot& slot) override;
  void SetCurrentPosition(std::int32_t position) override;

 protected:
  std::int32_t ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) override;
};

// The block-by-block reading both ADPCM codings share.
class NativeAdpcmSubDecoder : public NativeSubDecoder {
 public:
  ~NativeAdpcmSubDecoder() override;

  void Reset() override;
  std::int32_t AcquireContext() override;
  void ReleaseContext(std::int32_t index) override;
  std::int32_t SeekSlot(std::int32_t position, SegmentSlot& slot) override;
  void SetCurrentPosition(std::int32_t position) override;
  // Positions the slot's context on the block that holds its position, decoding that block.
  void ResyncSlot(SegmentSlot& slot);
  // The same, counting the block's frames without decoding it.
  void ResyncSlotCounting(SegmentSlot& slot);

 protected:
  NativeAdpcmSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                        NativePlaylistsManager* playlists, std::int32_t headerBytesPerChannel);

  // Decodes a block of `bytes` bytes into interleaved samples: the frames, 0 for a damaged block.
  virtual std::int32_t DecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) = 0;
  // The frames a block of `bytes` bytes gives, without decoding it.
  virtual std::int32_t CountBlock(std::int32_t bytes) const = 0;
  // Sets the frames of a full block (and refuses the coding when it has none).
  void SetSamplesPerBlock(std::int32_t frames);

  std::int32_t ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) override;
  void MarkForResync(SegmentSlot& slot) override { slot.resync = 1; }
  void SaveCoding(NativeSubDecoderState& state) const override;
  void RestoreCoding(const NativeSubDecoderState& state) override;

 private:
  struct DecodeContext {
    std::int16_t* pcm = nullptr;
    std::int32_t frameCount = 0;
    std::int32_t readPos = 0;
    bool inUse = false;
  };
  DecodeContext* ContextOf(const SegmentSlot& slot);
  // Loads the block at the slot's byte position, which starts at the slot's position; false when
  // it yields nothing.
  bool LoadBlock(SegmentSlot& slot, bool decode);
  bool Resync(SegmentSlot& slot, bool decode);

  std::uint8_t* block_ = nullptr;
  DecodeContext contexts_[kNativeContexts];
  std::int32_t samplesPerBlock_ = 0;
};

class PellNativeSubDecoderIMAADPCM final : public NativeAdpcmSubDecoder {
 public:
  PellNativeSubDecoderIMAADPCM(StreamCursorInterface* stream, const NativeContainer& container,
                               NativePlaylistsManager* playlists);

 protected:
  std::int32_t DecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) override;
  std::int32_t CountBlock(std::int32_t bytes) const override;
};

class PellNativeSubDecoderMSADPCM final : public NativeAdpcmSubDecoder {
 public:
  // The coefficients come from the container's "Msae" chunk; without it the coding is refused.
  PellNativeSubDecoderMSADPCM(StreamCursorInterface* stream, const NativeContainer& container,
                              NativePlaylistsManager* playlists);

 protected:
  std::int32_t DecodeBlock(const std::uint8_t* block, std::int32_t bytes, std::int16_t* out) override;
  std::int32_t CountBlock(std::int32_t bytes) const override;

 private:
  const FmtExtendedInfos* infos_;
};

class PellNativeSubDecoderMPC final : public NativeSubDecoder {
 public:
  PellNativeSubDecoderMPC(StreamCursorInterface* stream, const NativeContainer& container,
                          NativePlaylistsManager* playlists);
  ~PellNativeSubDecoderMPC() override;

  std::int32_t SeekSlot(std::int32_t position, SegmentSlot& slot) override;
  void SetCurrentPosition(std::int32_t position) override;

 protected:
  std::int32_t ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) override;

 private:
  struct SegmentReader {
    PellUnique<StreamNativeSegment> source;
    StreamCursorInterface* cursor = nullptr;
    DecoderMPC8Cursor* mpc = nullptr;
    std::int32_t segment = -1;
  };
  void DestroyReader(SegmentReader& reader);
  // Builds the reader of the slot's role over its segment; false (the previous reader kept) when
  // a part cannot be made or the stream is not Musepack of the container's channel count.
  bool CreateSegmentDecoder(SegmentSlot& slot);

  PellUnique<DecoderMPC8> decoder_;
  SegmentReader readers_[3];
};

}  // namespace pell
