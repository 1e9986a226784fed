// SHA-1 against the FIPS 180 vectors and against OpenSSL on random inputs and random splits.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <sstream>
#include <string>

#include "sdkutils/Sha1.h"

namespace {

std::string OpenSslSha1(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha1(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

std::string RandomBytes(std::mt19937& rng, std::size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Every digest test runs on the processor's SHA extensions (where present) and on the portable
// rounds.
class Sha1 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { sdkutils::Sha1::AllowHardware(GetParam()); }
  void TearDown() override { sdkutils::Sha1::AllowHardware(true); }
};

INSTANTIATE_TEST_SUITE_P(Paths, Sha1, ::testing::Values(true, false), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "HardwareWherePresent" : "Portable";
});

TEST_P(Sha1, PathSwitch) {
  if (!GetParam()) {
    EXPECT_FALSE(sdkutils::Sha1::UsesHardware());
  }
}

struct Vector {
  std::string input;
  const char* digest;
};

TEST_P(Sha1, FipsVectors) {
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
       "rstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& v : vectors) EXPECT_EQ(sdkutils::Sha1Hex(v.input), v.digest) << v.input.size() << " bytes";
}

TEST_P(Sha1, FinalResetsForReuse) {
  sdkutils::Sha1 sha;
  sha.Update("abc");
  const std::string first = sha.Final();
  EXPECT_EQ(sha.BlockCount(), 0u);
  EXPECT_EQ(sha.PendingCount(), 0u);
  sha.Update("abc");
  EXPECT_EQ(sha.Final(), first);
}

TEST_P(Sha1, PaddingAroundTheLengthField) {
  // 55 pending bytes leave room for 0x80 and the length in one block; from 56 on Final needs two.
  for (std::size_t n : {55u, 56u, 57u, 63u, 64u, 64u + 55u, 64u + 56u, 127u, 128u}) {
    const std::string data(n, 'x');
    sdkutils::Sha1 sha;
    sha.Update(data);
    EXPECT_EQ(sha.BlockCount(), n / 64);
    EXPECT_EQ(sha.PendingCount(), n % 64);
    EXPECT_EQ(sha.Final(), OpenSslSha1(data)) << n;
  }
}

TEST_P(Sha1, MatchesOpenSslOnRandomInputsAndSplits) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = rng() % 3000;
    const std::string data = RandomBytes(rng, n);
    const std::string expected = OpenSslSha1(data);
    EXPECT_EQ(sdkutils::Sha1Hex(data), expected);

    // The same bytes fed in random pieces.
    sdkutils::Sha1 sha;
    std::size_t pos = 0;
    while (pos < n) {
      const std::size_t piece = std::min<std::size_t>(n - pos, rng() % 150);
      sha.Update(data.data() + pos, piece);
      pos += piece;
    }
    EXPECT_EQ(sha.Final(), expected) << n;
  }
}

TEST_P(Sha1, UpdateFromStreamHashesTheWholeStream) {
  std::mt19937 rng(7);
  const std::string data = RandomBytes(rng, 10000);
  std::istringstream in(data);
  sdkutils::Sha1 sha;
  sha.Update("prefix");
  sha.UpdateFromStream(in);
  EXPECT_EQ(sha.Final(), OpenSslSha1("prefix" + data));
}

TEST_P(Sha1, BlockStepsFedByTheCaller) {
  // A caller that fills its own blocks: LoadBlock + Transform for whole blocks, Update for the rest.
  std::mt19937 rng(11);
  const std::string data = RandomBytes(rng, 64 * 3 + 10);
  sdkutils::Sha1 sha;
  for (int i = 0; i < 3; ++i) {
    sha.LoadBlock(reinterpret_cast<const std::uint8_t*>(data.data()) + 64 * i);
    sha.Transform();
  }
  EXPECT_EQ(sha.BlockCount(), 3u);
  sha.Update(data.data() + 192, 10);
  EXPECT_EQ(sha.Final(), OpenSslSha1(data));
}

}  // namespace
