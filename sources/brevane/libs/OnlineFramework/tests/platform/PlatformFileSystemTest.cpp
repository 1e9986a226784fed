// The file system's paths built from a root, folders and a file name, and whole-file reads and
// writes with their result codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PlatformFileSystem.h"
#include "testkit/TempDir.h"

namespace {

class PlatformFileSystemTest : public testkit::TempDirTest {
 protected:
  std::string Root() const { return dir_.Str() + "/"; }
  PlatformFileSystem files_;
};

TEST_F(PlatformFileSystemTest, BuildPathSplitsFoldersAtBothSeparatorsAndDropsEmptyPieces) {
  struct Case {
    const char* directory;
    const char* expected;
  };
  for (const Case& c : {Case{"a//b\\c", "/data/a/b/c/f.bin"}, Case{"", "/data/f.bin"}, Case{"/\\/", "/data/f.bin"},
                        Case{"\\x\\", "/data/x/f.bin"}, Case{"one", "/data/one/f.bin"}}) {
    EXPECT_EQ(files_.BuildPath(PlatformPath{"/data/", c.directory, "f.bin"}, false), c.expected) << c.directory;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "a"));
  EXPECT_EQ(files_.BuildPath(PlatformPath{Root(), "a//b\\c", "f"}, true), Root() + "a/b/c/f");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "a" / "b" / "c"));
  // A name that holds a separator itself cannot be made.
  EXPECT_EQ(files_.CreateDirectories(Root(), {"x/y"}), 6);
  EXPECT_EQ(files_.CreateDirectories(Root(), {"x", "y"}), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "x" / "y"));
}

TEST_F(PlatformFileSystemTest, WriteAndReadCodes) {
  const std::string bytes("bin\0ary\xff", 8);
  std::string read = "untouched";
  // Empty root or file name: 1, nothing made.
  EXPECT_EQ(files_.WriteFile(PlatformPath{"", "d", "f"}, bytes), PlatformFileSystem::kFileNoName);
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "d", ""}, bytes), PlatformFileSystem::kFileNoName);
  EXPECT_EQ(files_.ReadFile(PlatformPath{"", "d", "f"}, read), PlatformFileSystem::kFileNoName);
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "d", ""}, read), PlatformFileSystem::kFileNoName);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "d"));
  // A missing file: 2.
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "d", "f"}, read), PlatformFileSystem::kFileNotOpened);
  EXPECT_EQ(read, "untouched");
  // Written into folders that do not exist yet, read back byte for byte; a second write truncates.
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "d/e", "f"}, bytes), PlatformFileSystem::kFileDone);
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "d\\e", "f"}, read), PlatformFileSystem::kFileDone);
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "d/e", "f"}, "xy"), PlatformFileSystem::kFileDone);
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "d/e", "f"}, read), PlatformFileSystem::kFileDone);
  EXPECT_EQ(read, "xy");
  // An empty file reads as empty data.
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "", "empty"}, ""), PlatformFileSystem::kFileDone);
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "", "empty"}, read), PlatformFileSystem::kFileDone);
  EXPECT_EQ(read, "");
  // A folder where the file should be cannot be opened for writing; one in the folder path cannot
  // be made.
  std::filesystem::create_directories(dir_.Path() / "dir" / "f");
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "dir", "f"}, "x"), PlatformFileSystem::kFileNotOpened);
  std::ofstream(dir_.Path() / "plain") << "file";
  EXPECT_EQ(files_.WriteFile(PlatformPath{Root(), "plain/sub", "f"}, "x"), PlatformFileSystem::kFileNotOpened);
  // Reading a folder fails in the read, not the open.
  EXPECT_EQ(files_.ReadFile(PlatformPath{Root(), "dir", "f"}, read), PlatformFileSystem::kFileReadFailed);
}

TEST_F(PlatformFileSystemTest, AFullDeviceIsAWriteFailure) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(files_.WriteFile(PlatformPath{"/dev/", "", "full"}, std::string(1 << 16, 'x')),
            PlatformFileSystem::kFileWriteFailed);
}

}  // namespace
