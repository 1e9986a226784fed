#pragma once
// Float-to-integer conversions that never go out of range: the value is cut towards zero, values
// past the target's range give its nearest end, and NaN gives 0.
#include <cstdint>

namespace kiv {

// trunc(value) as an unsigned 32-bit size: negative values and NaN give 0, values past the range
// its largest value.
inline std::uint32_t TruncateToUint32(double value) {
  if (!(value > 0.0)) return 0;
  return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// trunc(value) as a signed 32-bit integer, saturated at both ends; NaN gives 0.
inline std::int32_t TruncateToInt32(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

}  // namespace kiv
