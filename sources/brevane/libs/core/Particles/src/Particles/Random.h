#pragma once
// Random numbers of the particle module: shapes and forces draw from the game's shared generator
// (kiv::GameRandom). The per-object generator: a 32-bit seed multiplied by 16807 modulo 2^32 per
// step; several values are taken from one seed at once through the powers of 16807.
#include <cstdint>
#include <cstring>

#include "core/GameRandom.h"

namespace ps {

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
inline std::uint32_t FreshSeed() { return static_cast<std::uint32_t>(kiv::GameRandom::Instance().Next() & 0x7FFFFFFF); }

}  // namespace ps
