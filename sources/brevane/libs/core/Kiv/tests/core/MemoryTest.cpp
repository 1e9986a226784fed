#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "core/Memory.h"

namespace {
int g_free_calls = 0;
void CountingFree(void* p) {
  ++g_free_calls;
  kiv::FreeHook(p);
}
}  // namespace

TEST(Memory, NewObjectsAreZeroFilled) {
  struct Plain {
    int a;
    double b;
    char c[64];
  };
  auto* p = new Plain;  // default-initialised: only the global allocation clears it
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < sizeof(Plain); ++i) ASSERT_EQ(bytes[i], 0) << i;
  delete p;
}

// A block handed back and taken again (the C library's cache gives the same one) still starts
// zero-filled, on either side of the size from which the allocation leaves the clearing to calloc,
// through each form of new.
TEST(Memory, ReusedBlocksAreZeroFilledAgainAtEverySize) {
  for (std::size_t size : {std::size_t{1}, std::size_t{24}, std::size_t{4000}, std::size_t{64 * 1024 - 1},
                           std::size_t{64 * 1024}, std::size_t{1} << 20}) {
    for (int form = 0; form < 2; ++form) {
      for (int round = 0; round < 3; ++round) {
        unsigned char* bytes = form == 0 ? new unsigned char[size] : new (std::nothrow) unsigned char[size];
        ASSERT_NE(bytes, nullptr);
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0) << size << " byte " << i << " round " << round;
        std::memset(bytes, 0xAB, size);
        delete[] bytes;
      }
    }
  }
}

TEST(Memory, ReserveRounding) {
  kiv::Buffer a;
  a.Reserve(10, false);
  EXPECT_EQ(a.capacity, 16u);
  a.Reserve(8, false);
  EXPECT_EQ(a.capacity, 16u);
  kiv::Buffer b;
  b.Reserve(10, true);
  EXPECT_EQ(b.capacity, 10u);
}

TEST(Memory, GrowthZeroFillsAndKeepsContents) {
  kiv::Buffer buf;
  buf.Reserve(4, true);
  std::memcpy(buf.data, "abcd", 4);
  buf.size = 4;
  buf.Reserve(4096, false);
  EXPECT_EQ(std::memcmp(buf.data, "abcd", 4), 0);
  for (std::uint64_t i = 4; i < buf.capacity; ++i) ASSERT_EQ(buf.data[i], 0) << i;
}

TEST(Memory, BorrowedBytesCopiedNotFreed) {
  kiv::SetBufferHooks(&kiv::ReallocHook, &CountingFree);
  g_free_calls = 0;
  {
    // Exactly five bytes: growth must not read past them.
    auto borrowed = std::make_unique<char[]>(5);
    std::memcpy(borrowed.get(), "hello", 5);
    kiv::Buffer buf;
    buf.Borrow(borrowed.get(), 5);
    buf.Reserve(32, false);
    EXPECT_EQ(std::memcmp(buf.data, "hello", 5), 0);
    EXPECT_EQ(buf.data[5], 0);
    EXPECT_EQ(buf.size, 5u);
    EXPECT_NE(buf.data, reinterpret_cast<std::uint8_t*>(borrowed.get()));
  }
  EXPECT_EQ(g_free_calls, 1);  // the owned block only
  g_free_calls = 0;
  {
    char bytes[4] = {1, 2, 3, 4};
    kiv::Buffer buf;
    buf.Borrow(bytes, 4);
  }
  EXPECT_EQ(g_free_calls, 0);
  kiv::SetBufferHooks(&kiv::ReallocHook, &kiv::FreeHook);
}

TEST(Memory, Rotate) {
  char text[] = "abcdef";
  auto* first = reinterpret_cast<std::uint8_t*>(text);
  std::uint8_t* at = kiv::Rotate(first, first + 2, first + 6);
  EXPECT_STREQ(text, "cdefab");
  EXPECT_EQ(at - first, 4);
  EXPECT_EQ(kiv::Rotate(first, first, first + 6), first);
  EXPECT_STREQ(text, "cdefab");
}
