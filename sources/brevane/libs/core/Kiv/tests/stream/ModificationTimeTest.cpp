// File-backed streams report a modification only when the file changed after they were opened.
#include <chrono>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "stream/FileStream.h"
#include "stream/MMapStream.h"
#include "testkit/TempDir.h"

namespace {

// Takes either stream type through one open and close, then changes and finally removes the file
// behind it.
template <class Stream>
void ExpectModificationAfterOpen() {
  testkit::TempDir dir;
  const std::filesystem::path file = dir.Write("data.bin", "abc");
  Stream stream(kiv::String(file.string().c_str()));
  ASSERT_TRUE(stream.Open());
  stream.Close();
  EXPECT_FALSE(stream.IsModified());
  // Setting the time five seconds ahead makes the change visible at once, even where the file
  // system keeps coarse timestamps.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  EXPECT_TRUE(stream.IsModified());
  // A file that is gone counts as modified too.
  std::filesystem::remove(file);
  EXPECT_TRUE(stream.IsModified());
}

TEST(StreamModification, FileStream) { ExpectModificationAfterOpen<kiv::FileStream>(); }
TEST(StreamModification, MMapStream) { ExpectModificationAfterOpen<kiv::MMapStream>(); }

}  // namespace
