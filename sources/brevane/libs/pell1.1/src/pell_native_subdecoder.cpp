/*
 * Plays a playlist-driven piece as up to three overlapping segment slots and mixes them into
 * interleaved 16-bit samples. Decode and Skip first compare the stored trigger with the current
 * slot's position and call AdvanceSegment once it falls inside the buffer; that picks the next
 * element, shifts the slots towards oldest and starts the new current one. RunSlot then reads
 * frames through the subclass and may itself advance at a segment's end, MixSlot applies the
 * fades, and ReleaseEndedSlots gives contexts back last. All share music_, so a slot reference
 * names a role whose contents change under it during AdvanceSegment.
 */
#include "pell_native_subdecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Truncate.h"

namespace pell {

namespace {

// Saturates instead of wrapping, for cue and position sums that are formed in 64 bits.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Exit passes in one call that read nothing before the music counts as broken: a file whose
// starts all lie beyond their exits would otherwise loop for ever without sound.
constexpr int kMaxEmptyPasses = 1024;

// The mixing accumulator: one per decoding thread, grown when a call needs more, never shrunk.
struct Accumulator {
  std::int32_t* data = nullptr;
  std::size_t capacity = 0;
  ~Accumulator() { PellFree(data); }
  // Returns room for `samples` values with unspecified contents, so the caller clears it. The new
  // block is obtained before the old one is freed: a failed allocation gives null and leaves the
  // former buffer and capacity intact.
  std::int32_t* Get(std::size_t samples) {
    if (samples > capacity) {
      void* grown =
          PellAlloc(samples * sizeof(std::int32_t), 0, "pell_native_subdecoder", "MixMultipleSegments", __LINE__);
      if (!grown) return nullptr;
      PellFree(data);
      data = static_cast<std::int32_t*>(grown);
      capacity = samples;
    }
    return data;
  }
};
thread_local Accumulator t_accumulator;

void ClearFade(SegmentFade& fade) { fade = SegmentFade{}; }

// Copies a slot's record into another, which keeps its role.
void CopySlot(SegmentSlot& to, const SegmentSlot& from) {
  // The role belongs to the place in the slot array, not to the segment. The context index does
  // travel with the record, so code that shifts a slot sets it to -1 in the source, or two slots
  // would own one context.
  const std::int32_t role = to.role;
  to = from;
  to.role = role;
}

SegmentSlot IdleSlot(std::int32_t role) {
  SegmentSlot slot;
  slot.role = role;
  return slot;
}

}  // namespace

// The snapshot owns a separate copy of the playlists; SaveState and RestoreState skip the playlist
// copy when this pointer is null.
NativeSubDecoderState::NativeSubDecoderState(const NativePlaylistsManager& source)
    : playlists(PellNew<NativePlaylistsManager>(PELL_SITE("pell_native_subdecoder", "NativeSubDecoderState"), source)) {
}

NativeSubDecoderState::~NativeSubDecoderState() { PellDelete(playlists); }

NativeSubDecoder::NativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                   NativePlaylistsManager* playlists)
    : stream_(stream),
      container_(container),
      playlists_(playlists),
      formatTag_(container.Format().formatTag),
      channels_(container.Format().channels),
      sampleRate_(static_cast<std::int32_t>(container.Format().sampleRate)),
      blockAlign_(container.Format().blockAlign) {
  // Channel counts outside 1..8 and rates of 0 are refused before anything divides by them.
  if (channels_ < 1 || channels_ > 8 || sampleRate_ <= 0) ClearFormat();
  for (std::int32_t r = 0; r < 3; ++r) music_.slots[r] = IdleSlot(r + 1);
}

TrackParams NativeSubDecoder::GetTrackParams() const {
  TrackParams t;
  if (!HasFormat()) return t;
  t.channels = channels_;
  t.sampleRate = sampleRate_;
  t.bitsPerSample = 16;
  t.sampleCount = 0;
  return t;
}

// Null for any index outside the container, including the -1 that stands for no segment.
const SegmentInfo* NativeSubDecoder::Segment(std::int32_t segment) const {
  if (segment < 0 || segment >= container_.SegmentCount()) return nullptr;
  return &container_.segments[static_cast<std::size_t>(segment)];
}

