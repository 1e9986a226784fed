#pragma once
// KeyTrack: keys sorted by time (milliseconds) with a value of N floats, a tension and a bias,
// evaluated at any time with one interpolation kind. Tracks of 3 floats hold positions, of 1 float
// widths, of 4 floats orientations (x, y, z, w): these start from the identity, and their linear
// and Catmull-Rom kinds interpolate spherically.
#include <array>
#include <cstdint>
#include <vector>

enum PathInterpKind : std::int32_t {
  kInterpStep = 0,
  kInterpLinear = 1,
  kInterpCubic = 2,
  kInterpCatmullRom = 3,
  kInterpSpline = 4,  // Kochanek-Bartels: tension and bias per key
};

template <int N>
class KeyTrack {
 public:
  struct Key {
    std::array<float, N> value{};
    std::int32_t time = 0;
    float tension = 0.0f;
    float bias = 0.0f;
  };

  // The value at time a: the first key's before the first key, the last key's after the last,
  // otherwise interpolated between the keys around a (their neighbours give the tangents; at the
  // ends a key stands in for its missing neighbour). Without keys: zero (the identity rotation).
  void Evaluate(std::int32_t a, float out[N]) const;

  std::int32_t kind = kInterpLinear;
  std::vector<Key> keys;  // sorted by time, no two with the same time
};

extern template class KeyTrack<1>;
extern template class KeyTrack<3>;
extern template class KeyTrack<4>;
