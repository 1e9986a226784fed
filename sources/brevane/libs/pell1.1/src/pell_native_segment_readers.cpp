/*
 * Turns the segments of a native music container into 16-bit PCM frames, with one sub-decoder per
 * coding, picked by the format tag in CreateNativeSubDecoder. SeekSlot puts a slot at a frame;
 * ReadFrames delivers frames from there and moves the slot on, or with a null output only counts
 * them. PCM reads straight from the stream, ADPCM decodes whole blocks into a context the slot
 * must have acquired, and Musepack keeps a decoder cursor per slot role. Slots share the
 * container's stream, so PCM and ADPCM check its position before each read. Constructors signal
 * unusable formats or failed allocations through ClearFormat.
 */
#include "pell_native_segment_readers.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pell {

namespace {

// Saturates instead of wrapping, so a byte offset too large for 32 bits becomes INT32_MAX and not
// a negative number.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Moves the container's stream to `at` unless it is there already.
bool SeekStream(StreamCursorInterface* stream, std::int32_t at) {
  if (!stream || at < 0) return false;
  return stream->Tell() == at || stream->Seek(at, 0) == 0;
}

}  // namespace

// ---- PCM ----

NativeSubDecoderPCM::NativeSubDecoderPCM(StreamCursorInterface* stream, const NativeContainer& container,
                                         NativePlaylistsManager* playlists)
    : NativeSubDecoder(stream, container, playlists) {
  // Frames are read straight into the output, so a frame must be exactly one 16-bit frame.
  if (blockAlign_ != channels_ * 2) ClearFormat();
}

// A negative position stands for the slot's own start. The segment's end is accepted; a refused
// position leaves the slot as it was.
std::int32_t NativeSubDecoderPCM::SeekSlot(std::int32_t position, SegmentSlot& slot) {
  const SegmentInfo* segment = Segment(slot.segment);
  if (position < 0) position = slot.start;
  if (!segment || position < 0 || position > segment->sampleCount) return -1;
  slot.position = position;
  slot.bytePosition = Clamp32(static_cast<std::int64_t>(position) * blockAlign_);
  return 0;
}

void NativeSubDecoderPCM::SetCurrentPosition(std::int32_t position) {
  music_.slots[0].bytePosition = Clamp32(static_cast<std::int64_t>(position) * blockAlign_);
}

std::int32_t NativeSubDecoderPCM::ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) {
  const SegmentInfo* segment = Segment(slot.segment);
  if (!segment || slot.position < 0) return 0;
  const std::int64_t bytePosition = static_cast<std::int64_t>(slot.position) * blockAlign_;
  const std::int64_t available = static_cast<std::int64_t>(segment->dataSize) - bytePosition;
  // Only whole frames count: with 4-byte frames, dataSize 1002 and position 240, 42 bytes remain,
  // which gives 10 frames and leaves 2 bytes unread. Past the end the result is zero or negative
  // and nothing is read.
  std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(frames, available / blockAlign_));
  if (n <= 0) return 0;
  if (out) {
    if (!SeekStream(stream_, DataPosition(*segment, bytePosition))) return 0;
    n = stream_->Read(out, n * blockAlign_) / blockAlign_;
    if (n <= 0) return 0;
  }
  slot.position += n;
  slot.bytePosition = Clamp32(static_cast<std::int64_t>(slot.position) * blockAlign_);
  return n;
}

// ---- ADPCM ----

