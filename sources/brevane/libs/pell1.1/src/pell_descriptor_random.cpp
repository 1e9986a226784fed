/*
 * Steps one register right and the other left and returns their XOR; a register holding 0 stays 0,
 * and both start at 1 before Seed.
 */
#include "pell_descriptor_random.h"

#include <bit>

namespace pell {

namespace {
std::uint32_t g_a = 1;
std::uint32_t g_b = 1;
std::uint32_t Parity(std::uint32_t v) { return static_cast<std::uint32_t>(std::popcount(v) & 1); }
}  // namespace

void DescriptorRandom::Seed(std::uint32_t a, std::uint32_t b) {
  g_a = a;
  g_b = b;
}

std::uint32_t DescriptorRandom::Next() {
  g_a = Parity(g_a & 0xF5u) << 31 | g_a >> 1;
  g_b = g_b << 1 | Parity((g_b >> 25) & 0x63u);
  return g_a ^ g_b;
}

}  // namespace pell