// The last readable frame, inclusive: an exit of 5000 in a segment of 4800 samples gives 4799.
// Without a segment it is -1, so that even position 0 counts as past the end.
std::int32_t NativeSubDecoder::ReadEnd(const SegmentSlot& slot) const {
  const SegmentInfo* info = Segment(slot.segment);
  if (!info) return -1;
  return std::min(slot.exit, info->sampleCount - 1);
}

// Summed in 64 bits; a result that does not fit a non-negative 32-bit stream position becomes -1.
std::int32_t NativeSubDecoder::DataPosition(const SegmentInfo& segment, std::int64_t offset) const {
  const std::int64_t at = static_cast<std::int64_t>(container_.dataOffset) + segment.dataOffset + offset;
  return at < 0 || at > INT32_MAX ? -1 : static_cast<std::int32_t>(at);
}

std::int32_t NativeSubDecoder::Frames(float seconds) const {
  return kiv::TruncateToInt32(static_cast<double>(seconds * static_cast<float>(sampleRate_)));
}

// Null when no valid rule is pending, which callers treat as a change without a rule.
const TransitionRule* NativeSubDecoder::PendingRule() const {
  if (music_.pendingRule < 0 || static_cast<std::size_t>(music_.pendingRule) >= container_.rules.Size()) return nullptr;
  return &container_.rules[static_cast<std::size_t>(music_.pendingRule)];
}

void NativeSubDecoder::Reset() {
  for (std::int32_t p = 0; p < playlists_->GetCount(); ++p) playlists_->Reset(p);
  // An earlier read error outlives the reset, and while it is set RunSlot reads no frames.
  const bool error = error_;
  music_ = NativeMusicState{};
  for (std::int32_t r = 0; r < 3; ++r) music_.slots[r] = IdleSlot(r + 1);
  error_ = error;
}

bool NativeSubDecoder::IsTransitionAllowed(std::int32_t from, std::int32_t to) const {
  if (from < 0) return true;
  if (to < 0 || to >= container_.StateCount() || from >= container_.StateCount()) return false;
  return container_.Transition(from, to).rule >= 0;
}

// Without a current state, or under a rule of syncType 0, the music advances at once. Otherwise
// just the trigger is set here and the switch happens when decoding reaches it. A refused change
// leaves targetState and nextPlaylist as they were.
bool NativeSubDecoder::SetState(std::int32_t target) {
  if (target < 0 || target >= container_.StateCount()) return false;
  NativeMusicState& m = music_;
  if (m.currentState >= 0) {
    const StateTransition& cell = container_.Transition(m.currentState, target);
    m.pendingRule = cell.rule;
    if (cell.reset) playlists_->Reset(m.nextPlaylist);
    if (m.pendingRule < 0) return false;
  }
  m.targetState = target;
  m.nextPlaylist = container_.statePlaylists[static_cast<std::size_t>(target)];
  const TransitionRule* rule = m.currentState >= 0 ? PendingRule() : nullptr;
  if (!rule || rule->syncType == 0) {
    AdvanceSegment();
    return true;
  }
  const PlaylistElement* peeked = playlists_->PeekNext(m.nextPlaylist);
  if (!peeked) {
    AdvanceSegment();
    return true;
  }
  // The trigger is a frame position in the current segment. A next segment with a pre-entry has to
  // begin early so that its entry cue meets this exit: exit 96000 and entry cue 12000 give a
  // trigger of 84000.
  const std::int32_t exit = Cue(Current().segment, 2);
  m.trigger = peeked->preEntry == 1 ? Clamp32(static_cast<std::int64_t>(exit) - Cue(peeked->segment, 1)) : exit;
  return true;
}