NativeAdpcmSubDecoder::NativeAdpcmSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                             NativePlaylistsManager* playlists, std::int32_t headerBytesPerChannel)
    : NativeSubDecoder(stream, container, playlists) {
  // A block must at least hold its header, or nothing could be decoded from it.
  if (!HasFormat() || blockAlign_ < headerBytesPerChannel * channels_) {
    ClearFormat();
    return;
  }
  const PellSite site = PELL_SITE("pell_native_segment_readers", "NativeAdpcmSubDecoder");
  // One buffer of compressed bytes serves all contexts, because a block is decoded right after it
  // is read. Decoded frames must last across calls, so each context has its own PCM buffer, at 2
  // bytes a sample.
  block_ = static_cast<std::uint8_t*>(
      PellAlloc(static_cast<std::size_t>(blockAlign_), 0, site.file, site.function, site.line));
  bool ok = block_ != nullptr;
  for (DecodeContext& context : contexts_) {
    context.pcm = static_cast<std::int16_t*>(
        PellAlloc(static_cast<std::size_t>(AdpcmMaxSamples(blockAlign_)) * 2, 0, site.file, site.function, site.line));
    ok = ok && context.pcm;
  }
  if (!ok) ClearFormat();
}

NativeAdpcmSubDecoder::~NativeAdpcmSubDecoder() {
  PellFree(block_);
  for (DecodeContext& context : contexts_) PellFree(context.pcm);
}

// Called by the derived constructors, since a virtual CountBlock call in the base constructor
// would not reach their versions. The count must be positive because Resync and SetCurrentPosition
// divide by it.
void NativeAdpcmSubDecoder::SetSamplesPerBlock(std::int32_t frames) {
  samplesPerBlock_ = frames;
  if (frames <= 0) ClearFormat();
}

void NativeAdpcmSubDecoder::Reset() {
  NativeSubDecoder::Reset();
  for (std::int32_t i = 0; i < kNativeContexts; ++i) ReleaseContext(i);
}

// The context is handed out empty, so the first read loads a block. Returns -1 when all contexts
// are in use.
std::int32_t NativeAdpcmSubDecoder::AcquireContext() {
  for (std::int32_t i = 0; i < kNativeContexts; ++i) {
    if (!contexts_[i].inUse) {
      contexts_[i].inUse = true;
      contexts_[i].frameCount = 0;
      contexts_[i].readPos = 0;
      return i;
    }
  }
  return -1;
}

void NativeAdpcmSubDecoder::ReleaseContext(std::int32_t index) {
  if (index < 0 || index >= kNativeContexts) return;
  contexts_[index].frameCount = 0;
  contexts_[index].readPos = 0;
  contexts_[index].inUse = false;
}

NativeAdpcmSubDecoder::DecodeContext* NativeAdpcmSubDecoder::ContextOf(const SegmentSlot& slot) {
  if (slot.context < 0 || slot.context >= kNativeContexts || !contexts_[slot.context].inUse) return nullptr;
  return &contexts_[slot.context];
}

bool NativeAdpcmSubDecoder::LoadBlock(SegmentSlot& slot, bool decode) {
  DecodeContext* context = ContextOf(slot);
  const SegmentInfo* segment = Segment(slot.segment);
  if (!context || !segment || slot.bytePosition < 0) return false;
  std::int32_t bytes = std::min(blockAlign_, segment->dataSize - slot.bytePosition);
  if (bytes <= 0) return false;
  std::int32_t frames = 0;
  if (decode) {
    if (!SeekStream(stream_, DataPosition(*segment, slot.bytePosition))) return false;
    bytes = stream_->Read(block_, bytes);
    if (bytes <= 0) return false;
    frames = DecodeBlock(block_, bytes, context->pcm);
  } else {
    frames = CountBlock(bytes);
  }
  slot.bytePosition += bytes;
  // Cuts off what the last block holds beyond the segment: with 1017 frames per block, sampleCount
  // 2500 and position 2034, only 466 frames count.
  frames = std::min({frames, samplesPerBlock_, segment->sampleCount - slot.position});
  context->frameCount = std::max(frames, 0);
  context->readPos = 0;
  return frames > 0;
}

