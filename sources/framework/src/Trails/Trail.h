#pragma once
// Ribbon trails: a ring of points, one per emitter movement, each with the two edge positions the
// owner gave, colours and timers. New points widen in, old ones fade out by time or by distance
// and the ribbon is cut 50 units behind its newest point. The trail pool (TrailPool.h) keeps 256
// trails, updates the taken ones every frame and draws them as strips of quads.
//
// Colours are 32-bit words with the bytes R, G, B, A in memory order (0xAABBGGRR as a number).
#include <cstdint>

#include <boost/circular_buffer.hpp>

#include "video/technique/Material.h"

struct TrailPoint {
  float segLen = 0;
  std::uint32_t colourA = 0;
  std::uint32_t colourB = 0;
  float centre[3] = {0, 0, 0};
  float rawA[3] = {0, 0, 0};
  float rawB[3] = {0, 0, 0};
  float edgeA[3] = {0, 0, 0};
  float edgeB[3] = {0, 0, 0};
  std::uint32_t age = 0;
  std::uint32_t fadeTime = 0;
};

class Trail {
 public:
  static constexpr std::uint32_t kMaxPoints = 1024;
  static constexpr float kMaxLength = 50.0f;

  Trail();

  // Adds a point for the emitter positions a and b; alpha (0 to 1) becomes the new point's alpha.
  void AddSegment(const float a[3], const float b[3], float alpha);
  // Ages, widens, narrows, fades and cuts the points by the frame time.
  void Update(std::int32_t dtMs);
  // Removes every point.
  void Reset();

  std::uint8_t visible = 1;
  float totalLength = 0;
  std::uint32_t timer = 0;
  std::uint32_t colour1 = 0xFFFFFFFFu;
  std::uint32_t colour2 = 0xFFFFFFFFu;
  std::uint32_t endColour = 0;
  std::uint32_t colourInMs = 1000;
  std::uint32_t fadeOutMs = 1000;
  float shrinkSpeed = 1.0f;
  std::uint32_t widenInMs = 0;
  std::uint32_t narrowDelayMs = 0;
  std::uint32_t narrowMs = 0;
  float colourInEnd = 0;
  float fadeOutDist = 0;
  float colourInStart = 0;
  float fadeOutStartDist = 0;
  kiv::video::Material material;
  std::uint8_t layer = 0;
  std::uint8_t colourInByDistance = 0;
  std::uint8_t fadeOutByDistance = 0;
  // Oldest first. The storage grows by doubling up to kMaxPoints; when full, a new point replaces
  // the oldest.
  boost::circular_buffer_space_optimized<TrailPoint> points;

 private:
  // Removes the point at index and every older one.
  void CutAt(std::size_t index);
};

// Channel-wise x·(1 − f) + y·f of two colours, each product truncated and clamped to 0..255.
std::uint32_t TrailMix(std::uint32_t x, std::uint32_t y, float f);