// Picks from the next playlist and stamps the rule's jumpMode and preEntry over the element's own,
// so that StartCurrent follows the rule. Jump mode 1 first carries the old playlist's position
// over. False means that nothing was picked, although slots may already have been swapped or cut
// by then.
bool NativeSubDecoder::ChooseByRule(const TransitionRule& rule, PlaylistElement& next) {
  NativeMusicState& m = music_;
  SegmentSlot& current = Current();
  SegmentSlot& previous = Previous();
  const PlaylistElement& element = m.currentElement;
  // The previous segment still dominates when the current one has not yet faded above it, or
  // when the current one is still in its pre-entry.
  const bool swap =
      m.activeCount >= 2 &&
      ((element.jumpMode == 1 && m.targetState != m.currentState && current.fade.gain < previous.fade.gain) ||
       (element.jumpMode != 1 && element.preEntry == 1 && current.position < Cue(current.segment, 1)));
  const PlaylistElement* found = nullptr;
  if (rule.jumpMode == 1) {
    if (!swap) {
      playlists_->TransferPosition(m.currentPlaylist, m.nextPlaylist);
    } else {
      if (m.currentPlaylist == m.previousPlaylist) playlists_->UndoPick(m.previousPlaylist);
      playlists_->TransferPosition(m.previousPlaylist, m.nextPlaylist);
      // After the exchange the dominant segment sits in the current slot, so a jump goes on from
      // its position and RetirePrevious fades out that segment.
      const SegmentSlot held = current;
      CopySlot(current, previous);
      CopySlot(previous, held);
    }
    found = playlists_->Pick(m.nextPlaylist, 1);
    // Without a fade-out the older slots stop here. They become kSlotCut, not kSlotFinished,
    // because activeCount is lowered on the spot and ReleaseEndedSlots lowers it again for
    // finished slots.
    if (Frames(rule.fadeOutTime) <= 0) {
      for (SegmentSlot* slot : {&Previous(), &Oldest()}) {
        if (slot->state >= kSlotPlaying) {
          slot->state = kSlotCut;
          m.activeCount = std::max(0, m.activeCount - 1);
        }
      }
    }
  } else {
    found = playlists_->Pick(m.nextPlaylist, 0);
  }
  if (!found) return false;
  next = *found;
  next.jumpMode = static_cast<std::int32_t>(rule.jumpMode);
  next.preEntry = static_cast<std::int32_t>(rule.preEntry);
  return true;
}

void NativeSubDecoder::AdvanceSegment() {
  NativeMusicState& m = music_;
  const std::int32_t p = m.nextPlaylist;
  const bool byRule = m.currentState >= 0 && m.currentState != m.targetState;
  const TransitionRule* rule = byRule ? PendingRule() : nullptr;
  PlaylistElement next;
  next.segment = -1;
  if (rule) {
    if (!ChooseByRule(*rule, next)) next.segment = -1;
  } else if (const PlaylistElement* picked = playlists_->Pick(p, 0)) {
    next = *picked;
  }
  m.nextElement = next;
  if (next.segment >= 0) {
    // The old segment keeps a slot of its own if the rule synchronises or fades it or, without a
    // rule, if it has a post-exit tail or the next one has a pre-entry. Otherwise activeCount
    // stays as it is. It also stays at 3 when a fourth segment arrives, since the oldest then
    // gives way.
    bool overlap = m.activeCount == 0;
    if (!overlap) {
      overlap = rule ? (rule->syncType != 0 || rule->fadeOutTime > 0)
                     : (m.currentElement.postExit == 1 || next.preEntry == 1);
    }
    if (overlap && m.activeCount < 3) ++m.activeCount;
    if (m.activeCount == 3) {
      RetireOldest(rule);
      RetirePrevious(rule);
    } else if (m.activeCount == 2) {
      RetirePrevious(rule);
    }
    StartCurrent(rule);
    SegmentSlot& current = Current();
    // A start away from frame 0 may fall inside a coded block, so the context must be positioned
    // again. This has to follow StartCurrent, which clears resync when it acquires a context.
    if (current.position != 0) current.resync = 1;
    // Prepares the change after this one: early for a pre-entry, at the exit cue when this
    // segment's tail is to overlap, and -1 when RunSlot is to advance as the segment runs out.
    const PlaylistElement* peeked = playlists_->PeekNext(p);
    if (peeked && peeked->preEntry == 1) {
      m.trigger = Clamp32(static_cast<std::int64_t>(Cue(current.segment, 2)) - Cue(peeked->segment, 1));
    } else if (peeked && next.postExit == 1) {
      m.trigger = Cue(current.segment, 2);
    } else {
      m.trigger = -1;
    }
  } else {
    StartCurrent(rule);
  }
  m.currentState = m.targetState;
  m.previousPlaylist = m.currentPlaylist;
  m.currentPlaylist = p;
  m.previousElement = m.currentElement;
  m.currentElement = m.nextElement;
}

