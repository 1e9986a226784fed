// The stream form of level-sequence trees: round trips, and damaged input read without overrun.
#include <gtest/gtest.h>

#include <string>

#include "stream/MemoryStream.h"
#include "utils/LevelSequenceLabel.h"

namespace {

std::string Bytes(kiv::MemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.Data()), s.GetSize()); }

void PutI32(std::string& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}
void PutString(std::string& out, const std::string& text) {
  out += static_cast<char>(text.size() & 0xFF);
  out += static_cast<char>(text.size() >> 8);
  out += text;
}

std::unique_ptr<LevelSequence> ReadFrom(const std::string& bytes) {
  kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  stream.Open();
  return LevelSequence::Read(stream);
}

TEST(LevelSequenceStream, WritesTheDocumentedLayout) {
  auto tree = utils::ParseListNoSpaces(kiv::String("[a,Loop{0},[b]/R]/2"));
  kiv::MemoryStream out;
  out.Open();
  tree->Write(out);
  std::string expected;
  PutI32(expected, 3);  // group
  PutI32(expected, 1);  // counted
  PutI32(expected, 2);
  PutI32(expected, 3);  // children
  PutI32(expected, 0);
  PutString(expected, "a");
  PutI32(expected, 1);
  PutI32(expected, 2);
  PutString(expected, "Loop");
  PutString(expected, "0");
  PutI32(expected, 3);
  PutI32(expected, 3);  // random
  PutI32(expected, 0);
  PutI32(expected, 1);
  PutI32(expected, 0);
  PutString(expected, "b");
  EXPECT_EQ(Bytes(out), expected);
}

TEST(LevelSequenceStream, RoundTrip) {
  for (const char* label : {"[a,b]/2", "[a,[b,c]/R]/*", "[Boss{3,[a]/2},BonusItemSpawnTime{10,20},x]/5", "[a,]/2"}) {
    auto tree = utils::ParseListNoSpaces(kiv::String(label));
    kiv::MemoryStream out;
    out.Open();
    tree->Write(out);
    auto back = ReadFrom(Bytes(out));
    ASSERT_NE(back, nullptr) << label;
    EXPECT_EQ(utils::DescribeSequence(back.get()), utils::DescribeSequence(tree.get())) << label;
  }
}

TEST(LevelSequenceStream, DamagedInput) {
  EXPECT_EQ(ReadFrom(""), nullptr);
  EXPECT_EQ(ReadFrom("\x03\x00"), nullptr);  // not even a kind

  // A negative child count ends the group; the rest of the stream is not read as children.
  std::string negative;
  PutI32(negative, 3);
  PutI32(negative, 1);
  PutI32(negative, 2);
  PutI32(negative, -1);
  PutI32(negative, 0);
  PutString(negative, "x");
  auto e = ReadFrom(negative);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ChildCount(), 0u);

  // Counts far beyond the bytes that follow: nothing is allocated for them and reading ends.
  std::string huge;
  PutI32(huge, 3);
  PutI32(huge, 1);
  PutI32(huge, 2);
  PutI32(huge, 0x7FFFFFFF);
  PutI32(huge, 0);
  PutString(huge, "x");
  e = ReadFrom(huge);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ChildCount(), 0u);
  std::string manyParts;
  PutI32(manyParts, 1);
  PutI32(manyParts, 0x40000000);
  e = ReadFrom(manyParts);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->parts.empty());

  // Truncated inside the children: what was read is kept.
  std::string truncated;
  PutI32(truncated, 3);
  PutI32(truncated, 2);
  PutI32(truncated, 0);
  PutI32(truncated, 2);
  PutI32(truncated, 0);
  PutString(truncated, "first");
  PutI32(truncated, 0);
  truncated += '\x09';  // a string count cut in half
  e = ReadFrom(truncated);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->ChildCount(), 2u);
  EXPECT_EQ(e->Child(0)->text, "first");

  // Nesting deeper than any label: reading stops at the bound instead of exhausting the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) {
    PutI32(deep, 3);
    PutI32(deep, 1);
    PutI32(deep, 1);
    PutI32(deep, 1);
  }
  e = ReadFrom(deep);
  ASSERT_NE(e, nullptr);
  int depth = 1;
  for (const LevelSequence* p = e.get(); p->ChildCount() == 1; p = p->Child(0)) ++depth;
  EXPECT_EQ(depth, LevelSequence::kMaxReadDepth);
}

TEST(LevelSequenceStream, ReportsDamage) {
  auto damaged = [](const std::string& bytes) {
    kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream.Open();
    bool flag = false;
    LevelSequence::Read(stream, &flag);
    return flag;
  };
  kiv::MemoryStream good;
  good.Open();
  utils::ParseListNoSpaces(kiv::String("[a,Loop{0},[b,c]/R]/2"))->Write(good);
  const std::string whole = Bytes(good);
  EXPECT_FALSE(damaged(whole));
  for (std::size_t cut = 0; cut < whole.size(); ++cut) EXPECT_TRUE(damaged(whole.substr(0, cut))) << cut;

  std::string negative;  // a negative count ends the element without damage
  PutI32(negative, 3);
  PutI32(negative, 1);
  PutI32(negative, 2);
  PutI32(negative, -5);
  EXPECT_FALSE(damaged(negative));

  std::string longName;  // a string count beyond the end
  PutI32(longName, 0);
  PutString(longName, "abc");
  longName[4] = 100;
  EXPECT_TRUE(damaged(longName));

  std::string deep;
  for (int i = 0; i < LevelSequence::kMaxReadDepth + 1; ++i) {
    PutI32(deep, 3);
    PutI32(deep, 1);
    PutI32(deep, 1);
    PutI32(deep, 1);
  }
  PutI32(deep, 0);
  PutString(deep, "x");
  EXPECT_TRUE(damaged(deep));
}

}  // namespace
