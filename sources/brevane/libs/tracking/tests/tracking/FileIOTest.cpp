// The file helpers on missing, empty and present files, and the single-record state files: replaced
// whole, private, and holding the old or the new record when their writer is killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TrackingTestSupport.h"
#include "testkit/TempDir.h"
#include "tracking/FileIO.h"
#include "tracking/Stream.h"

namespace {

using trackingtest::Bytes;
using vtotv3::FileIO;

class TrackingFileIOTest : public testkit::TempDirTest {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_.Path() / name).string(); }
  static unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
  }
};

TEST_F(TrackingFileIOTest, HelpersOnMissingEmptyAndPresentFiles) {
  dir_.Write("empty.txt", "");
  dir_.Write("full.txt", std::string("a\0b", 3));
  EXPECT_EQ(FileIO::ReadAll(PathOf("missing.txt")), "");
  EXPECT_EQ(FileIO::ReadAll(PathOf("empty.txt")), "");
  EXPECT_EQ(FileIO::ReadAll(PathOf("full.txt")), std::string("a\0b", 3));

  std::vector<std::string> names = {"kept"};
  EXPECT_FALSE(FileIO::ListDirectory(PathOf("nowhere"), names));
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  ASSERT_TRUE(FileIO::ListDirectory(dir_.Str(), names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "empty.txt", "full.txt", "kept"}));

  EXPECT_FALSE(FileIO::Copy(PathOf("missing.txt"), PathOf("copy.txt")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("copy.txt")));
  EXPECT_TRUE(FileIO::Copy(PathOf("full.txt"), PathOf("copy.txt")));
  EXPECT_EQ(dir_.Read("copy.txt"), std::string("a\0b", 3));
  EXPECT_EQ(ModeOf(PathOf("copy.txt")), 0600u);

  EXPECT_TRUE(FileIO::Touch(PathOf("full.txt")));
  EXPECT_EQ(dir_.Read("full.txt"), std::string("a\0b", 3));
  EXPECT_TRUE(FileIO::Touch(PathOf("new.txt")));
  EXPECT_EQ(std::filesystem::file_size(PathOf("new.txt")), 0u);
  EXPECT_EQ(ModeOf(PathOf("new.txt")), 0600u);

  EXPECT_TRUE(FileIO::Truncate(PathOf("full.txt")));
  EXPECT_EQ(std::filesystem::file_size(PathOf("full.txt")), 0u);
  EXPECT_FALSE(FileIO::Truncate(PathOf("nowhere/file.txt")));
}

TEST_F(TrackingFileIOTest, AStateFileIsReplacedWholeAndAnEmptyOneGoesBeforeAnyRead) {
  const std::string folder = PathOf("data/gv3/");
  ASSERT_TRUE(FileIO::MakeDataFolder(folder));
  EXPECT_EQ(ModeOf(folder), 0700u);
  const std::string path = folder + "Sessions.bin";
  std::vector<std::uint8_t> payload;
  EXPECT_EQ(FileIO::ReadStateRecord(path, payload).code, vtotv3::kReaderNoData);

  ASSERT_EQ(FileIO::ReplaceStateRecord(path, Bytes("{\"ses_id\":1}")).code, 0);
  ASSERT_EQ(FileIO::ReplaceStateRecord(path, Bytes("{\"ses_id\":2}")).code, 0);
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(trackingtest::ReadStream(path).payloads, std::vector<std::string>{"{\"ses_id\":2}"})
      << "one header and one record, not appended";
  EXPECT_EQ(FileIO::ReadStateRecord(path, payload).code, 0);
  EXPECT_EQ(trackingtest::Text(payload), "{\"ses_id\":2}");

  FileIO::Truncate(path);
  payload.clear();
  EXPECT_EQ(FileIO::ReadStateRecord(path, payload).code, vtotv3::kReaderNoData);
  EXPECT_FALSE(std::filesystem::exists(path)) << "a 0-byte state file is removed before reading";
  EXPECT_EQ(FileIO::ReplaceStateRecord(path, {}).code, vtotv3::kWriterZipFailed);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(TrackingFileIOTest, AStateFileWhoseWriterIsKilledHoldsTheOldOrTheNewRecord) {
  const std::string folder = PathOf("gv3/");
  const std::string path = folder + "Timer.bin";
  ASSERT_TRUE(FileIO::MakeDataFolder(folder));
  ASSERT_EQ(FileIO::ReplaceStateRecord(path, Bytes("0")).code, 0);
  std::mt19937 random(26102);
  int lastSeen = 0;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::uint8_t> payload;
    ASSERT_EQ(FileIO::ReadStateRecord(path, payload).code, 0);
    const int before = std::stoi(trackingtest::Text(payload));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      FileIO::RemoveStaleTemporaries(folder);
      // Each generation's record is padded so a replacement takes several writes. Ready once one
      // has landed, so a loaded machine cannot kill every child before it writes.
      int n = before + 1;
      const auto replace = [&path](int generation) {
        return FileIO::ReplaceStateRecord(path, Bytes(std::to_string(generation) + std::string(20000, ' '))).Ok();
      };
      if (!replace(n)) _exit(3);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      for (++n;; ++n) {
        if (!replace(n)) _exit(3);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    payload.clear();
    ASSERT_EQ(FileIO::ReadStateRecord(path, payload).code, 0) << "never no record";
    const int after = std::stoi(trackingtest::Text(payload));
    EXPECT_GE(after, before);
    EXPECT_EQ(ModeOf(path), 0600u);
    lastSeen = after;
  }
  EXPECT_GT(lastSeen, 0) << "the children got to write";
  // What a kill left beside the file goes at the next start.
  dir_.Write("gv3/Timer.bin.tmp-AbC123", "half");
  EXPECT_GE(FileIO::RemoveStaleTemporaries(folder), 1);
  std::vector<std::string> names;
  ASSERT_TRUE(FileIO::ListDirectory(folder, names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Timer.bin"}));
  EXPECT_EQ(ModeOf(folder), 0700u);
}

}  // namespace