// Finds the block from slot.position alone: frame 2500, with 1017 frames and 512 bytes per block,
// lies in block 2, which starts at frame 2034 and byte 1024, so readPos becomes 466.
bool NativeAdpcmSubDecoder::Resync(SegmentSlot& slot, bool decode) {
  DecodeContext* context = ContextOf(slot);
  if (!context || slot.position < 0) return false;
  const std::int32_t position = slot.position;
  const std::int32_t block = position / samplesPerBlock_;
  const std::int32_t first = block * samplesPerBlock_;
  slot.bytePosition = Clamp32(static_cast<std::int64_t>(block) * blockAlign_);
  // LoadBlock needs the block's first frame. With sampleCount 3000, the real position 2500 would
  // limit the block to 500 frames instead of 966 and lose most of those after readPos.
  slot.position = first;
  const bool ok = LoadBlock(slot, decode);
  slot.position = position;
  context->readPos = position - first;
  slot.resync = 0;
  return ok;
}

void NativeAdpcmSubDecoder::ResyncSlot(SegmentSlot& slot) {
  if (!Resync(slot, true)) error_ = true;
}

void NativeAdpcmSubDecoder::ResyncSlotCounting(SegmentSlot& slot) { Resync(slot, false); }

// Decodes the target block at once, so the slot needs its context before the call; without one the
// seek fails and sets error_.
std::int32_t NativeAdpcmSubDecoder::SeekSlot(std::int32_t position, SegmentSlot& slot) {
  const SegmentInfo* segment = Segment(slot.segment);
  if (position < 0) position = slot.start;
  if (!stream_ || !segment || position < 0 || position > segment->sampleCount) return -1;
  slot.position = position;
  if (!Resync(slot, true)) {
    error_ = true;
    return -1;
  }
  return 0;
}

// Rounds down to the start of a block, the only place where decoding can begin; a negative
// position gives the first block.
void NativeAdpcmSubDecoder::SetCurrentPosition(std::int32_t position) {
  const std::int32_t block = position < 0 ? 0 : position / samplesPerBlock_;
  music_.slots[0].bytePosition = Clamp32(static_cast<std::int64_t>(block) * blockAlign_);
}

// Gives at most the rest of the current block, so a caller that wants more must call again: 1000
// frames asked at readPos 466 of 1017 give 551. Counting leaves the PCM buffer unfilled, so a
// switch to real output inside a counted block needs slot.resync set first.
std::int32_t NativeAdpcmSubDecoder::ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) {
  DecodeContext* context = ContextOf(slot);
  if (!context) return 0;
  const bool decode = out != nullptr;
  if (slot.resync) {
    if (!Resync(slot, decode)) return 0;
  }
  if (context->readPos >= context->frameCount && !LoadBlock(slot, decode)) return 0;
  const std::int32_t n = std::min(frames, context->frameCount - context->readPos);
  if (out) {
    std::memcpy(out, context->pcm + static_cast<std::ptrdiff_t>(context->readPos) * channels_,
                static_cast<std::size_t>(n) * static_cast<std::size_t>(channels_) * 2);
  }
  context->readPos += n;
  slot.position += n;
  return n;
}

void NativeAdpcmSubDecoder::SaveCoding(NativeSubDecoderState& state) const {
  for (std::int32_t i = 0; i < kNativeContexts; ++i) state.contextsInUse[i] = contexts_[i].inUse;
}

// music_ must already hold the restored slots, since their state decides which get the flag that
// makes ReadFrames rebuild the block from the slot's position.
void NativeAdpcmSubDecoder::RestoreCoding(const NativeSubDecoderState& state) {
  for (std::int32_t i = 0; i < kNativeContexts; ++i) {
    contexts_[i].inUse = state.contextsInUse[i];
    contexts_[i].frameCount = 0;
    contexts_[i].readPos = 0;
  }
  // The blocks the contexts held are gone: every playing slot reloads its block.
  for (SegmentSlot& slot : music_.slots) {
    if (slot.state > kSlotIdle) slot.resync = 1;
  }
}

PellNativeSubDecoderIMAADPCM::PellNativeSubDecoderIMAADPCM(StreamCursorInterface* stream,
                                                           const NativeContainer& container,
                                                           NativePlaylistsManager* playlists)
    : NativeAdpcmSubDecoder(stream, container, playlists, 4) {
  if (HasFormat()) SetSamplesPerBlock(CountBlock(blockAlign_));
}

