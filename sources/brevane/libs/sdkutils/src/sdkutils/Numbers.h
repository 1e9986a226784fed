#pragma once
// Decimal digit counting and integer texts.
#include <cstdint>
#include <string>

namespace sdkutils {

// Number of decimal digits of the value (1 for 0 to 9, 20 for the largest values).
int DecimalDigits(std::uint64_t value);

// Decimal text of the value, "-" in front of negatives.
std::string IntToString(std::int32_t value);

}  // namespace sdkutils
