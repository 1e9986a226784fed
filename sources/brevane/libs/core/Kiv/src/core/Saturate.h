#pragma once
// Integer narrowing that stops at the target type's limits instead of wrapping: sums and counts
// are taken wide and kept in range where they are stored.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace kiv {

constexpr std::int32_t SaturateInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

constexpr std::uint32_t SaturateUint32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace kiv