std::int32_t PellNativeSubDecoderIMAADPCM::DecodeBlock(const std::uint8_t* block, std::int32_t bytes,
                                                       std::int16_t* out) {
  return ImaAdpcmDecodeBlock(block, bytes, channels_, out);
}

std::int32_t PellNativeSubDecoderIMAADPCM::CountBlock(std::int32_t bytes) const {
  // The frames the block decoder gives: the header frame and 8 per whole round of 4 bytes a channel.
  const std::int32_t header = 4 * channels_;
  // The header and one round are both 4 bytes a channel, so one value serves for both. A stereo
  // block of 1024 bytes gives 1 + 8 * (1016 / 8) = 1017 frames; an incomplete last round is
  // dropped.
  return bytes < header ? 0 : 1 + 8 * ((bytes - header) / header);
}

// infos_ is borrowed from the container, which must outlive this object.
PellNativeSubDecoderMSADPCM::PellNativeSubDecoderMSADPCM(StreamCursorInterface* stream,
                                                         const NativeContainer& container,
                                                         NativePlaylistsManager* playlists)
    : NativeAdpcmSubDecoder(stream, container, playlists, 7), infos_(container.msadpcm.get()) {
  if (!infos_) {
    ClearFormat();
    return;
  }
  // Blocks are cut at the container's samples per block, which a full block must be able to give.
  if (HasFormat()) {
    const std::int32_t full = CountBlock(blockAlign_);
    // A count outside the range becomes 0, which makes SetSamplesPerBlock clear the format. With
    // full at 1012, 1013 is refused, while 1000 passes and LoadBlock drops the last 12 frames of a
    // full block.
    SetSamplesPerBlock(infos_->samplesPerBlock >= 2 && infos_->samplesPerBlock <= full ? infos_->samplesPerBlock : 0);
  }
}

std::int32_t PellNativeSubDecoderMSADPCM::DecodeBlock(const std::uint8_t* block, std::int32_t bytes,
                                                      std::int16_t* out) {
  // A predictor index beyond the container's coefficients makes the block decoder refuse it.
  return MsAdpcmDecodeBlock(block, bytes, channels_, infos_->coefficients, infos_->coefficientCount, out);
}

std::int32_t PellNativeSubDecoderMSADPCM::CountBlock(std::int32_t bytes) const {
  const std::int32_t header = 7 * channels_;
  // The header carries two frames and every later byte two samples: 1024 stereo bytes give 1010 *
  // 2 / 2 + 2 = 1012 frames.
  return bytes < header ? 0 : (bytes - header) * 2 / channels_ + 2;
}

// ---- Musepack ----

PellNativeSubDecoderMPC::PellNativeSubDecoderMPC(StreamCursorInterface* stream, const NativeContainer& container,
                                                 NativePlaylistsManager* playlists)
    : NativeSubDecoder(stream, container, playlists),
      decoder_(
          PellMakeUnique<DecoderMPC8>(PELL_SITE("pell_native_segment_readers", "PellNativeSubDecoderMPC"), nullptr)) {
  if (!decoder_) ClearFormat();
}

PellNativeSubDecoderMPC::~PellNativeSubDecoderMPC() {
  for (SegmentReader& reader : readers_) DestroyReader(reader);
}

// Goes in reverse order of creation, because the Musepack cursor was built on the stream cursor,
// which came from source. Cleared fields make a second call harmless.
void PellNativeSubDecoderMPC::DestroyReader(SegmentReader& reader) {
  if (reader.mpc) decoder_->DestroyCursor(reader.mpc);
  if (reader.cursor) reader.source->DestroyCursor(reader.cursor);
  reader.mpc = nullptr;
  reader.cursor = nullptr;
  reader.source.reset();
  reader.segment = -1;
}

