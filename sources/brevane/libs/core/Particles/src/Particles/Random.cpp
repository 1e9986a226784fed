/*
 * An xorshift generator over four 64-bit words, with one shared instance for the process.
 */
#include "Particles/Random.h"

namespace ps {

std::int64_t SharedRandom::Step() {
  const std::uint64_t s0 = static_cast<std::uint64_t>(s_[0]);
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

std::int64_t SharedRandom::Next() {
  std::int64_t n;
  do {
    // Draws whose low 31 bits are all ones are repeated, so those bits never exceed 0x7FFFFFFE and
    // a division by 0x7FFFFFFF stays below 1.
    n = Step();
  } while ((n & 0x7FFFFFFF) == 0x7FFFFFFF);
  return n;
}

SharedRandom& SharedRandom::Instance() {
  static SharedRandom instance;
  return instance;
}

void SharedRandom::SeedInstance(std::int64_t timeOfDayMs) {
  Instance().Seed(timeOfDayMs, 0x32378FC7LL, 0xD55F8767LL, 0x104AA1ADLL);
}

}  // namespace ps
