#pragma once
// Turns a native container's tables into sound for one cursor: the interactive-music state
// machine (a state selects a playlist, the playlist yields elements, transition rules say how a
// new state's music replaces the old) and the mixing of up to three segments at once, each in its
// own slot with its own fade, summed with 16-bit saturation. The base class holds all of that; one
// subclass per coding reads the segments' frames (PCM, IMA ADPCM, MS ADPCM, Musepack).
//
// Positions are frames; output is interleaved signed 16-bit PCM. A sub-decoder is used only by its
// cursor, on the engine's source-update thread.
#include <cstdint>

#include "pell_decoder.h"
#include "pell_native_container.h"
#include "pell_native_playlists.h"
#include "pell_stream.h"

namespace pell {

// Gains are fixed point with 2^30 as unity; a cleared fade (all zero) means full gain.
struct SegmentFade {
  std::int32_t delay = 0;  // frames before the fade starts
  std::int32_t length = 0;
  std::int32_t remaining = 0;
  std::int32_t step = 0;  // gain change per frame
  std::int32_t gain = 0;
};

enum SegmentSlotState : std::int32_t {
  kSlotCut = 0,
  kSlotFinished = 1,
  kSlotIdle = 2,
  kSlotPlaying = 3,
  kSlotPlayingOut = 4,  // no more loops: finishes once it passes its exit
};

// Slot roles, fixed per slot.
constexpr std::int32_t kRoleCurrent = 1;
constexpr std::int32_t kRolePrevious = 2;
constexpr std::int32_t kRoleOldest = 3;

struct SegmentSlot {
  std::int32_t segment = -1;
  std::int32_t role = kRoleCurrent;
  std::int32_t bytePosition = 0;  // PCM: of the position; ADPCM: of the next block to load
  std::int32_t position = 0;
  std::int32_t start = 0;  // where a loop restarts
  std::int32_t exit = 0;   // passed once the position goes beyond it
  std::int32_t loopCount = 1;
  std::int32_t loopsRemaining = 1;  // 0 at the start: endless
  std::int32_t postExit = 0;        // 1: after the last loop, play on to the segment's end
  std::int32_t state = kSlotIdle;
  SegmentFade fade;
  std::int32_t context = -1;    // ADPCM decode context
  std::uint8_t resync = 0;      // ADPCM: reload the block of the position before the next read
  std::uint8_t newSegment = 0;  // Musepack: build the slot's reader before the next read
};

// Everything of the state machine and the slots that a snapshot keeps.
struct NativeMusicState {
  std::int32_t currentState = -1;
  std::int32_t targetState = -1;
  std::int32_t previousPlaylist = -1;
  std::int32_t currentPlaylist = -1;
  std::int32_t nextPlaylist = -1;
  PlaylistElement previousElement;
  PlaylistElement currentElement;
  PlaylistElement nextElement;
  std::int32_t pendingRule = -1;
  std::int32_t activeCount = 0;
  SegmentSlot slots[3];       // by role: current, previous, oldest
  std::int32_t trigger = -1;  // a current-slot position at which the next segment starts early
  std::int32_t lateness = 0;  // > 0: frames into the buffer the new segment starts; < 0: how late
  bool active = true;
};

constexpr std::int32_t kNativeContexts = 3;

// A copy of a sub-decoder from which its cursor can resume.
class NativeSubDecoderState : public PellAllocated {
 public:
  explicit NativeSubDecoderState(const NativePlaylistsManager& playlists);
  ~NativeSubDecoderState();
  NativeSubDecoderState(const NativeSubDecoderState&) = delete;
  NativeSubDecoderState& operator=(const NativeSubDecoderState&) = delete;

  bool IsSound() const { return playlists && playlists->IsSound(); }

  NativeMusicState music;
  NativePlaylistsManager* playlists = nullptr;
  bool contextsInUse[kNativeContexts] = {};
};

class NativeSubDecoder : public PellAllocated {
 public:
  NativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container, NativePlaylistsManager* playlists);
  virtual ~NativeSubDecoder() = default;
  NativeSubDecoder(const NativeSubDecoder&) = delete;
  NativeSubDecoder& operator=(const NativeSubDecoder&) = delete;

  bool IsActive() const { return music_.active && !error_; }
  // Accepted in every coding, without effect.
  std::int32_t Seek(std::int32_t) { return 0; }
  // Playlists back to their start, no state current, the slots idle; the error flag stays.
  virtual void Reset();

