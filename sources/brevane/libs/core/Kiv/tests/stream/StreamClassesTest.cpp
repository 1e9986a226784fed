// Behaviour particular to each stream class and the stream-module helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "StreamCases.h"
#include "testkit/LogCapture.h"

using namespace streamcases;

namespace {

class FileStreamTest : public testkit::TempDirTest {};

TEST_F(FileStreamTest, CreateModeKeepsContentAndWriteModeTruncates) {
  const auto path = dir_.Write("keep.bin", "0123456789");
  {
    kiv::FileStream s;
    // Opening for creation on an existing file must leave its ten bytes alone, whereas kWrite
    // below cuts the file to the two bytes it writes.
    ASSERT_TRUE(s.OpenFile(Path(path), kiv::FileStream::kCreate));
    s.Close();  // a stream opened with OpenFile alone is released by Close
  }
  EXPECT_EQ(dir_.Read("keep.bin"), "0123456789");
  {
    kiv::FileStream s(Path(path), kiv::FileStream::kWrite);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Write("ab", 2), 2u);
    s.Close();
  }
  EXPECT_EQ(dir_.Read("keep.bin"), "ab");
}

TEST_F(FileStreamTest, AppendStreamsStartAtTheEndAndTellWhereTheyWrote) {
  const auto path = dir_.Write("log.txt", "0123456789");
  {
    kiv::FileStream s(Path(path), kiv::FileStream::kAppend);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Tell(), 10u);
    EXPECT_EQ(s.Write("abc", 3), 3u);
    EXPECT_EQ(s.Tell(), 13u);
    // A seek does not move where an appending write lands; the position follows the write.
    s.Seek(2);
    EXPECT_EQ(s.Write("de", 2), 2u);
    EXPECT_EQ(s.Tell(), 15u);
    // 10 bytes found, then 3 and 2 appended. The size includes the writes while the stream is
    // still open.
    EXPECT_EQ(s.GetSize(), 15u);
    s.Close();
  }
  EXPECT_EQ(dir_.Read("log.txt"), "0123456789abcde");
  // A missing file is created and appended from its start.
  kiv::FileStream fresh(Path(dir_.Path() / "new.txt"), kiv::FileStream::kAppend);
  ASSERT_TRUE(fresh.Open());
  EXPECT_EQ(fresh.Tell(), 0u);
  EXPECT_EQ(fresh.Write("xy", 2), 2u);
  EXPECT_EQ(fresh.Tell(), 2u);
  fresh.Close();
  EXPECT_EQ(dir_.Read("new.txt"), "xy");
}

TEST_F(FileStreamTest, MapReadsAtThePositionWithoutMovingIt) {
  const std::string content = Bytes(300);
  kiv::FileStream s(Path(dir_.Write("map.bin", content)));
  ASSERT_TRUE(s.Open());
  s.Seek(100);
  const std::uint8_t* p = s.Map(16);
  ASSERT_NE(p, nullptr);
  // Map(16) at position 100 yields bytes 100 to 115 of the file.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 16), content.substr(100, 16));
  EXPECT_EQ(s.Tell(), 100u);
  // The next read continues at the position, not after the mapped bytes.
  char next[4];
  ASSERT_EQ(s.Read(next, 4), 4u);
  EXPECT_EQ(std::string(next, 4), content.substr(100, 4));
  s.Unmap();
  s.Close();
}

TEST_F(FileStreamTest, MissingFileDoesNotOpenAndSizeFollowsWrites) {
  kiv::FileStream missing(Path(dir_.Path() / "none.bin"));
  EXPECT_FALSE(missing.Open());
  EXPECT_FALSE(missing.IsOpen());
  kiv::FileStream s(Path(dir_.Path() / "grow.bin"), kiv::FileStream::kWrite);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.GetSize(), 0u);
  s.Write("12345", 5);
  // The size is asked for before Close, so it must count bytes written through this stream and not
  // a length noted at Open.
  EXPECT_EQ(s.GetSize(), 5u);
  s.Close();
}

TEST_F(FileStreamTest, NamesAreNormalisedUnlessAskedNotTo) {
  dir_.Write("lower.bin", "x");
  // The file name is lowered before opening, so LOWER.BIN finds lower.bin. The refusal below,
  // where normalising is switched off, needs a file system that tells case apart.
  kiv::FileStream s(Path(dir_.Path() / "LOWER.BIN"));
  EXPECT_TRUE(s.Open());
  s.Close();
  kiv::FileStream exact;
  EXPECT_FALSE(exact.OpenFile(Path(dir_.Path() / "LOWER.BIN"), kiv::FileStream::kRead, false));
}

