// XTEA and the deciphering stream of enciphered variants.
#include <gtest/gtest.h>

#include <cstring>

#include "StreamCases.h"

using namespace streamcases;

namespace {

TEST(XteaTest, PublishedVectors) {
  struct Vector {
    std::uint32_t key[4];
    std::uint32_t plain[2];
    std::uint32_t cipher[2];
  } vectors[] = {
      {{0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f}, {0x41424344, 0x45464748}, {0x497df3d0, 0x72612cb5}},
      {{0, 0, 0, 0}, {0, 0}, {0xdee9d4d8, 0xf7131ed9}},
  };
  for (const Vector& v : vectors) {
    std::uint32_t block[2] = {v.plain[0], v.plain[1]};
    kiv::XteaEncipherBlock(32, block, v.key);
    EXPECT_EQ(block[0], v.cipher[0]);
    EXPECT_EQ(block[1], v.cipher[1]);
    kiv::XteaDecipherBlock(32, block, v.key);
    EXPECT_EQ(block[0], v.plain[0]);
    EXPECT_EQ(block[1], v.plain[1]);
  }
}

// Whole buffers are enciphered block by block as the one-block function does it, across the
// lengths where blocks are taken several at a time and the ones left over, and deciphered back.
TEST(XteaTest, BuffersMatchTheBlockFunctionsAtEveryLength) {
  std::uint32_t key[4];
  kiv::XteaFoldKey("buffer key", key);
  for (std::uint32_t length : {0u, 7u, 8u, 56u, 63u, 64u, 65u, 128u, 136u, 200u, 1000u}) {
    SCOPED_TRACE(length);
    const std::string plain = Bytes(length, length + 3);
    std::vector<std::uint32_t> out;
    kiv::XteaEncrypt(plain.data(), length, "buffer key", out);
    std::vector<std::uint32_t> expected(out.size(), 0);
    std::memcpy(expected.data(), plain.data(), length);
    for (std::size_t i = 0; i + 1 < expected.size(); i += 2) kiv::XteaEncipherBlock(32, &expected[i], key);
    EXPECT_EQ(out, expected);
    // With a trailing half block, which stays as it is.
    out.push_back(0x12345678u);
    kiv::XteaDecrypt(out.data(), static_cast<std::uint32_t>(out.size()), "buffer key");
    EXPECT_EQ(out.back(), 0x12345678u);
    EXPECT_EQ(std::memcmp(out.data(), plain.data(), length), 0);
  }
}

TEST(XteaTest, PaddingAndKeyFold) {
  std::vector<std::uint32_t> out;
  kiv::XteaEncrypt(Bytes(16).data(), 16, "k", out);
  EXPECT_EQ(out.size() * 4, 24u);
  kiv::XteaEncrypt(Bytes(13).data(), 13, "k", out);
  EXPECT_EQ(out.size() * 4, 16u);
  kiv::XteaEncrypt(nullptr, 0, "k", out);
  EXPECT_EQ(out.size() * 4, 8u);
  // A 20-byte key: its last four bytes fold into the first four.
  std::uint32_t words[4];
  kiv::XteaFoldKey("ABCDEFGHIJKLMNOPQRST", words);
  EXPECT_EQ(words[0], (0x44u ^ 0x54u) << 24 | (0x43u ^ 0x53u) << 16 | (0x42u ^ 0x52u) << 8 | (0x41u ^ 0x51u));
  EXPECT_EQ(words[3], 0x504F4E4Du);
  // Deciphering leaves a trailing half block alone.
  std::uint32_t data[3] = {1, 2, 3};
  kiv::XteaDecrypt(data, 3, "k");
  EXPECT_EQ(data[2], 3u);
}

std::unique_ptr<kiv::EncryptedStream> Over(const std::string& stored, const kiv::String& key = "key") {
  auto inner = std::make_unique<kiv::MemoryStream>(stored.data(), static_cast<std::uint32_t>(stored.size()));
  return std::make_unique<kiv::EncryptedStream>(std::move(inner), kiv::EncryptedVariant{key, ".xtea", "xml"});
}

std::string ReadAllOf(kiv::IStream& s) {
  std::string out(s.GetSize(), '\0');
  out.resize(s.Read(out.data(), static_cast<std::uint32_t>(out.size())));
  return out;
}

TEST(EncryptedStreamTest, WrongKeyOrChecksumReadsEmptyAndIsReadAgain) {
  auto s = Over(EncipheredFile("<shop/>", "key"), "other key");
  ASSERT_TRUE(s->Open());
  EXPECT_EQ(s->GetSize(), 0u);
  char c;
  EXPECT_EQ(s->Read(&c, 1), 0u);
  // Put the right body under the wrapper: the next access deciphers it again.
  auto* inner = static_cast<kiv::MemoryStream*>(s->Wrapped());
  const std::string good = EncipheredFile("<shop/>", "other key");
  inner->Seek(0);
  inner->Write(good.data(), static_cast<std::uint32_t>(good.size()));
  EXPECT_EQ(s->GetSize(), 7u);
  EXPECT_EQ(ReadAllOf(*s), "<shop/>");
  s->Close();
}

TEST(EncryptedStreamTest, DamagedOrTruncatedBodiesReadEmpty) {
  std::string stored = EncipheredFile(Bytes(100), "key");
  std::string damaged = stored;
  damaged[40] ^= 0x01;
  auto a = Over(damaged);
  a->Open();
  EXPECT_EQ(a->GetSize(), 0u);
  auto b = Over(stored.substr(0, 50));  // length says 100, fewer bytes are there
  b->Open();
  EXPECT_EQ(b->GetSize(), 0u);
  auto c = Over(stored.substr(0, 7));  // shorter than a head
  c->Open();
  EXPECT_EQ(c->GetSize(), 0u);
}

TEST(EncryptedStreamTest, PlainFormatsAndEmptyBodies) {
  auto plain = Over(std::string("\x00\x00hello", 7));
  plain->Open();
  EXPECT_EQ(ReadAllOf(*plain), "hello");
  auto other = Over(std::string("\x07\x00hello", 7));
  other->Open();
  EXPECT_EQ(other->GetSize(), 0u);
  auto empty = Over(EncipheredFile("", "key"));
  empty->Open();
  EXPECT_EQ(empty->GetSize(), 0u);
  auto nothing = Over(std::string());
  nothing->Open();
  EXPECT_EQ(nothing->GetSize(), 0u);
  EXPECT_STREQ(empty->GetTypeName(), "EncryptedStream");
}

}  // namespace
