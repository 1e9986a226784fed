/*
 * Checks how FloatArray moves between inline storage and the heap, and which values its floats
 * hold along the way. Floats are added through AppendUninitialized, which returns a pointer to the
 * first new one, or through Append, which copies from a plain array. The tests share no state.
 */
#include "core/FloatArray.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(FloatArray, InlineUntilSixteen) {
  FloatArray a;
  float* p = a.AppendUninitialized(16);
  EXPECT_FALSE(a.OnHeap());
  EXPECT_EQ(a.Size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0.0f);  // fresh inline storage reads zero
}

TEST(FloatArray, GrowthTable) {
  struct Case {
    std::uint32_t before, append, capacity;
  };
  const Case cases[] = {
      {3, 20, 64},                  // 4 x 16 covers 23
      {10, 10, 64},                 // ten, then ten more: off the inline storage to 4 x 16
      {10, 100, 110},               // needed beats 4 x 16
      {16, 1, 64},    {0, 16, 16},  // fits inline
  };
  for (const Case& c : cases) {
    FloatArray a;
    // Leaves 1, 2, 3 and so on in the old part, so the loop below notices if growth loses or
    // shifts a float.
    for (std::uint32_t i = 0; i < c.before; ++i) *a.AppendUninitialized(1) = static_cast<float>(i + 1);
    float* added = a.AppendUninitialized(c.append);
    EXPECT_EQ(a.Capacity(), c.capacity) << c.before << "+" << c.append;
    EXPECT_EQ(a.Size(), c.before + c.append);
    EXPECT_EQ(added, a.Data() + c.before);
    for (std::uint32_t i = 0; i < c.before; ++i) EXPECT_EQ(a[i], static_cast<float>(i + 1));
    for (std::uint32_t i = 0; i < c.append; ++i) EXPECT_EQ(added[i], 0.0f);
  }
}

TEST(FloatArray, CopyAndMoveKeepValues) {
  FloatArray a;
  for (int i = 0; i < 40; ++i) *a.AppendUninitialized(1) = static_cast<float>(i);
  FloatArray b(a);
  EXPECT_EQ(b.Size(), 40u);
  EXPECT_NE(b.Data(), a.Data());
  EXPECT_EQ(b[39], 39.0f);
  FloatArray c(std::move(a));
  EXPECT_EQ(c.Size(), 40u);
  EXPECT_EQ(a.Size(), 0u);
  EXPECT_FALSE(a.OnHeap());
  FloatArray small;
  const float v[2] = {1.5f, 2.5f};
  small.Append(v, 2);
  c = small;
  EXPECT_EQ(c.Size(), 2u);
  EXPECT_EQ(c[1], 2.5f);
  // b held 40 floats, too many for inline storage; taking over two must leave it inline again.
  b = std::move(small);
  EXPECT_EQ(b.Size(), 2u);
  EXPECT_EQ(b[0], 1.5f);
  EXPECT_FALSE(b.OnHeap());
}

TEST(FloatArray, ResizeZeroesNewFloats) {
  FloatArray a;
  const float v[3] = {1, 2, 3};
  a.Append(v, 3);
  // Dropping to one float and going back to three must not bring the old 2 and 3 back.
  a.Resize(1);
  a.Resize(3);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[2], 0.0f);
}

}  // namespace
