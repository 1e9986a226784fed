#pragma once
// Float-to-size conversion that never goes out of range.
#include <cstdint>

// trunc(value) as an unsigned 32-bit size: negative values and NaN give 0, values past the range
// its largest value.
inline std::uint32_t TruncateToUint32(double value) {
  if (!(value > 0.0)) return 0;
  return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}