TEST_F(FileStreamTest, MMapRangePastTheEndIsRefusedWithItsLine) {
  testkit::LogCapture log;
  const auto path = dir_.Write("small.bin", Bytes(4096));
  kiv::MMapStream s(Path(path), 5000, 100);
  EXPECT_FALSE(s.Open());
  EXPECT_TRUE(log.Contains("MMAP ERROR: Trying to map past the end of the file '" + path.string() +
                           "'. Map range: 5000 - 5100, File size: 4096."));
  // The end of a range may touch the end of the file but not pass it: 4000 + 96 = 4096 opens, 4000
  // + 97 = 4097 does not.
  kiv::MMapStream inside(Path(path), 4000, 96);
  ASSERT_TRUE(inside.Open());
  EXPECT_EQ(inside.GetSize(), 96u);
  inside.Close();
  kiv::MMapStream over(Path(path), 4000, 97);
  EXPECT_FALSE(over.Open());
}

TEST_F(FileStreamTest, MMapLargeReadsAndMappingsAgree) {
  // Large reads before any mapping take the descriptor; a later map and the reads after it take the
  // mapping. Both must see the same bytes at the same positions, at an offset off a page boundary.
  const std::string content = Bytes(300000, 9);
  // The 5000 leading bytes put the range 904 bytes into the second 4096-byte page.
  const std::string file = Bytes(5000, 3) + content;
  const auto path = dir_.Write("big.bin", file);
  kiv::MMapStream s(Path(path), 5000, static_cast<std::uint32_t>(content.size()));
  ASSERT_TRUE(s.Open());
  std::string got(200000, '\0');
  ASSERT_EQ(s.Read(got.data(), 100000), 100000u);
  EXPECT_EQ(got.substr(0, 100000), content.substr(0, 100000));
  EXPECT_EQ(s.Tell(), 100000u);
  const std::uint8_t* mapped = s.Map(16);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped), 16), content.substr(100000, 16));
  s.Unmap();
  ASSERT_EQ(s.Read(got.data(), 200000), 200000u);
  // The first read took 100000 of the 300000 bytes, so this one delivers exactly the remaining
  // 200000, and the next read finds nothing.
  EXPECT_EQ(got, content.substr(100000));
  EXPECT_EQ(s.Read(got.data(), 100000), 0u);
  s.Close();
  // Opened again: a large read that asks for more than is left gets the rest.
  ASSERT_TRUE(s.Open());
  s.Seek(250000);
  // At 250000 only 50000 bytes are left, so half of the buffer keeps old data and only the first
  // 50000 bytes are compared.
  ASSERT_EQ(s.Read(got.data(), 200000), 50000u);
  EXPECT_EQ(got.substr(0, 50000), content.substr(250000));
  s.Close();
}

TEST(MemoryStreamTest, GrowsTwiceTheNeedAndZeroFills) {
  kiv::MemoryStream s;
  ASSERT_EQ(s.Write("0123456789", 10), 10u);
  EXPECT_EQ(s.GetSize(), 10u);
  // After a write of 10 bytes the block holds at least 20, and the unused part must read as zeros.
  ASSERT_GE(s.Content().capacity, 20u);
  for (std::uint64_t i = 10; i < s.Content().capacity; ++i) ASSERT_EQ(s.Content().data[i], 0) << i;
  s.Seek(4);
  ASSERT_EQ(s.Write("abcdefghij", 10), 10u);
  // Writing 10 bytes at position 4 replaces the last six and adds four, which gives 14. The size
  // follows the furthest write, not the sum of all writes.
  EXPECT_EQ(s.GetSize(), 14u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Content().data), 14), "0123abcdefghij");
}

TEST(MemoryStreamTest, ReadOnlyViewRefusesWrites) {
  const std::string block = "constant";
  // The const pointer is what makes the view read-only: Write then returns 0 instead of changing
  // the block.
  kiv::MemoryViewStream view(static_cast<const void*>(block.data()), 8u);
  EXPECT_EQ(view.Write("x", 1), 0u);
  // The view reports the identity of MemoryStream, so code that asks by type can't tell the two
  // apart.
  EXPECT_EQ(view.GetTypeId(), kiv::MemoryStream::StaticTypeId());
  EXPECT_STREQ(view.GetTypeName(), "MemoryStream");
}

TEST(MemoryStreamTest, AlignedBlockIsAligned) {
  kiv::AlignedMemoryStream s(100, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.Data()) % 64, 0u);
  // The size is the full 100 before anything is written. The block does not grow, so a write of 10
  // at position 95 stores only 5.
  EXPECT_EQ(s.GetSize(), 100u);
  s.Seek(95);
  EXPECT_EQ(s.Write("0123456789", 10), 5u);
}

