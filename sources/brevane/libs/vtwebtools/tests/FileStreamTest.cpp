/*
 * Runs FileStream against files in a temporary directory and one Linux device. Every test works on
 * streams of its own, so no position or open state passes between tests. Return values, offsets
 * and sizes are checked next to the content, because a wrong position can still give plausible
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "testkit/TempDir.h"
#include "vtwebtools/FileStream.h"

namespace {

using vtwebtools::FileStream;

class FileStreamTest : public testkit::TempDirTest {};

TEST_F(FileStreamTest, OpenRefusesWhatItCannotServe) {
  const std::string existing = dir_.Write("existing.bin", "payload").string();
  const std::string missing = dir_.Str() + "/missing";
  // Flag value 1 opens the existing file, but 0x100 | 1 is refused: an extra bit is an error and
  // is not masked off.
  const struct {
    const char* path;
    std::uint32_t flags;
    bool opens;
  } cases[] = {
      {existing.c_str(), 0, false}, {existing.c_str(), 0x100 | 1, false}, {existing.c_str(), 0x200 | 2, false},
      {nullptr, 1, false},          {existing.c_str(), 1, true},          {existing.c_str(), 3, true},
      {missing.c_str(), 1, false},
  };
  for (const auto& c : cases) {
    FileStream stream;
    EXPECT_EQ(stream.Open(c.path, c.flags), c.opens) << c.flags;
    EXPECT_EQ(stream.IsOpen(), c.opens);
    if (c.opens) {
      EXPECT_FALSE(stream.Open(c.path, c.flags)) << "a second open on an open stream";
    }
  }
}

TEST_F(FileStreamTest, WritingTruncatesAndKeepsExactlyTheBytes) {
  // The 100 old bytes make a missing truncation visible, since only 7 are written over them.
  const std::string path = dir_.Write("download.bin", std::string(100, 'x')).string();
  {
    FileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), FileStream::kOpenWrite));
    // The length is given because the text holds a NUL; built from the literal alone it would end
    // after "ab".
    const std::string bytes("ab\0\r\ncd", 7);
    EXPECT_EQ(stream.Write(bytes.data(), 4), 4u);
    EXPECT_EQ(stream.Write(bytes.data() + 4, 3), 3u);
    EXPECT_EQ(stream.Tell(), 7);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Close());
  }
  EXPECT_EQ(dir_.Read("download.bin"), std::string("ab\0\r\ncd", 7));
}

// Writes are buffered: a device that takes nothing shows only when the buffer goes out, which Close
// reports.
TEST_F(FileStreamTest, CloseReportsBytesThatNeverReachedTheFile) {
  FileStream stream;
  ASSERT_TRUE(stream.Open("/dev/full", FileStream::kOpenWrite));
  EXPECT_EQ(stream.Write("hello", 5), 5u) << "kept in the buffer";
  // Close fails yet still gives up the file, so the stream counts as closed afterwards.
  EXPECT_FALSE(stream.Close());
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(FileStreamTest, ReadSeekTellAndSize) {
  const std::string path = dir_.Write("data.bin", "0123456789").string();
  FileStream stream;
  ASSERT_TRUE(stream.Open(path.c_str(), FileStream::kOpenRead));
  char buffer[16] = {};
  EXPECT_EQ(stream.Seek(3, FileStream::kSeekStart), 0);
  EXPECT_EQ(stream.GetSize(), 10);
  EXPECT_EQ(stream.Tell(), 3);  // the size leaves the position alone
  EXPECT_EQ(stream.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(stream.Seek(-2, FileStream::kSeekEnd), 0);
  EXPECT_EQ(stream.Read(buffer, 16), 2u);  // fewer at the end of the file
  EXPECT_EQ(std::string(buffer, 2), "89");
  // The end of the file does not spoil the stream.
  EXPECT_EQ(stream.Tell(), 10);
  // From 10 back by 9 is offset 1, so the next byte is '1' and the position becomes 2.
  EXPECT_EQ(stream.Seek(-9, FileStream::kSeekCurrent), 0);
  EXPECT_EQ(stream.Read(buffer, 1), 1u);
  EXPECT_EQ(buffer[0], '1');
  EXPECT_EQ(stream.Seek(0, 3), -1);  // no such origin, nothing moves
  EXPECT_EQ(stream.Tell(), 2);
  EXPECT_EQ(stream.Seek(-100, FileStream::kSeekStart), -1);
}

TEST_F(FileStreamTest, ReadAndWriteTogether) {
  const std::string path = dir_.Path().string() + "/both.bin";
  FileStream stream;
  ASSERT_TRUE(stream.Open(path.c_str(), FileStream::kOpenRead | FileStream::kOpenWrite));
  EXPECT_EQ(stream.Write("hello", 5), 5u);
  // The size counts the five bytes just written, while the stream is still open.
  EXPECT_EQ(stream.GetSize(), 5);
  EXPECT_EQ(stream.Seek(1, FileStream::kSeekStart), 0);
  char buffer[8] = {};
  // Five bytes less the one skipped leaves four, so a request for eight comes back short.
  EXPECT_EQ(stream.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "ello");
}

TEST_F(FileStreamTest, WithoutAFileEverythingFailsQuietly) {
  FileStream stream;
  char buffer[4];
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(stream.Read(buffer, 4), 0u);
  EXPECT_EQ(stream.Write("abcd", 4), 0u);
  EXPECT_EQ(stream.Tell(), -1);
  // With no file the size is 0, while the position is -1.
  EXPECT_EQ(stream.GetSize(), 0);
  EXPECT_FALSE(stream.Close());
  EXPECT_TRUE(stream.IsValid());
}

}  // namespace
