#include "sdkutils/Numbers.h"

namespace sdkutils {

int DecimalDigits(std::uint64_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

std::string IntToString(std::int32_t value) { return std::to_string(value); }

}  // namespace sdkutils
