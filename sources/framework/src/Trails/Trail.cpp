/*
 * Grows and ages one ribbon. AddSegment appends at the newest end of the ring, and Update walks
 * from the newest point to the oldest, moving edges, mixing colours and cutting the tail at the
 * first point that has run out. AddSegment and CutAt adjust totalLength by the lengths of the
 * points they add or remove, while Update also lets it shrink with time. The mixing helpers treat
 * all four bytes alike, so a mix changes alpha along with the colour.
 */
#include "Trails/Trail.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour with every channel multiplied by k, truncated and clamped to 0..255.
std::uint32_t Scale(std::uint32_t colour, float k) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float p = static_cast<float>((colour >> shift) & 0xFFu) * k;
    // The test is written as !(p > 0) so that a NaN product also becomes 0; converting NaN or an
    // out-of-range float to an integer is undefined.
    const std::uint32_t q = !(p > 0.0f) ? 0u : p >= 255.0f ? 255u : static_cast<std::uint32_t>(p);
    out |= q << shift;
  }
  return out;
}

// Channel-wise sum clamped to 255.
std::uint32_t Add(std::uint32_t x, std::uint32_t y) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sum = ((x >> shift) & 0xFFu) + ((y >> shift) & 0xFFu);
    out |= std::min(sum, 255u) << shift;
  }
  return out;
}

// The colour with its alpha byte replaced by alpha · 255 (alpha clamped to 0..1).
std::uint32_t WithAlpha(std::uint32_t colour, float alpha) {
  const float a = !(alpha > 0.0f) ? 0.0f : std::min(alpha, 1.0f);
  return (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a * 255.0f) << 24);
}

void Lerp(const float from[3], const float to[3], float t, float out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = from[k] * (1.0f - t) + to[k] * t;
}

// a / b, or `whenZero` when b is 0 (a time or distance of 0 means "at once").
float Ratio(float a, float b, float whenZero) { return b != 0.0f ? a / b : whenZero; }

}  // namespace

// Both products are truncated before the sum: 255 mixed with 255 at f = 0.5 gives 127 + 127 = 254.
std::uint32_t TrailMix(std::uint32_t x, std::uint32_t y, float f) { return Add(Scale(x, 1.0f - f), Scale(y, f)); }

// The minimum capacity of 0 keeps an empty trail from reserving room for all kMaxPoints points up
// front.
Trail::Trail() : points(boost::circular_buffer_space_optimized<TrailPoint>::capacity_type(kMaxPoints, 0)) {}

