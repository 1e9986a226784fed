/*
 * Moves a sprite's play position and measures what its movie covers. Advance either steps the time
 * within the current movie or, while commands are queued, leaves it to RunQueue, which takes bank,
 * movie and time from the front command. Frame bounds come from the same layer grids that the
 * renderer draws; movie bounds join them over time, and the source rectangle falls back to those
 * of the current frame.
 */
#include "WickLoader/SpriteDesc.h"

#include <algorithm>

#include "WickLoader/SpriteRenderer.h"

namespace {

// Hold commands count frames at 30 per second.
constexpr double kMillisecondsPerFrame = 33.333332;

// A missing movie counts as one millisecond long, which also keeps the modulo in RunQueue from
// dividing by zero.
std::uint32_t LengthOf(const SpriteDesc& d) {
  const SpriteMovie* m = d.Movie();
  return m ? m->length : 1;
}

}  // namespace

// The loop, paused and wrapped flags and the queue are not compared, so equal descriptions may
// still advance differently.
bool SpriteDesc::Equals(const SpriteDesc& other) const {
  return bank == other.bank && material.Equals(other.material) && movie == other.movie && time == other.time &&
         colour == other.colour && pivotFactor == other.pivotFactor;
}

void SpriteDesc::Advance(std::uint32_t ms) {
  if (paused) return;
  wrapped = 0;
  if (!queue.empty()) {
    RunQueue(ms);
    return;
  }
  if (!bank) return;
  const std::uint64_t length = LengthOf(*this);
  // Summed in 64 bits, so a large time plus ms cannot overflow before the comparison.
  const std::uint64_t t = static_cast<std::uint64_t>(time) + ms;
  if (length <= 1) {
    time = 0;
  } else if (t > length - 1) {
    if (loop) {
      // Times run from 0 to length - 1: with length 100, time 90 and ms 25, the new time is 115 %
      // 100 = 15.
      time = static_cast<std::uint32_t>(t % length);
      wrapped = 1;
    } else {
      time = static_cast<std::uint32_t>(length - 1);
    }
  } else {
    time = static_cast<std::uint32_t>(t);
  }
}

void SpriteDesc::RunQueue(std::uint32_t ms) {
  // A finished command hands the rest of the elapsed time to the next one, which runs at once.
  while (!queue.empty()) {
    SpritePlayCommand& command = queue.front();
    bank = command.bank;
    movie = command.movie;
    if (!bank) return;
    queueElapsed = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{queueElapsed} + ms, UINT32_MAX));
    // The update's time is counted once; later turns of the loop work only on what is left in
    // queueElapsed.
    ms = 0;
    if (command.kind == SpritePlayCommand::kHoldFrame) {
      time = static_cast<std::uint32_t>(std::min(command.frame * kMillisecondsPerFrame, double{UINT32_MAX}));
      if (command.duration == 0 || queueElapsed <= command.duration) return;
      // With a duration of 100 and 120 elapsed, the next command starts with 20.
      queueElapsed -= command.duration;
      queue.pop_front();
      continue;
    }
    const std::uint32_t length = LengthOf(*this);
    if (command.loops == 0) {
      // Keeping the elapsed time within one length changes no position and cannot overflow.
      queueElapsed %= length;
      time = queueElapsed;
      return;
    }
    time = queueElapsed;
    if (queueElapsed <= length) return;
    queueElapsed -= length;
    if (--command.loops != 0) return;
    queue.pop_front();
  }
}

SpriteRect SpriteDesc::GetFrameBounds(std::uint32_t t, const SpriteTransform& transform) const {
  SpriteMovie* m = Movie();
  if (!m) return kEmptyBounds;
  bool any = false;
  SpriteRect box;
  for (SpriteLayer& layer : m->layers) {
    const SpriteModule* module = bank->Module(layer.module);
    if (!module) continue;
    // Measured with a pivot factor of 1, whatever the description's own factor is, so bounds kept
    // in the movie suit every description that shares it.
    const SpriteLayerGrid grid = SpriteRenderer::LayerGrid(*module, layer, layer.Evaluate(t), transform, 1.0f);
    for (const Vec2& p : {grid.point[0][0], grid.point[0][3], grid.point[3][0], grid.point[3][3]}) {
      if (!any) {
        box = {p.x, p.y, p.x, p.y};
        any = true;
      }
      box.minX = std::min(box.minX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxX = std::max(box.maxX, p.x);
      box.maxY = std::max(box.maxY, p.y);
    }
  }
  return any ? box : kEmptyBounds;
}

SpriteRect SpriteDesc::GetMovieBounds(const SpriteTransform& transform) const {
  SpriteMovie* m = Movie();
  if (!m || m->layers.empty()) return kEmptyBounds;
  // Measuring evaluates every layer at every millisecond; under the identity transform the
  // answer depends on the movie alone and is kept with it.
  const bool plain = transform == SpriteTransform{};
  if (plain && m->keptBounds) return *m->keptBounds;
  // A layer's module does not change with time, so either all frames give kEmptyBounds or none
  // does.
  SpriteRect box = GetFrameBounds(0, transform);
  for (std::uint32_t t = 1; t < m->length; ++t) {
    const SpriteRect frame = GetFrameBounds(t, transform);
    box.minX = std::min(box.minX, frame.minX);
    box.minY = std::min(box.minY, frame.minY);
    box.maxX = std::max(box.maxX, frame.maxX);
    box.maxY = std::max(box.maxY, frame.maxY);
  }
  if (plain) m->keptBounds = box;
  return box;
}

SpriteRect SpriteDesc::GetSourceRect() const {
  const SpriteMovie* m = Movie();
  if (!m) return {};
  if (m->hasRectangle) return {m->rectangle[0], m->rectangle[1], m->rectangle[2], m->rectangle[3]};
  return GetFrameBounds(time, SpriteTransform{});
}
