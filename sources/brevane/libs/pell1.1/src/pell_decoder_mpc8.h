#pragma once
// Plays Musepack streams through libmpcdec (its float build): each cursor owns one demuxer that
// reads the cursor's stream, and turns the library's float samples into 16-bit PCM.
//
// The library trusts a stream's header and seek table: a seek into what a damaged header announces
// but the data lacks, or through a seek table that no longer matches the packets, sends it walking
// past the data for as long as its 32-bit bit positions take to wrap. So the cursor walks an SV8
// stream's packets itself before the library opens it, holds the sample count to what they can
// give, hides the stream's seek table from the library (which then builds its own from the packets
// it reads), and checks every seek by decoding the block that holds the target.
#include <mpc/mpcdec.h>

#include <cstdint>

#include "pell_decoder.h"

namespace pell {

// One library sample as a 16-bit sample: floor(v x 32768), held to -32768..32767 (0 for NaN).
std::int16_t MPC8SampleToPcm16(float v);
// `count` library samples, each as MPC8SampleToPcm16 gives it, stored as bytes in native order at
// any address.
void MPC8SamplesToPcm16(const float* in, std::int32_t count, std::uint8_t* out);

class DecoderMPC8 final : public DecoderInterface {
 public:
  // The first word of the parameter block, when there is one, overrides the stream's sample
  // rate in the cursors' TrackParams when it is above 0.
  explicit DecoderMPC8(const void* parameters);

  DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
  std::int32_t GetDecoderType() override { return kDecoderTypeMPC8; }
  const TrackParams* GetParameters() override { return nullptr; }

  // -1 when made without parameters.
  std::int32_t GetSampleRateOverride() const { return sampleRateOverride_; }

 private:
  std::int32_t sampleRateOverride_ = -1;
};

class DecoderMPC8Cursor final : public DecoderCursorInterface {
  DECLARE_TYPE_IDENTITY(DecoderMPC8Cursor, "DecoderMPC8Cursor", DecoderCursorInterface)

 public:
  // Opens a demuxer on the stream; a stream the library cannot read leaves all-zero TrackParams.
  DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream);
  ~DecoderMPC8Cursor() override;

  std::int32_t Decode(void* buffer, std::int32_t bytes) override;
  bool HasData() override;
  bool IsSeekable() override;
  // Frames at or beyond the sample count wrap when looping, else they are the end. A target
  // whose data the stream lacks (a header announcing more than the data holds, damage) gives -1
  // and one log line, and the cursor stands at its end with the library's status: the next
  // Decode gives nothing and HasData is false until a seek succeeds. -1 for a refused track.
  std::int32_t Seek(std::int32_t sample) override;
  std::int32_t Describe(JsonDebugWriter* writer, std::uint64_t flags) override;

  std::int32_t GetPosition() const { return position_; }
  // The result of the last library decode or seek (0 is success).
  std::int32_t GetStatus() const { return status_; }

  // The sample buffer holds one decoded block of the library.
  static constexpr std::int32_t kSampleBufferBytes = MPC_DECODER_BUFFER_LENGTH * sizeof(MPC_SAMPLE_FORMAT);

 private:
  // The most seek-offset packets before the first audio packet whose keys are hidden.
  static constexpr std::int32_t kMaxHiddenKeys = 4;

  // Finds an SV8 stream's packets before the library reads it: where "MPCK" is (after any ID3v2
  // tags), the audio packets before the end packet or the first packet that cannot be read, and
  // the keys of the seek-offset packets to hide. Leaves the stream where it was.
  void WalkPackets();
  // The most frames the stream's data can give: for SV8 one block of frames per audio packet less
  // the beginning silence, for SV7 one frame per 20 bits (each frame's length field). 0 when the
  // stream cannot be walked.
  std::int64_t SamplesTheStreamCanHold() const;
  // Has the library seek to `frame` and decode the block that holds it (kept for Decode); false
  // when the data ends before the frame or the library fails there.
  bool DecodeBlockAt(std::int32_t frame);
  // False while frames remain before the sample count; at the count a looping cursor goes back
  // to frame 0 and goes on, unless the library fails to.
  bool ReachedEnd();
  // Converts `frames` frames of the decoded block from frame `first` on into `out`, sample by
  // sample as bytes: a bundle image may put the samples at any address.
  void Convert(std::uint8_t* out, std::int32_t first, std::int32_t frames) const;
  // Presents the keys of the seek-offset packets in `bytes` (read from stream position `at`) as a
  // key the library skips.
  void HideSeekTableKeys(std::uint8_t* bytes, std::int64_t at, std::int32_t count) const;

  static mpc_int32_t ReadCallback(mpc_reader* reader, void* buffer, mpc_int32_t size);
  static mpc_bool_t SeekCallback(mpc_reader* reader, mpc_int32_t offset);
  static mpc_int32_t TellCallback(mpc_reader* reader);
  static mpc_int32_t GetSizeCallback(mpc_reader* reader);
  static mpc_bool_t CanSeekCallback(mpc_reader* reader);

  std::int32_t position_ = 0;
  std::int32_t blockFrames_ = 0;
  std::int32_t blockDelivered_ = 0;
  mpc_demux* demux_ = nullptr;
  // The callbacks' data is this cursor (they read its stream and hide the seek table's keys).
  mpc_reader reader_{};
  MPC_SAMPLE_FORMAT* samples_ = nullptr;
  std::int32_t status_ = 0;
  mpc_streaminfo info_{};
  // What WalkPackets found: -1 when the stream holds no SV8 magic.
  std::int64_t magicAt_ = -1;
  std::int64_t audioPackets_ = 0;
  std::int64_t hiddenKeys_[kMaxHiddenKeys] = {};
  std::int32_t hiddenKeyCount_ = 0;
};

// Decoder type 3 ("mpc"); the parameters may be null.
PellUnique<DecoderInterface> DecoderMPC8Factory(const void* parameters);

}  // namespace pell
