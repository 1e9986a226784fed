/*
 * Draws numbers by shifting a four-word state along by one and mixing the first and last words
 * into the new one; Next filters what Step yields.
 */
#include "core/GameRandom.h"

namespace kiv {

std::int64_t GameRandom::Step() {
  const std::uint64_t s0 = static_cast<std::uint64_t>(s_[0]);
  // The left shift is done unsigned to avoid signed overflow.
  const std::int64_t t = static_cast<std::int64_t>(s0 ^ (s0 << 11));
  const std::int64_t s3 = s_[3];
  // Arithmetic right shifts of the signed words.
  const std::int64_t n = s3 ^ (s3 >> 19) ^ t ^ (t >> 8);
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = n;
  return n;
}

std::int64_t GameRandom::Next() {
  std::int64_t n;
  // Leaves the low 31 bits of a draw at 0x7FFFFFFE or less.
  do {
    n = Step();
  } while ((n & 0x7FFFFFFF) == 0x7FFFFFFF);
  return n;
}

GameRandom& GameRandom::Instance() {
  static GameRandom instance;
  return instance;
}

void GameRandom::SeedInstance(std::int64_t ms) {
  Instance().Seed(static_cast<std::int32_t>(ms), 842502087LL, 3579807591LL, 273326509LL);
}

}  // namespace kiv
