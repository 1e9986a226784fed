#pragma once
// GameRandom: the game's one shared pseudo-random generator, xorshift over four signed 64-bit
// words. The game seeds it once at start (SeedInstance with the time in milliseconds); the
// particles, level sequences, chunks, collectibles and animals all draw from the same state, so
// the order of draws decides what each draw gives. Main thread only, not locked.
#include <cstdint>

namespace kiv {

class GameRandom {
 public:
  GameRandom() = default;
  GameRandom(std::int64_t s0, std::int64_t s1, std::int64_t s2, std::int64_t s3) { Seed(s0, s1, s2, s3); }
  void Seed(std::int64_t s0, std::int64_t s1, std::int64_t s2, std::int64_t s3) {
    s_[0] = s0, s_[1] = s1, s_[2] = s2, s_[3] = s3;
  }
  // One step of the generator, without the rejection of all-ones low words.
  std::int64_t Step();
  // A draw: steps again while the low 31 bits come out all ones.
  std::int64_t Next();

  // The process-wide generator.
  static GameRandom& Instance();
  // Seeds the process-wide generator as the game's start does: the milliseconds truncated to 32
  // bits (sign-extended) and three fixed words. Tests seed it with a fixed time.
  static void SeedInstance(std::int64_t ms);

 private:
  std::int64_t s_[4] = {0x2545F4914F6CDD1DLL, 0x1B873593LL, 0x6C8E9CF570932BD5LL, 0x5851F42D4C957F2DLL};
};

}  // namespace kiv