// Fills the current slot from nextElement and then works out its fade-in. With no next segment, a
// slot that still holds one plays out, and the music stops only if there is nothing left to play.
void NativeSubDecoder::StartCurrent(const TransitionRule* rule) {
  NativeMusicState& m = music_;
  SegmentSlot& slot = Current();
  const PlaylistElement& next = m.nextElement;
  const std::int64_t lateness = m.lateness;
  if (next.segment < 0) {
    slot.loopCount = 1;
    slot.loopsRemaining = 1;
    m.trigger = -1;
    if (slot.segment < 0 || m.activeCount == 0) {
      // Nothing plays and nothing follows: the music is over.
      m.active = false;
      return;
    }
    slot.state = kSlotPlayingOut;
    return;
  }
  slot.newSegment = 1;
  const std::int32_t segment = next.segment;
  slot.segment = segment;
  // A jump goes on at the frame the old segment had reached; start, exit and loop counters keep
  // their values.
  if (next.jumpMode == 1) {
    SetCurrentPosition(slot.position);
  } else {
    slot.start = next.preEntry == 1 ? Cue(segment, 0) : Cue(segment, 1);
    slot.exit = Cue(segment, 2);
    slot.loopCount = next.loopCount;
    slot.loopsRemaining = next.loopCount;
    slot.postExit = next.postExit;
    // A negative lateness means that the trigger was already passed: trigger 84000 at position
    // 84100 gives -100, and the new segment begins at its frame 100. A positive value is left for
    // RunSlot to turn into silence.
    slot.position = m.lateness < 0 ? Clamp32(-static_cast<std::int64_t>(m.lateness)) : slot.start;
    SetCurrentPosition(slot.position);
    // How late this start was is used up here; a later start must not inherit it.
    if (m.lateness < 0) m.lateness = 0;
    slot.state = kSlotPlaying;
  }
  // The context is missing on a first start and after RetirePrevious has taken it along; a slot
  // that is reused in place keeps its own.
  if (slot.context < 0) {
    slot.context = AcquireContext();
    slot.resync = 0;
  }
  // The fade-in.
  if (!rule) {
    ClearFade(slot.fade);
    return;
  }
  std::int64_t length = Frames(rule->fadeInTime);
  if (length <= 0) {
    ClearFade(slot.fade);
    return;
  }
  // `base` is the segment frame from which the room for the fade is measured, `delay` the number
  // of output frames before the fade begins.
  std::int64_t base = 0;
  std::int64_t delay = slot.fade.delay;
  if (rule->syncType == 0) {
    delay = Frames(rule->fadeInOffset - rule->fadeInTime);
    base = next.jumpMode != 0 ? slot.position : (next.preEntry == 0 ? Cue(segment, 1) : 0);
  } else if (rule->syncType == 6 && next.jumpMode == 0) {
    const std::int64_t e = Frames(rule->fadeInOffset);
    if (next.preEntry) {
      // The fade ends as the entry cue sounds, moved by the offset. With lateness 500, entry cue
      // 12000, length 4800 and offset 0, the delay is 7700 frames.
      delay = lateness + Cue(segment, 1) - length + e;
    } else {
      base = Cue(segment, 1);
      delay = lateness + e - length;
    }
  }
  // The part of the fade that would lie in the past is dropped: delay -1000 with length 4800
  // becomes 3800 frames starting now.
  if (delay < 0) {
    length += delay;
    delay = 0;
  }
  // On the last pass the fade must fit into the frames left, both ends included: base 92000 and
  // end 95999 leave 4000. With more passes to come there is no such limit.
  if (slot.loopsRemaining == 1) {
    const std::int64_t end = rule->postExit == 1 ? container_.LastCue(segment) : Cue(segment, 2);
    length = std::min(length, end - base + 1);
  }
  if (length <= 0) {
    ClearFade(slot.fade);
    return;
  }
  slot.fade.delay = Clamp32(delay);
  slot.fade.length = Clamp32(length);
  slot.fade.remaining = slot.fade.length;
  // The division truncates, so the ramp may end slightly below unity; MixSlot then clears the fade
  // and adds later frames unscaled.
  slot.fade.step = kNativeUnityGain / slot.fade.length;
  slot.fade.gain = 0;
}

