#pragma once
// The descriptor layer's random source: one process-wide generator of two 32-bit shift registers,
// seeded by the descriptor manager from the engine's clock (whole milliseconds and microseconds)
// or by a test. Sound resolution draws cooldown lengths, probabilities and members from it.
#include <cstdint>

namespace pell {

class DescriptorRandom {
 public:
  static void Seed(std::uint32_t a, std::uint32_t b);
  // A' = parity(A & 0xF5) << 31 | A >> 1; B' = B << 1 | parity((B >> 25) & 0x63); A' ^ B'.
  static std::uint32_t Next();
};

}  // namespace pell
