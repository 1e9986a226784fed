#pragma once
// The engine's random generator: a 32-bit linear congruential generator. Emitters seed theirs from
// the millisecond clock and draw random gain and pitch from it; decoders draw their own choices.
#include <cstdint>

namespace pell {

class EngineRandom {
 public:
  explicit EngineRandom(std::uint32_t seed = 0) { Seed(seed); }

  void Seed(std::uint32_t seed) {
    seed_ = seed;
    state_ = seed;
  }
  // state = state * 1103515245 + 12345 (mod 2^32); returns the new state.
  std::uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_;
  }
  // The next value divided by 2^32, in [0, 1).
  float NextFloat() {
    const float value = static_cast<float>(static_cast<double>(Next()) * (1.0 / 4294967296.0));
    // Rounding to float can reach 1 for the largest states; the range stays open at 1.
    return value < 1.0f ? value : 0.99999994f;
  }

  std::uint32_t GetSeed() const { return seed_; }
  std::uint32_t GetState() const { return state_; }

 private:
  std::uint32_t seed_ = 0;
  std::uint32_t state_ = 0;
};

}  // namespace pell