// Drops the oldest segment and moves the previous one into its place, fading from its present gain
// to silence. Clearing previous.context afterwards keeps RetirePrevious from releasing the context
// that has just moved.
void NativeSubDecoder::RetireOldest(const TransitionRule* rule) {
  SegmentSlot& oldest = Oldest();
  SegmentSlot& previous = Previous();
  if (oldest.context >= 0) ReleaseContext(oldest.context);
  CopySlot(oldest, previous);
  oldest.newSegment = 1;
  previous.context = -1;
  if (oldest.state == kSlotPlaying) oldest.state = kSlotPlayingOut;
  // A slot without a fade gets 256 frames, a running fade keeps what it had left, and a rule's
  // fade-out time replaces either. The result is then capped at the frames the segment still has.
  std::int64_t length = 256;
  if (oldest.fade.length == 0) {
    oldest.fade.gain = kNativeUnityGain;
  } else {
    length = oldest.fade.remaining;
  }
  if (rule) length = Frames(rule->fadeOutTime);
  const std::int64_t end = oldest.postExit == 1 ? container_.LastCue(oldest.segment) : Cue(oldest.segment, 2);
  length = std::min(length, end - oldest.position + 1);
  oldest.fade.remaining = Clamp32(std::max<std::int64_t>(length, 0));
  // The guard keeps a zero count out of the division. The negative step is also how MixSlot
  // recognises a fade-out.
  if (length > 0) oldest.fade.step = -oldest.fade.gain / oldest.fade.remaining;
}

// Moves the current segment, with its context, into the previous slot and plans its fade-out.
// Without a rule it plays its last pass with no fade.
void NativeSubDecoder::RetirePrevious(const TransitionRule* rule) {
  SegmentSlot& previous = Previous();
  SegmentSlot& current = Current();
  if (previous.context >= 0) ReleaseContext(previous.context);
  CopySlot(previous, current);
  previous.newSegment = 1;
  current.context = -1;
  bool playOut = true;
  if (rule) {
    previous.postExit = static_cast<std::int32_t>(rule->postExit);
    const bool wasRunning = previous.fade.length > 0;
    std::int64_t length = Frames(rule->fadeOutTime);
    if (length <= 0) {
      ClearFade(previous.fade);
    } else {
      const std::int64_t offset = Frames(rule->fadeOutOffset);
      // `sync` is the segment frame the fade is timed from. For syncType 6 at position 40000, with
      // exit cue 96000 and offset -2000, the delay becomes 54000.
      std::int64_t sync = previous.position;
      std::int64_t delay = 0;
      const NativeCueList* cues = previous.segment >= 0 && previous.segment < container_.SegmentCount()
                                      ? &container_.cues[static_cast<std::size_t>(previous.segment)]
                                      : nullptr;
      switch (rule->syncType) {
        case 0:
          delay = offset;
          // A segment with passes left goes on looping under its fade, so the fade is not capped
          // by the segment's end and the loop counters stay untouched.
          if (previous.loopsRemaining != 1) playOut = false;
          break;
        case 4:
        case 5:
          // The next cue above the position (type 5: custom cues only).
          for (std::size_t i = rule->syncType == 4 ? 0 : 3; cues && i < cues->Size(); ++i) {
            // The first match in list order wins. With no cue above the position, sync stays at
            // the position and the delay is the bare offset.
            if ((*cues)[i] > previous.position) {
              sync = (*cues)[i];
              break;
            }
          }
          break;
        case 6:
          sync = Cue(previous.segment, 2);
          break;
        default:
          break;
      }
      if (rule->syncType != 0) delay = sync - previous.position + offset;
      if (delay < 0) {
        length += delay;
        delay = 0;
        if (length <= 0) {
          // The whole fade lay before the sync point: the slot plays on as it was.
          ClearFade(previous.fade);
          return;
        }
      }
      if (playOut) {
        const std::int64_t end = rule->postExit == 1 ? container_.LastCue(previous.segment) : Cue(previous.segment, 2);
        length = std::min(length, end - sync + 1);
      }
      if (length <= 0) {
        ClearFade(previous.fade);
      } else {
        previous.fade.delay = Clamp32(delay);
        previous.fade.length = Clamp32(length);
        previous.fade.remaining = previous.fade.length;
        // A slot caught in the middle of a fade starts from its present gain, so the volume does
        // not jump.
        if (!wasRunning) previous.fade.gain = kNativeUnityGain;
        previous.fade.step = -previous.fade.gain / previous.fade.length;
      }
    }
  } else {
    ClearFade(previous.fade);
  }
  // With one pass remaining and this state, RunSlot finishes the slot at its end instead of
  // seeking back.
  if (playOut) {
    if (previous.state >= kSlotPlaying) previous.state = kSlotPlayingOut;
    previous.loopCount = 1;
    previous.loopsRemaining = 1;
  }
}