void Trail::AddSegment(const float a[3], const float b[3], float alpha) {
  const float mid[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
  float d = 0.0f;
  std::uint32_t age = 0;
  if (!points.empty()) {
    const TrailPoint& last = points.back();
    float dot = 0.0f;
    for (int k = 0; k < 3; ++k) dot += (last.edgeA[k] - a[k]) * (last.edgeB[k] - b[k]);
    // Not moved, or the two ends moved against each other: nothing to add.
    if (dot <= 0.0f) return;
    const float dx = last.centre[0] - mid[0], dy = last.centre[1] - mid[1], dz = last.centre[2] - mid[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    d = std::sqrt(d2);
    // A step too small to keep: the new point takes the newest one's place and age.
    if (d2 < 0.010000001f && last.segLen <= 0.1f) {
      // last refers into the ring, so its age and length must be read before pop_back destroys it.
      age = last.age;
      totalLength -= last.segLen;
      points.pop_back();
    }
  }
  totalLength += d;

  TrailPoint point;
  point.segLen = d;
  point.colourA = WithAlpha(colour1, alpha);
  point.colourB = WithAlpha(colour2, alpha);
  for (int k = 0; k < 3; ++k) {
    point.centre[k] = mid[k];
    point.rawA[k] = a[k];
    point.rawB[k] = b[k];
    // With widening on, a point starts without width, both edges at its centre, and Update spreads
    // them towards rawA and rawB.
    point.edgeA[k] = widenInMs != 0 ? mid[k] : a[k];
    point.edgeB[k] = widenInMs != 0 ? mid[k] : b[k];
  }
  point.age = age;
  point.fadeTime = 0;
  // A full ring drops its oldest point, and its length with it: the strip's texture coordinates
  // run over the kept points' lengths.
  if (points.full()) totalLength -= points.front().segLen;
  points.push_back(point);
}

void Trail::Update(std::int32_t dtMs) {
  if (points.empty() || totalLength <= 0.0f) return;
  const float dt = static_cast<float>(dtMs);
  totalLength = std::max(0.0f, totalLength - dt * 0.001f * shrinkSpeed);
  timer += static_cast<std::uint32_t>(dtMs);

  float distance = 0.0f;
  // distance is summed from the newest end and includes the point's own segLen: lengths 2, 3, 4
  // from oldest to newest give 4, then 7, then 9. Points not yet visited are older, so a cut
  // removes them too and ends the walk.
  for (std::size_t i = points.size(); i-- > 0;) {
    TrailPoint& p = points[i];
    p.age += static_cast<std::uint32_t>(dtMs);
    const float age = static_cast<float>(p.age);

    if (widenInMs != 0 && p.age <= widenInMs) {
      const float t = age / static_cast<float>(widenInMs);
      Lerp(p.centre, p.rawA, t, p.edgeA);
      Lerp(p.centre, p.rawB, t, p.edgeB);
    }
    if (narrowMs != 0 && p.age > narrowDelayMs) {
      // With narrowDelayMs 500 and narrowMs 200, an age of 600 gives t = 0.5. These edges replace
      // what the widening step wrote in this update.
      const float t = std::min((age - static_cast<float>(narrowDelayMs)) / static_cast<float>(narrowMs), 1.0f);
      Lerp(p.rawA, p.centre, t, p.edgeA);
      Lerp(p.rawB, p.centre, t, p.edgeB);
      if (t >= 1.0f) return CutAt(i);
    }

    distance += p.segLen;
    if (distance > kMaxLength) return CutAt(i);

    if (distance >= fadeOutStartDist) {
      float f = 0.0f;
      if (fadeOutByDistance) {
        if (fadeOutDist == 0.0f) return CutAt(i);
        f = (distance - fadeOutStartDist) / fadeOutDist;
      } else {
        // The colour-in branch adds to the same fadeTime, so time gathered there counts towards
        // fadeOutMs.
        p.fadeTime += static_cast<std::uint32_t>(dtMs);
        f = Ratio(static_cast<float>(p.fadeTime), static_cast<float>(fadeOutMs), 1.0f);
      }
      if (!(f < 1.0f)) return CutAt(i);
      // The mix starts from the point's current colour, so it builds up over successive updates.
      p.colourA = TrailMix(p.colourA, endColour, f);
      p.colourB = TrailMix(p.colourB, endColour, f);
    } else if (distance >= colourInEnd || distance <= colourInStart) {
      p.colourA = TrailMix(p.colourA, colour1, 0.5f);
      p.colourB = TrailMix(p.colourB, colour2, 0.5f);
    } else {
      float f = 1.0f;
      if (colourInByDistance) {
        if (colourInEnd == 0.0f) continue;
        f = (distance - colourInStart) / colourInEnd;
      } else {
        p.fadeTime += static_cast<std::uint32_t>(dtMs);
        f = Ratio(static_cast<float>(p.fadeTime), static_cast<float>(colourInMs), 1.0f);
      }
      // Here the colour is mixed afresh from endColour, so it depends on f alone and not on
      // earlier updates.
      if (f < 1.0f) {
        p.colourA = TrailMix(endColour, colour1, f);
        p.colourB = TrailMix(endColour, colour2, f);
      }
    }
  }
}

// totalLength and timer keep their values; TrailPool::Acquire zeroes them itself.
void Trail::Reset() { points.clear(); }

void Trail::CutAt(std::size_t index) {
  // The lengths are taken off first, while the points still exist.
  for (std::size_t i = 0; i <= index; ++i) totalLength -= points[i].segLen;
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(index + 1));
}
