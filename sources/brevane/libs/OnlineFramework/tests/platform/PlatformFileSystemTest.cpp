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

// A file system whose documents folder is a folder of the test's own (not made yet).
class DocumentsInTemp : public PlatformFileSystem {
 public:
  explicit DocumentsInTemp(std::string folder) : folder_(std::move(folder)) {}
  std::string GetDocumentsPath() override { return folder_; }

 private:
  std::string folder_;
};

TEST_F(PlatformFileSystemTest, WritingOpensKeepFilesPrivateInAPrivateFolder) {
  DocumentsInTemp files(Root() + "home/documents/");
  // Reading a file of a folder that does not exist makes nothing.
  EXPECT_EQ(files.Open("save.dat", "rb"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "home"));
  for (const char* mode : {"wb", "ab", "w+b"}) {
    SCOPED_TRACE(mode);
    std::FILE* file = files.Open(std::string("f_") + mode[0] + (mode[1] == '+' ? "p" : ""), mode);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("abc", file) >= 0, true);
    EXPECT_EQ(files.Sync(file), 0);
    EXPECT_EQ(files.Close(file), 0);
  }
  struct stat status {};
  ASSERT_EQ(::stat((dir_.Str() + "/home/documents").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  for (const char* name : {"f_w", "f_a", "f_wp"}) {
    ASSERT_EQ(::stat((dir_.Str() + "/home/documents/" + name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
  }
  // Appending keeps what is there; a file made earlier with a wide mode becomes private.
  std::FILE* wide = std::fopen((dir_.Str() + "/home/documents/wide").c_str(), "wb");
  ASSERT_NE(wide, nullptr);
  std::fclose(wide);
  ::chmod((dir_.Str() + "/home/documents/wide").c_str(), 0666);
  std::FILE* append = files.Open("f_a", "ab");
  ASSERT_NE(append, nullptr);
  std::fputs("de", append);
  files.Close(append);
  std::FILE* again = files.Open("wide", "ab");
  ASSERT_NE(again, nullptr);
  files.Close(again);
  ASSERT_EQ(::stat((dir_.Str() + "/home/documents/wide").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  std::int64_t size = -1;
  EXPECT_EQ(files.GetFileSize("f_a", size), 0);
  EXPECT_EQ(size, 5);
  // "wb" truncates.
  files.Close(files.Open("f_a", "wb"));
  EXPECT_EQ(files.GetFileSize("f_a", size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(files.Sync(nullptr), -1);
  // Reading and writing opens an existing file only.
  EXPECT_EQ(files.Open("none", "r+b"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "home/documents/none"));
  std::FILE* both = files.Open("f_a", "r+b");
  ASSERT_NE(both, nullptr);
  files.Close(both);
}

TEST_F(PlatformFileSystemTest, LinkGivesASecondNameAndRefusesAnExistingOne) {
  DocumentsInTemp files(Root());
  files.Close(files.Open("one", "wb"));
  EXPECT_EQ(files.Link("one", "two"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "two"));
  EXPECT_EQ(files.Link("one", "two"), -1);
  EXPECT_EQ(files.Link("missing", "three"), -1);
  // The first name can go; the second keeps the file.
  EXPECT_EQ(files.Remove("one"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "two"));
}