// Runs after mixing, because RunSlot and MixSlot only mark slots as ended. Cut slots have already
// left activeCount, finished ones leave it here, and the end of the slot at index 0 stops the
// music.
void NativeSubDecoder::ReleaseEndedSlots() {
  NativeMusicState& m = music_;
  for (std::int32_t r = 0; r < 3; ++r) {
    SegmentSlot& slot = m.slots[r];
    if (slot.state != kSlotCut && slot.state != kSlotFinished) continue;
    if (slot.context >= 0) ReleaseContext(slot.context);
    if (slot.state == kSlotFinished) m.activeCount = std::max(0, m.activeCount - 1);
    if (r == 0) m.active = false;
    slot = IdleSlot(r + 1);
  }
}

// Returns the bytes produced, which may be fewer than asked. The request is rounded down to whole
// frames: 4098 bytes in stereo become 1024 frames, or 4096 bytes.
std::int32_t NativeSubDecoder::Decode(std::int16_t* buffer, std::int32_t bytes) {
  NativeMusicState& m = music_;
  if (!HasFormat() || !buffer || bytes <= 0) return 0;
  const std::int32_t frameBytes = channels_ * 2;
  const std::int32_t frames = bytes / frameBytes;
  bytes = frames * frameBytes;
  SegmentSlot& current = Current();
  // The trigger counts on the last pass alone; earlier loops run across the same position without
  // advancing.
  if (m.trigger >= 0 && current.loopsRemaining == 1 &&
      static_cast<std::int64_t>(frames) + current.position >= m.trigger) {
    // With trigger 84000, position 83500 and 1024 frames wanted, the lateness is 500: the next
    // segment enters 500 frames into this buffer.
    m.lateness = Clamp32(static_cast<std::int64_t>(m.trigger) - current.position);
    AdvanceSegment();
  }
  std::int32_t n = 0;
  // A single slot without a fade is written straight to the buffer; everything else needs the
  // accumulator.
  if (m.activeCount >= 2 || (m.activeCount == 1 && Current().fade.remaining > 0)) {
    n = MixMultipleSegments(buffer, bytes);
  } else if (m.activeCount == 1) {
    n = RunSlot(buffer, bytes, Current(), false);
  }
  ReleaseEndedSlots();
  return n;
}

// Takes the same path as Decode with null buffers, so positions, loops, fades and segment changes
// move on while no samples are written.
void NativeSubDecoder::Skip(std::int32_t bytes) {
  NativeMusicState& m = music_;
  if (!HasFormat() || bytes <= 0) return;
  const std::int32_t frameBytes = channels_ * 2;
  const std::int32_t frames = bytes / frameBytes;
  bytes = frames * frameBytes;
  // The same trigger rule as Decode, so that skipping after a restore lands exactly where
  // uninterrupted decoding would have been.
  SegmentSlot& current = Current();
  if (m.trigger >= 0 && current.loopsRemaining == 1 &&
      static_cast<std::int64_t>(frames) + current.position >= m.trigger) {
    m.lateness = Clamp32(static_cast<std::int64_t>(m.trigger) - current.position);
    AdvanceSegment();
  }
  if (m.activeCount == 1 && Current().fade.remaining == 0) {
    RunSlot(nullptr, bytes, Current(), false);
  } else if (m.activeCount >= 1) {
    for (SegmentSlot* slot : {&Oldest(), &Previous()}) {
      if (slot->state >= kSlotPlaying) MixSlot(*slot, nullptr, RunSlot(nullptr, bytes, *slot, false), nullptr);
    }
    MixSlot(Current(), nullptr, RunSlot(nullptr, bytes, Current(), true), nullptr);
  }
  ReleaseEndedSlots();
  // Positions have moved without decoded output, so the slots still playing must reposition their
  // contexts before the next read.
  for (SegmentSlot& slot : m.slots) {
    if (slot.state >= kSlotPlaying) MarkForResync(slot);
  }
}