  // Asks to move to a state; false (nothing changes) when no rule leads there from the current
  // state or the state does not exist.
  bool SetState(std::int32_t target);
  bool IsTransitionAllowed(std::int32_t from, std::int32_t to) const;
  // Decodes up to `bytes` bytes (whole frames) into the buffer; the bytes written.
  std::int32_t Decode(std::int16_t* buffer, std::int32_t bytes);
  // As Decode without output (after a snapshot is restored).
  void Skip(std::int32_t bytes);
  std::int32_t GetCurrentState() const { return music_.currentState; }
  TrackParams GetTrackParams() const;
  bool HasError() const { return error_; }
  // False when the coding's parameters were refused at construction.
  bool HasFormat() const { return channels_ != 0; }
  void SaveState(NativeSubDecoderState& state) const;
  void RestoreState(const NativeSubDecoderState& state);

  const NativeMusicState& Music() const { return music_; }
  const SegmentSlot& Slot(std::int32_t role) const { return music_.slots[role - 1]; }

  // ---- the coding's part ----
  virtual std::int32_t AcquireContext() { return -1; }
  virtual void ReleaseContext(std::int32_t) {}
  // To a position of the slot's segment (-1: its start); -1 beyond the segment's sample count.
  virtual std::int32_t SeekSlot(std::int32_t position, SegmentSlot& slot) = 0;
  // Prepares the current slot's reading for a position.
  virtual void SetCurrentPosition(std::int32_t position) = 0;

 protected:
  // Reads up to `frames` frames (at least 1) at the slot's position into `out`, or skips them when
  // `out` is null, and advances the position: the frames obtained; 0 for a failed read; -1 when
  // the music must end without a read error.
  virtual std::int32_t ReadFrames(SegmentSlot& slot, std::int16_t* out, std::int32_t frames) = 0;
  // A block-coded slot that was skipped by counting reloads its block before its next read.
  virtual void MarkForResync(SegmentSlot&) {}
  virtual void SaveCoding(NativeSubDecoderState&) const {}
  virtual void RestoreCoding(const NativeSubDecoderState&) {}

  // Refuses the coding (the cursor becomes invalid).
  void ClearFormat() { channels_ = 0; }
  const SegmentInfo* Segment(std::int32_t segment) const;
  // The last frame a slot may read: its exit, never past its segment's last frame.
  std::int32_t ReadEnd(const SegmentSlot& slot) const;
  // D + the segment's data offset + offset, or -1 when that lies beyond a 32-bit position.
  std::int32_t DataPosition(const SegmentInfo& segment, std::int64_t offset) const;

  StreamCursorInterface* stream_;
  const NativeContainer& container_;
  NativePlaylistsManager* playlists_;
  std::uint16_t formatTag_;
  std::int32_t channels_;
  std::int32_t sampleRate_;
  std::int32_t blockAlign_;
  NativeMusicState music_;
  bool error_ = false;

 private:
  SegmentSlot& Current() { return music_.slots[0]; }
  SegmentSlot& Previous() { return music_.slots[1]; }
  SegmentSlot& Oldest() { return music_.slots[2]; }
  const TransitionRule* PendingRule() const;
  std::int32_t Cue(std::int32_t segment, std::size_t i) const { return container_.Cue(segment, i); }
  std::int32_t Frames(float seconds) const;

  void AdvanceSegment();
  bool ChooseByRule(const TransitionRule& rule, PlaylistElement& next);
  void StartCurrent(const TransitionRule* rule);
  void RetireOldest(const TransitionRule* rule);
  void RetirePrevious(const TransitionRule* rule);
  void ReleaseEndedSlots();
  std::int32_t MixMultipleSegments(std::int16_t* buffer, std::int32_t bytes);
  // Adds a slot's decoded frames into the accumulator (none when it is null) through its fade,
  // and moves the fade on.
  void MixSlot(SegmentSlot& slot, const std::int16_t* samples, std::int32_t bytes, std::int32_t* accumulator);
  // The slot-decoding skeleton: reads (or skips, with a null buffer) up to `bytes` bytes of a
  // slot, looping it and moving on to the next element at its exits. `as_current` consumes the
  // lateness first and always advances at the last exit.
  std::int32_t RunSlot(std::int16_t* buffer, std::int32_t bytes, SegmentSlot& slot, bool asCurrent);
};

// Makes the sub-decoder of a container's coding (null for an unknown tag or without memory).
PellUnique<NativeSubDecoder> CreateNativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                                    NativePlaylistsManager* playlists);

}  // namespace pell
