// Engine utilities over streams: LZ4 blocks read from streams, shader include expansion, file CRCs
// and resources.
#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>
#include <set>
#include <string>

#include "KivSystem/Resource.h"
#include "stream/StreamCrc32.h"
#include "stream/StreamLz4.h"
#include "core/Memory.h"
#include "video/technique/Preprocess.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

namespace {

// The text repeats every 7 bytes and moves up one letter every 500, so it packs well yet differs
// along its length: byte 2 is 'g' (6 % 7 = 6), byte 500 is 'd' (1500 % 7 = 2, plus 1).
std::string Sample(std::size_t n) {
  std::string raw(n, '\0');
  for (std::size_t i = 0; i < n; ++i) raw[i] = static_cast<char>('a' + (i * 3) % 7 + (i / 500));
  return raw;
}

// The string is first sized to LZ4's worst case so that packing cannot run out of room, then cut
// to the returned length. The result is a bare block with no sizes in front.
std::string Compress(const std::string& raw) {
  std::string packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))), '\0');
  packed.resize(static_cast<std::size_t>(
      LZ4_compress_default(raw.data(), packed.data(), static_cast<int>(raw.size()), static_cast<int>(packed.size()))));
  return packed;
}

// Puts the eight-byte header ahead of a block: packed size, then raw size, both in host byte
// order. A packed size of 0 marks a block stored without compression.
std::string Sized(std::uint32_t packed, std::uint32_t raw, const std::string& block) {
  std::string out(8, '\0');
  std::memcpy(out.data(), &packed, 4);
  std::memcpy(out.data() + 4, &raw, 4);
  return out + block;
}

TEST(Lz4Stream, BufferRoundTripAndPosition) {
  const std::string raw = Sample(3000);
  const std::string packed = Compress(raw);
  // The bytes after the block let the position check tell a reader that stops at the block's end
  // from one that consumes the whole stream.
  const std::string file = Sized(static_cast<std::uint32_t>(packed.size()), 3000, packed) + "TAIL";
  kiv::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
  kiv::Buffer buffer;
  ASSERT_TRUE(kiv::ReadLz4Buffer(stream, buffer));
  ASSERT_EQ(buffer.size, 3000u);
  EXPECT_GE(buffer.capacity, 3000u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), 3000), raw);
  EXPECT_EQ(stream.Tell(), 8 + packed.size());  // the block was skipped
  EXPECT_FALSE(stream.IsMapped());
}

TEST(Lz4Stream, StoredBlockIsReadAsItIs) {
  // With a packed size of 0, the raw size alone says how many bytes follow.
  const std::string file = Sized(0, 5, "hello");
  kiv::MemoryStream stream(file.data(), static_cast<std::uint32_t>(file.size()));
  kiv::Buffer buffer;
  ASSERT_TRUE(kiv::ReadLz4Buffer(stream, buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), buffer.size), "hello");
}

TEST(Lz4Stream, BadBlocksFailCleanly) {
  const std::string raw = Sample(3000);
  const std::string packed = Compress(raw);
  const auto p = static_cast<std::uint32_t>(packed.size());
  std::string corrupt = packed;
  // Overwriting two bytes leaves the length as it was, so the header still agrees with the data
  // and the fault has to be found while decoding.
  corrupt[corrupt.size() / 2] = static_cast<char>(0xFF);
  corrupt[corrupt.size() / 2 + 1] = static_cast<char>(0xFF);
  struct Case {
    const char* name;
    std::string file;
  };
  // The sizes 2999 and 3001 sit on both sides of the true 3000, so the decoded length must match
  // the header exactly. The truncated case lowers the packed size by the same 10 bytes it drops,
  // which lets it pass a length check and fail in the decoder.
  const Case cases[] = {
      {"short header", std::string("\x10\x00\x00", 3)},
      {"packed beyond the end", Sized(p + 1, 3000, packed)},
      {"raw size no block can give", Sized(p, 0xFFFFFFF0u, packed)},
      {"raw size too small", Sized(p, 2999, packed)},
      {"raw size too large", Sized(p, 3001, packed)},
      {"corrupt block", Sized(p, 3000, corrupt)},
      {"truncated block", Sized(p - 10, 3000, packed.substr(0, p - 10))},
      {"stored block short", Sized(0, 10, "abc")},
  };
  for (const Case& c : cases) {
    kiv::MemoryStream stream(c.file.data(), static_cast<std::uint32_t>(c.file.size()));
    kiv::Buffer buffer;
    EXPECT_FALSE(kiv::ReadLz4Buffer(stream, buffer)) << c.name;
    // The limit leaves room for the cases that declare about 3000 bytes, while 0xFFFFFFF0 has to
    // be turned down before a buffer is made for it.
    EXPECT_LE(buffer.capacity, 4096u) << c.name;  // nothing huge was allocated
  }
}