std::int32_t NativeSubDecoder::MixMultipleSegments(std::int16_t* buffer, std::int32_t bytes) {
  const std::size_t samples = static_cast<std::size_t>(bytes / 2);
  std::int32_t* accumulator = t_accumulator.Get(samples);
  if (!accumulator) {
    // Without an accumulator all slots are ended, and ReleaseEndedSlots then clears them and stops
    // the music.
    for (SegmentSlot& slot : music_.slots) slot.state = kSlotFinished;
    return 0;
  }
  std::memset(accumulator, 0, samples * sizeof(std::int32_t));
  std::int32_t produced = 0;
  // The output buffer serves as scratch space for each slot in turn. The older slots run first:
  // running the current one may shift it into the previous slot, which would then be run again for
  // the same buffer.
  for (SegmentSlot* slot : {&Oldest(), &Previous()}) {
    if (slot->state < kSlotPlaying) continue;
    const std::int32_t n = RunSlot(buffer, bytes, *slot, false);
    MixSlot(*slot, buffer, n, accumulator);
    produced = std::max(produced, n);
  }
  const std::int32_t n = RunSlot(buffer, bytes, Current(), true);
  MixSlot(Current(), buffer, n, accumulator);
  produced = std::max(produced, n);
  // Sums may exceed 16 bits until here: 30000 + 10000 is clamped to 32767. Frames that no slot
  // produced are still zero and come out as silence.
  for (std::size_t i = 0; i < samples; ++i) {
    buffer[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(accumulator[i], -32768, 32767));
  }
  return produced;
}

// Splits the samples into delay, ramp and rest. A fade-in with delay 300 and 500 frames remaining
// takes 1024 frames as 300 silent, 500 ramped and 224 at full gain. A null accumulator moves the
// fade on without sound.
void NativeSubDecoder::MixSlot(SegmentSlot& slot, const std::int16_t* samples, std::int32_t bytes,
                               std::int32_t* accumulator) {
  const std::int32_t channels = channels_;
  std::int32_t f = bytes / (channels * 2);
  std::int32_t at = 0;  // first frame not yet mixed
  SegmentFade& fade = slot.fade;
  const auto addUnity = [&](std::int32_t from, std::int32_t count) {
    if (!accumulator) return;
    for (std::int32_t i = from * channels; i < (from + count) * channels; ++i) accumulator[i] += samples[i];
  };
  const std::int32_t d0 = fade.delay;
  fade.delay = std::max(0, d0 - f);
  if (d0 > 0) {
    const std::int32_t k = std::min(d0, f);
    // A fade-out that has not begun plays at full gain; a fade-in that has not begun is silent.
    if (fade.step < 0) addUnity(0, k);
    at += k;
    f -= k;
  }
  if (fade.remaining > 0 && f > 0) {
    const std::int32_t k = std::min(fade.remaining, f);
    // The oldest slot reaches silence by the end of this buffer.
    if (fade.remaining > f && slot.role == kRoleOldest) fade.step = -fade.gain / f;
    std::int32_t gain = fade.gain;
    if (accumulator) {
      for (std::int32_t i = 0; i < k; ++i) {
        // The two shifts together divide by 2^30; doing one before the multiplication keeps the
        // product small. A gain of 2^29 gives 16384, which turns a sample of 1000 into 500.
        const std::int32_t g = gain >> 15;
        for (std::int32_t c = 0; c < channels; ++c) {
          const std::size_t s = static_cast<std::size_t>((at + i) * channels + c);
          accumulator[s] += (samples[s] * g) >> 15;
        }
        gain += fade.step;
      }
    } else {
      gain = Clamp32(static_cast<std::int64_t>(gain) + static_cast<std::int64_t>(fade.step) * k);
    }
    fade.gain = gain;
    fade.remaining = std::max(0, fade.remaining - k);
    at += k;
    f -= k;
  }
  // Slots that had no fade also arrive here and are added whole. The step's sign must be read
  // before the fade is cleared; after a completed fade-out the rest of the samples is dropped.
  if (fade.remaining == 0) {
    const bool fadingOut = fade.step < 0;
    ClearFade(fade);
    if (fadingOut) {
      slot.state = kSlotFinished;
    } else if (f > 0) {
      addUnity(at, f);
    }
  }
  if (slot.role == kRoleOldest) slot.state = kSlotFinished;
}

