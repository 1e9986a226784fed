#pragma once
// Random numbers of the particle module.
//
// The shared generator: xorshift over four signed 64-bit words, one process-wide instance that the
// game seeds at start-up with SeedInstance (main thread only, not locked). The per-object generator: a 32-bit seed
// multiplied by 16807 modulo 2^32 per step; several values are taken from one seed at once through
// the powers of 16807.
#include <cstdint>
#include <cstring>

namespace ps {

class SharedRandom {
 public:
  SharedRandom() = default;
  SharedRandom(std::int64_t s0, std::int64_t s1, std::int64_t s2, std::int64_t s3) { Seed(s0, s1, s2, s3); }
  void Seed(std::int64_t s0, std::int64_t s1, std::int64_t s2, std::int64_t s3) {
    s_[0] = s0, s_[1] = s1, s_[2] = s2, s_[3] = s3;
  }
  // One step of the generator, without the rejection of all-ones low words.
  std::int64_t Step();
  // A draw: steps again while the low 31 bits come out all ones.
  std::int64_t Next();

  // The process-wide generator.
  static SharedRandom& Instance();
  // Seeds the process-wide generator as the game does at start-up: the time of day in
  // milliseconds and three fixed words. Tests seed it with a fixed time.
  static void SeedInstance(std::int64_t timeOfDayMs);

 private:
  std::int64_t s_[4] = {0x2545F4914F6CDD1DLL, 0x1B873593LL, 0x6C8E9CF570932BD5LL, 0x5851F42D4C957F2DLL};
};

// Multipliers of the per-object generator: 16807^1 .. 16807^4 modulo 2^32.
constexpr std::uint32_t kMul1 = 16807u;
constexpr std::uint32_t kMul2 = 282475249u;
constexpr std::uint32_t kMul3 = 1622647863u;
constexpr std::uint32_t kMul4 = 3095271137u;

// A value in [-1, 1) from 32 random bits.
inline float SignedUnit(std::uint32_t x) {
  const std::uint32_t bits = (x & 0x7FFFFFu) | 0x40000000u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f - 3.0f;
}
// A value in [0, 1) from 32 random bits.
inline float Unit(std::uint32_t x) { return SignedUnit(x) * 0.5f + 0.5f; }

// A fresh seed for a new shape or Brownian force.
inline std::uint32_t FreshSeed() { return static_cast<std::uint32_t>(SharedRandom::Instance().Next() & 0x7FFFFFFF); }

}  // namespace ps
