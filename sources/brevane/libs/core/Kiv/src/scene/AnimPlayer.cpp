/*
 * Moves a model's integer animation clock forward, carrying the 16.16 remainder between steps, and
 * lets jumps of a player that is not secondary update the owner's root motion.
 */
#include "scene/AnimPlayer.h"

#include <algorithm>

#include "scene/Model.h"

namespace kiv::scene {

namespace {

// Two's-complement addition (the player's counters wrap instead of overflowing).
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void AnimPlayer::Advance(std::int32_t ms) {
  // From a fraction of 0, speed 0x18000 and 3 ms give 0x48000: 4 whole frames, with 0x8000 kept
  // for the next call.
  const std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(speed) * static_cast<std::uint32_t>(ms) +
                                                   static_cast<std::uint32_t>(fraction));
  fraction = t & 0xFFFF;
  previousFrame = frame;
  const std::int32_t whole = t >> 16;
  frame = Add(frame, whole);
  elapsed = Add(elapsed, whole);
  if (frame < endFrame) return;
  wrapped = 1;
  if (looping) {
    ++loops;
    const std::int64_t span = static_cast<std::int64_t>(endFrame) - startFrame;
    const std::int64_t over = static_cast<std::int64_t>(frame) - endFrame;
    // In a range of 100 to 200, frame 230 is 30 over and becomes 130. The remainder covers steps
    // longer than the range; an empty range goes to startFrame, which avoids dividing by zero.
    frame = span >= 1 ? static_cast<std::int32_t>(startFrame + over % span) : startFrame;
  } else {
    frame = endFrame;
    playing = 0;
  }
}

void AnimPlayer::Restart() {
  loops = 0;
  wrapped = 0;
  frame = 0;
  previousFrame = -1;
  playing = 1;
  if (!secondary && owner) owner->UpdateRootMotion(false);
}

void AnimPlayer::SetFrame(std::int32_t newFrame) {
  if (newFrame != frame) {
    previousFrame = frame;
    frame = std::max(startFrame, std::min(newFrame, endFrame));
  }
  if (!secondary && owner) owner->UpdateRootMotion(false);
}

}  // namespace kiv::scene