// Fills the buffer across loops, post-exit tails and, for the current slot, following segments,
// and returns the bytes produced. After the first of several passes the start moves to the entry
// cue, so later passes leave out the pre-entry.
std::int32_t NativeSubDecoder::RunSlot(std::int16_t* buffer, std::int32_t bytes, SegmentSlot& slot, bool asCurrent) {
  NativeMusicState& m = music_;
  const std::int32_t wanted = bytes / (channels_ * 2);
  std::int32_t produced = 0;
  // The new segment waits for its trigger point inside this buffer while the older slots sound
  // from the beginning.
  if (asCurrent && m.lateness > 0) {
    const std::int32_t silence = std::min(m.lateness, wanted);
    if (buffer) std::memset(buffer, 0, static_cast<std::size_t>(silence) * static_cast<std::size_t>(channels_) * 2);
    produced = silence;
    m.lateness = 0;
  }
  int emptyPasses = 0;
  while (produced < wanted && !error_ && slot.segment >= 0 && slot.state >= kSlotPlaying) {
    const std::int32_t end = ReadEnd(slot);
    if (slot.position <= end) {
      const std::int32_t ask = static_cast<std::int32_t>(
          std::min<std::int64_t>(wanted - produced, static_cast<std::int64_t>(end) - slot.position + 1));
      const std::int32_t got =
          ReadFrames(slot, buffer ? buffer + static_cast<std::ptrdiff_t>(produced) * channels_ : nullptr, ask);
      // A negative result ends the music without marking an error. Zero frames where some were due
      // is an error, since the loop could not make progress.
      if (got < 0) {
        m.active = false;
        break;
      }
      if (got == 0) {
        error_ = true;
        slot.state = kSlotFinished;
        break;
      }
      produced += got;
      emptyPasses = 0;
      if (slot.position <= ReadEnd(slot)) continue;
    } else if (++emptyPasses > kMaxEmptyPasses) {
      error_ = true;
      slot.state = kSlotFinished;
      break;
    }
    // The slot has passed its exit.
    if (slot.loopCount > 1 && slot.loopsRemaining == slot.loopCount) slot.start = Cue(slot.segment, 1);
    const std::int32_t loopsBefore = slot.loopsRemaining;
    // A loop count of 0 or less never counts down to 1, so the segment repeats without end; the
    // guard keeps the counter from overflowing.
    if (slot.loopsRemaining != INT32_MIN) --slot.loopsRemaining;
    if (loopsBefore == 1) {
      // The exit is raised before AdvanceSegment so that the copy handed to the previous slot
      // still has its tail to play.
      if (slot.postExit) slot.exit = container_.LastCue(slot.segment);
      if (asCurrent || slot.role == kRoleCurrent) {
        AdvanceSegment();
        if (!m.active) break;
        // The current slot now holds the next segment and decoding goes on into the same buffer,
        // or nothing follows and it plays out what is left of it.
        if (m.currentElement.segment >= 0) continue;
      }
    }
    if (slot.position <= ReadEnd(slot)) continue;  // a post-exit tail follows
    if (slot.state == kSlotPlaying && slot.loopsRemaining != 0) {
      if (SeekSlot(-1, slot) < 0 || error_) {
        if (!error_) slot.state = kSlotFinished;
        break;
      }
    } else {
      slot.state = kSlotFinished;
      break;
    }
  }
  if (slot.role == kRoleOldest) slot.state = kSlotFinished;
  return produced * channels_ * 2;
}

}  // namespace pell

namespace pell {

void NativeSubDecoder::SaveState(NativeSubDecoderState& state) const {
  if (state.playlists) state.playlists->CopyFrom(*playlists_);
  // Copied whole, context indexes included, so the coding's own part has to be saved along with
  // it.
  state.music = music_;
  SaveCoding(state);
}

void NativeSubDecoder::RestoreState(const NativeSubDecoderState& state) {
  if (state.playlists) playlists_->CopyFrom(*state.playlists);
  // Restored before RestoreCoding, so that the coding finds the restored slots in place.
  music_ = state.music;
  RestoreCoding(state);
}

}  // namespace pell
