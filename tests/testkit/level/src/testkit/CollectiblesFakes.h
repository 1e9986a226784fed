#pragma once
// Stand-ins for the collectibles' tests: a collector that stands (or moves) where the test puts it
// and counts its magnet time, and a pullable object that records how a magnet treats it.
#include <array>
#include <cstdint>

#include "Entities/Collectibles/Collector.h"
#include "Entities/Collectibles/Magnetizable.h"

namespace collectibles_test {

class FakeCollector : public Collector {
 public:
  explicit FakeCollector(float x = 0.0f, float y = 0.0f, float z = 0.0f) : position{x, y, z} {}
  // The position now, or after lookAhead seconds at the collector's velocity.
  void GetPosition(float lookAhead, float out[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = position[i] + velocity[i] * lookAhead;
  }
  void OnMagnetStart() override {
    ++starts;
    Collector::OnMagnetStart();
  }
  void OnMagnetEnd() override {
    ++ends;
    Collector::OnMagnetEnd();
  }

  std::array<float, 3> position;
  std::array<float, 3> velocity = {0, 0, 0};
  int starts = 0;
  int ends = 0;
};

class FakePullable : public Magnetizable {
 public:
  explicit FakePullable(float x = 0.0f, float y = 0.0f, float z = 0.0f, std::uint32_t mask = 1) : position{x, y, z} {
    magnetMask = mask;
  }
  bool CanBeAttracted() override { return attractable; }
  void GetPosition(float out[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = position[i];
  }
  void SetPosition(const float p[3]) override {
    for (int i = 0; i < 3; ++i) position[i] = p[i];
    ++moves;
  }
  void OnAttracted() override { ++attracted; }
  void SetAttracted() override { attractable = false; }

  std::array<float, 3> position;
  bool attractable = true;
  int moves = 0;
  int attracted = 0;
};

}  // namespace collectibles_test