// This form reads no header: the caller supplies both sizes and owns the output memory.
TEST(Lz4Stream, BlockIntoCallerMemory) {
  const std::string raw = Sample(700);
  const std::string packed = Compress(raw);
  kiv::MemoryStream stream(packed.data(), static_cast<std::uint32_t>(packed.size()));
  std::string out(700, '\0');
  EXPECT_TRUE(kiv::ReadLz4Block(stream, reinterpret_cast<std::uint8_t*>(out.data()), 700,
                                static_cast<std::uint32_t>(packed.size())));
  EXPECT_EQ(out, raw);
  EXPECT_EQ(stream.Tell(), packed.size());
}

// Include expansion.

using PreprocessTest = testkit::MountedDirTest;

// An included text replaces the directive but not the newline after it, so the second directive
// still starts a line of its own.
TEST_F(PreprocessTest, ExpandsConsecutiveIncludes) {
  File("one.glsl", "1");
  File("two.glsl", "float two;");
  EXPECT_EQ(kiv::Preprocess("a\n#include \"one.glsl\"\n#include \"two.glsl\"\nb"), "a\n1\nfloat two;\nb");
}

// A file reached twice by different routes is expanded both times and is not taken for a cycle.
// The set holds each name once: left, right and common make 3.
TEST_F(PreprocessTest, NestedAndRepeatedIncludes) {
  File("common.glsl", "C");
  File("left.glsl", "#include \"common.glsl\"\nL");
  File("right.glsl", "#include \"common.glsl\"\nR");
  std::set<kiv::String> names;
  std::string out;
  ASSERT_TRUE(kiv::PreprocessText("#include \"left.glsl\"\n#include \"right.glsl\"\n", out, names));
  EXPECT_EQ(out, "C\nL\nC\nR\n");
  EXPECT_EQ(names.size(), 3u);
}

// Quotes delimit a name; without them the name starts straight after the directive word, so the
// file has to be called " bare.glsl", blank included.
TEST_F(PreprocessTest, UnquotedNameKeepsTheBlank) {
  File(" bare.glsl", "B");
  EXPECT_EQ(kiv::Preprocess("#include bare.glsl\nx"), "B\nx");
}

// The source ends without a newline here, yet the expansion adds one after the included text.
TEST_F(PreprocessTest, DirectiveOnTheLastLine) {
  File("end.glsl", "E");
  EXPECT_EQ(kiv::Preprocess("x\n#include \"end.glsl\""), "x\nE\n");
}

// Failure is reported as the literal text "error". An empty source and an empty included file
// count as failures just like a name that cannot be loaded.
TEST_F(PreprocessTest, FailuresGiveError) {
  testkit::LogCapture capture;
  EXPECT_EQ(kiv::Preprocess(""), "error");
  EXPECT_EQ(kiv::Preprocess("#include \"missing.glsl\"\n"), "error");
  EXPECT_TRUE(capture.Contains("Preprocessor error: Cannot load file 'missing.glsl'"));
  File("empty.glsl", "");
  EXPECT_EQ(kiv::Preprocess("#include \"empty.glsl\"\n"), "error");
}

// Covers a file that includes itself and a loop of two, a to b and back to a. The message names
// the file that would be entered a second time.
TEST_F(PreprocessTest, IncludeCyclesAreRefused) {
  testkit::LogCapture capture;
  File("self.glsl", "#include \"self.glsl\"\n");
  EXPECT_EQ(kiv::Preprocess("#include \"self.glsl\"\n"), "error");
  File("a.glsl", "A\n#include \"b.glsl\"\n");
  File("b.glsl", "B\n#include \"a.glsl\"\n");
  EXPECT_EQ(kiv::Preprocess("#include \"a.glsl\"\n"), "error");
  EXPECT_TRUE(capture.Contains("Include cycle through 'a.glsl'"));
}

// File CRCs.

TEST_F(PreprocessTest, FileCrcThroughTheRegistry) {
  // These nine digits are the customary check input for CRC-32, whose published result is
  // 0xCBF43926.
  File("digits.txt", "123456789");
  const kiv::FileCrc crc = kiv::FileCrc32("digits.txt");
  EXPECT_TRUE(crc.ok);
  EXPECT_EQ(crc.crc, 0xCBF43926u);
  EXPECT_FALSE(kiv::FileCrc32("absent.txt").ok);
  // An empty file has a CRC of 0 and is still ok, so callers must test the flag, not the value, to
  // detect failure.
  File("zero.txt", "");
  const kiv::FileCrc empty = kiv::FileCrc32("zero.txt");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.crc, 0u);
}

// Resources.

class NullResource final : public kiv::Resource {
 public:
  // Takes ownership of the stream and reports whether there is one, so attaching null returns
  // false.
  bool AttachSource(std::unique_ptr<kiv::IStream> stream) override {
    source = std::move(stream);
    return source != nullptr;
  }
  bool Load() override { return true; }
  void Unload() override {}
};

TEST(Resource, IsModifiedFollowsTheSource) {
  NullResource r;
  // With no source attached there is nothing to compare against, and the answer is false.
  EXPECT_FALSE(r.IsModified());
  EXPECT_TRUE(r.AttachSource(std::make_unique<kiv::MemoryStream>()));
  EXPECT_FALSE(r.IsModified());  // memory streams never change underneath
}

}  // namespace