// The new reader is built aside and replaces the old one only when complete. On failure the old
// reader and newSegment stay as they were, so the next read with output tries again.
bool PellNativeSubDecoderMPC::CreateSegmentDecoder(SegmentSlot& slot) {
  const SegmentInfo* segment = Segment(slot.segment);
  const std::int32_t at = segment ? DataPosition(*segment, 0) : -1;
  if (at < 0) return false;
  SegmentReader fresh;
  fresh.segment = slot.segment;
  fresh.source = PellMakeUnique<StreamNativeSegment>(PELL_SITE("pell_native_segment_readers", "CreateSegmentDecoder"),
                                                     NativeSegment{stream_, at, segment->dataSize});
  fresh.cursor = fresh.source ? fresh.source->CreateNewCursor() : nullptr;
  DecoderCursorInterface* cursor = fresh.cursor ? decoder_->CreateNewCursor(fresh.cursor) : nullptr;
  fresh.mpc = kiv::Cast<DecoderMPC8Cursor>(cursor);
  // Output goes straight into buffers laid out for the container's channels.
  if (!fresh.mpc || fresh.mpc->GetTrackParams().channels != channels_) {
    // The cast can give null for a cursor that exists, so the uncast pointer is destroyed;
    // clearing mpc then keeps DestroyReader from destroying it twice.
    if (cursor) decoder_->DestroyCursor(cursor);
    fresh.mpc = nullptr;
    DestroyReader(fresh);
    return false;
  }
  SegmentReader& reader = readers_[slot.role - 1];
  DestroyReader(reader);
  reader = std::move(fresh);
  slot.newSegment = 0;
  return true;
}

// Only records the target; ReadFrames seeks the decoder when its own position differs.
std::int32_t PellNativeSubDecoderMPC::SeekSlot(std::int32_t position, SegmentSlot& slot) {
  const SegmentInfo* segment = Segment(slot.segment);
  if (position < 0) position = slot.start;
  if (!segment || position < 0 || position > segment->sampleCount) return -1;
  slot.position = position;
  return 0;
}

void PellNativeSubDecoderMPC::SetCurrentPosition(std::int32_t position) { SeekSlot(position, music_.slots[0]); }

// Returns -1 when no reader can be made and 0 when the seek fails. Counting leaves the reader
// where it is, and the next read with output catches up by seeking.
std::int32_t PellNativeSubDecoderMPC::ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) {
  if (!out) {
    slot.position += frames;
    return frames;
  }
  SegmentReader& reader = readers_[slot.role - 1];
  // A reader is rebuilt for a new segment, and also when a restored snapshot put another segment
  // in the slot than the one its reader reads.
  if (slot.newSegment || !reader.mpc || reader.segment != slot.segment) {
    if (!CreateSegmentDecoder(slot)) return -1;
  }
  if (reader.mpc->GetPosition() != slot.position && reader.mpc->Seek(slot.position) != 0) return 0;
  const std::int32_t got = reader.mpc->Decode(out, frames * channels_ * 2) / (channels_ * 2);
  // A shortfall counts as an error, even at the segment's end, but the frames that did arrive are
  // still delivered.
  if (got < frames) error_ = true;
  slot.position += std::max(got, 0);
  return std::max(got, 0);
}

// ---- the coding's sub-decoder ----

PellUnique<NativeSubDecoder> CreateNativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                                    NativePlaylistsManager* playlists) {
  const PellSite site = PELL_SITE("pell_native_segment_readers", "CreateNativeSubDecoder");
  // An unknown tag gives null. A non-null result may still have no usable format, because the
  // constructors cannot return a failure.
  switch (container.Format().formatTag) {
    case kNativeFormatPcm:
      return PellMakeUnique<NativeSubDecoderPCM>(site, stream, container, playlists);
    case kNativeFormatImaAdpcm:
      return PellMakeUnique<PellNativeSubDecoderIMAADPCM>(site, stream, container, playlists);
    case kNativeFormatMsAdpcm:
      return PellMakeUnique<PellNativeSubDecoderMSADPCM>(site, stream, container, playlists);
    case kNativeFormatMusepack:
      return PellMakeUnique<PellNativeSubDecoderMPC>(site, stream, container, playlists);
    default:
      return nullptr;
  }
}

}  // namespace pell
