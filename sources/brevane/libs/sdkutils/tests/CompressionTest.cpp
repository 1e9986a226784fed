// zlib round trips and every result code.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "sdkutils/Compression.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Compression, RoundTripAcrossChunkSizes) {
  std::mt19937 rng(5);
  for (std::size_t n : {1u, 100u, 4095u, 4096u, 4097u, 50000u, 300000u}) {
    std::vector<std::uint8_t> input(n);
    // Half random, half repetitive: compressible but not trivially.
    for (std::size_t i = 0; i < n; ++i) {
      input[i] = i % 2 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(i / 7);
    }
    std::vector<std::uint8_t> packed, unpacked;
    ASSERT_EQ(sdkutils::Deflate(input, packed, 9), sdkutils::kZlibDone) << n;
    ASSERT_EQ(sdkutils::Inflate(packed, unpacked), sdkutils::kZlibDone) << n;
    EXPECT_EQ(unpacked, input) << n;
  }
}

TEST(Compression, OutputIsAZlibStreamThatZlibReads) {
  const auto input = Bytes(std::string(10000, 'q') + "tail");
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(sdkutils::Deflate(input, packed, 9), 0);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x78);  // zlib header: deflate, 32 KiB window
  std::vector<std::uint8_t> plain(input.size());
  uLongf len = plain.size();
  ASSERT_EQ(uncompress(plain.data(), &len, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(len, input.size());
  EXPECT_EQ(plain, input);
}

TEST(Compression, BothAppendToTheOutput) {
  std::vector<std::uint8_t> packed = {0xAA};
  ASSERT_EQ(sdkutils::Deflate(Bytes("hello"), packed, 9), 0);
  EXPECT_EQ(packed[0], 0xAA);
  std::vector<std::uint8_t> out = {'>'};
  ASSERT_EQ(sdkutils::Inflate(std::span<const std::uint8_t>(packed).subspan(1), out), 0);
  EXPECT_EQ(out, Bytes(">hello"));
}

TEST(Compression, ResultCodes) {
  std::vector<std::uint8_t> out;
  EXPECT_EQ(sdkutils::Deflate({}, out, 9), sdkutils::kZlibEmptyInput);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(sdkutils::Inflate({}, out), sdkutils::kZlibEmptyInput);
  EXPECT_EQ(sdkutils::Deflate(Bytes("abc"), out, 42), sdkutils::kZlibInitFailed);  // no such level

  std::vector<std::uint8_t> packed;
  ASSERT_EQ(sdkutils::Deflate(Bytes(std::string(20000, 'z') + "end"), packed, 9), 0);
  // Truncated anywhere: not a finished stream.
  for (std::size_t cut : {std::size_t{1}, packed.size() / 2, packed.size() - 1}) {
    out.clear();
    EXPECT_EQ(sdkutils::Inflate(std::span<const std::uint8_t>(packed).first(cut), out), sdkutils::kZlibStreamError)
        << cut;
  }
  // Corrupt: a broken checksum.
  auto corrupt = packed;
  corrupt.back() ^= 0xFF;
  out.clear();
  EXPECT_EQ(sdkutils::Inflate(corrupt, out), sdkutils::kZlibStreamError);
  out.clear();
  EXPECT_EQ(sdkutils::Inflate(Bytes("not zlib at all"), out), sdkutils::kZlibStreamError);
}

TEST(Compression, InflateStopsAtTheCallersCap) {
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(sdkutils::Deflate(std::vector<std::uint8_t>(1 << 20, 0), packed, 9), 0);
  // Exactly at the cap is done; one byte under it is refused and leaves the output as it was.
  const std::vector<std::uint8_t> before = Bytes("kept");
  std::vector<std::uint8_t> out = before;
  EXPECT_EQ(sdkutils::Inflate(packed, out, 1 << 20), sdkutils::kZlibDone);
  EXPECT_EQ(out.size(), before.size() + (1u << 20));
  for (std::size_t cap : {std::size_t{0}, std::size_t{4096}, std::size_t{(1 << 20) - 1}}) {
    out = before;
    EXPECT_EQ(sdkutils::Inflate(packed, out, cap), sdkutils::kZlibOutputTooLarge) << cap;
    EXPECT_EQ(out, before) << cap;
  }
}

}  // namespace
