/*
 * Checks that converting a double to a 32-bit integer drops the fraction, clamps values beyond
 * either end of the range and turns NaN into 0, first unsigned and then signed.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/Truncate.h"

// 4294967294.5 is still in range and loses its fraction, while 4294967296.0 is one past the
// maximum and clamps.
TEST(TruncateToUint32, CutsTowardsZeroAndHoldsTheRange) {
  const struct {
    double value;
    std::uint32_t expected;
  } cases[] = {
      {-3.0, 0},
      {-0.5, 0},
      {0.0, 0},
      {std::nan(""), 0},
      {0.99, 0},
      {255.9, 255},
      {4294967040.0, 4294967040u},
      {4294967294.5, 4294967294u},
      {4294967295.0, 0xFFFFFFFFu},
      {4294967296.0, 0xFFFFFFFFu},
      {1e30, 0xFFFFFFFFu},
      {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
      {-std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(kiv::TruncateToUint32(c.value), c.expected) << c.value;
}

// The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit
// int.
TEST(TruncateToInt32, CutsTowardsZeroAndSaturates) {
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {
      {-3.7, -3},
      {3.7, 3},
      {-0.5, 0},
      {std::nan(""), 0},
      {2147483646.9, 2147483646},
      {2147483647.0, 2147483647},
      {3e9, 2147483647},
      {-2147483648.0, -2147483647 - 1},
      {-2147483649.5, -2147483647 - 1},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(kiv::TruncateToInt32(c.value), c.expected) << c.value;
}