TEST(SubStreamTest, WindowAndNestedOpen) {
  const std::string content = Bytes(64);
  kiv::MemoryStream outer(content.data(), 64);
  kiv::SubStream sub(static_cast<kiv::IStream*>(&outer), 16, 8);
  ASSERT_TRUE(sub.Open());
  // Opens are counted: the first Close leaves the outer stream open and the second one closes it
  // as well.
  ASSERT_TRUE(sub.Open());
  sub.Close();
  EXPECT_TRUE(outer.IsOpen());
  char got[100];
  // The window covers bytes 16 to 23 of the outer stream, so a request for 100 bytes ends after 8.
  ASSERT_EQ(sub.Read(got, 100), 8u);
  EXPECT_EQ(std::string(got, 8), content.substr(16, 8));
  sub.Close();
  EXPECT_FALSE(outer.IsOpen());
  kiv::SubStream none(static_cast<kiv::IStream*>(nullptr), 0, 4);
  EXPECT_FALSE(none.Open());
  // A window over no stream still counts as valid; only Open tells that it can't be used.
  EXPECT_TRUE(none.IsValid());
}

TEST(StreamUtilTest, PathHelpers) {
  using kiv::stream::NormalizePath;
  // Only the part after the last slash is lowered. Folder names keep their case, so Data/Models
  // stays as it is.
  EXPECT_STREQ(NormalizePath("Data/Models/Hero.KOB").CStr(), "Data/Models/hero.kob");
  EXPECT_STREQ(NormalizePath("README").CStr(), "readme");
  EXPECT_TRUE(NormalizePath("").IsEmpty());
  EXPECT_STREQ(kiv::stream::CleanPath("a\\b//c").CStr(), "a/b/c");
  // Runs of either kind of slash become one forward slash, also at the start, and a trailing slash
  // is kept.
  EXPECT_STREQ(kiv::stream::CleanPath("//x\\\\y/").CStr(), "/x/y/");
  EXPECT_STREQ(kiv::stream::Extension("a.b.XML").CStr(), "XML");
  EXPECT_TRUE(kiv::stream::Extension("noext").IsEmpty());
  EXPECT_TRUE(kiv::stream::Extension("ends.").IsEmpty());
}

TEST(StreamUtilTest, SafeRelativeNames) {
  // Two dots are refused only as a whole path component, so a..b passes while a/.. does not.
  // Absolute names, drive letters, backslashes and the empty name are refused, and a leading ./ is
  // accepted.
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"a.txt", true}, {"dir/a.txt", true},    {"a..b", true},  {"..", false},   {"../a", false}, {"a/../b", false},
      {"a/..", false}, {"/etc/passwd", false}, {"c:/x", false}, {"a\\b", false}, {"", false},     {"./a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(kiv::stream::IsSafeRelativeName(kiv::String(c.name)), c.safe) << c.name;
}

TEST_F(FileStreamTest, FileSystemHelpers) {
  const kiv::String deep = Path(dir_.Path() / "one" / "two" / "three");
  EXPECT_TRUE(kiv::stream::MakeDirectories(deep));
  EXPECT_TRUE(kiv::stream::IsDirectory(deep));
  // False here means that nothing was created, not that the folder is unusable, so a caller that
  // needs the folder should ask IsDirectory.
  EXPECT_FALSE(kiv::stream::MakeDirectories(deep));  // nothing left to create
  EXPECT_FALSE(kiv::stream::IsFile(deep));
  const auto file = dir_.Write("one/f.txt", "x");
  EXPECT_TRUE(kiv::stream::IsFile(Path(file)));
  // An overlong name gets a plain false.
  EXPECT_FALSE(kiv::stream::IsDirectory(kiv::String(std::string(1100, 'a').c_str())));
  const auto names = kiv::stream::ListFiles(Path(dir_.Path() / "one"));
  ASSERT_EQ(names.size(), 1u);  // "two" is a directory
  EXPECT_STREQ(names[0].CStr(), "f.txt");
  ASSERT_TRUE(kiv::stream::SetFileTime(Path(file), 1234567));
  std::uint64_t time = 0;
  ASSERT_TRUE(kiv::stream::GetFileTime(Path(file), time));
  EXPECT_EQ(time, 1234567u);
  EXPECT_TRUE(kiv::stream::RemoveFile(Path(file)));
  EXPECT_FALSE(kiv::stream::IsFile(Path(file)));
}

TEST(StreamUtilTest, Crc32IsTheStandardSumAndRestoresThePosition) {
  kiv::MemoryStream s("xx123456789", 11);
  s.Seek(2);
  // The sum starts at the current position, so the two leading x are left out and it covers
  // 123456789, whose standard CRC-32 is this value.
  EXPECT_EQ(kiv::stream::Crc32(s, 9), 0xCBF43926u);
  EXPECT_EQ(s.Tell(), 2u);
  // Zero bytes give the sum 0.
  EXPECT_EQ(kiv::stream::Crc32(s, 0), 0u);
}

}  // namespace
