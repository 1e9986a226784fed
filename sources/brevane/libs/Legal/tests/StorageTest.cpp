// The default file storage and user store: reads and writes, failures, private modes, and a user
// record that a kill in the middle of a write leaves whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "Legal/Storage.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Legal::FILE_ERROR;
using Legal::SUCCESS;

// The mask drops the file type bits and keeps the permissions: 0100600 becomes 0600. info starts
// zeroed, so a failed stat gives 0 and not a random value.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class LegalStorage : public testkit::TempDirTest {
 protected:
  // A folder below the temporary one. The test does not create it, so its existence and mode come
  // from the storage.
  std::string Root() const { return dir_.Str() + "/legal"; }
};

TEST_F(LegalStorage, MissingFilesAndFoldersGiveTheFileError) {
  Legal::FileStorage storage(Root());
  const Legal::StorageText missing = storage.Read(Root() + "/nothing");
  EXPECT_EQ(missing.code, FILE_ERROR);
  EXPECT_TRUE(missing.text.empty());
  EXPECT_FALSE(storage.Exists(Root() + "/nothing"));
  // A folder is not a file.
  EXPECT_EQ(storage.Read(Root()).code, FILE_ERROR);
  // Write does not create missing parent folders below the root; it reports the failure through
  // both the flag and the code.
  const Legal::StorageResult intoMissingFolder = storage.Write(Root() + "/no/such/file", "x");
  EXPECT_FALSE(intoMissingFolder.success);
  EXPECT_EQ(intoMissingFolder.code, FILE_ERROR);
  const Legal::StorageResult removed = storage.Remove(Root() + "/nothing");
  EXPECT_FALSE(removed.success);
  EXPECT_EQ(removed.code, FILE_ERROR);
}

TEST_F(LegalStorage, TextsComeBackExactlyAndFilesArePrivate) {
  Legal::FileStorage storage(Root());
  EXPECT_EQ(storage.RootPath(), Root());
  // All texts go to the same file, and some are shorter than the one before, so a leftover tail of
  // the old content would show. The text with a zero inside is built with its length, 10, because
  // the constructor would otherwise stop at the zero.
  for (const std::string& text : {std::string("no final line feed"), std::string("two\nlines\n"), std::string(),
                                  std::string("nul\0inside", 10), std::string(100000, 'q')}) {
    const Legal::StorageResult written = storage.Write(Root() + "/f", text);
    ASSERT_TRUE(written.success);
    EXPECT_EQ(written.code, SUCCESS);
    const Legal::StorageText read = storage.Read(Root() + "/f");
    EXPECT_EQ(read.code, SUCCESS);
    EXPECT_EQ(read.text, text);
  }
  EXPECT_TRUE(storage.Exists(Root() + "/f"));
  EXPECT_EQ(ModeOf(Root()), 0700u);
  EXPECT_EQ(ModeOf(Root() + "/f"), 0600u);
  EXPECT_TRUE(storage.Remove(Root() + "/f").success);
  EXPECT_FALSE(storage.Exists(Root() + "/f"));
}

// The cap is inclusive and is applied when reading: 1000 bytes come back, 1001 are refused with no
// partial text, and both writes succeed.
TEST_F(LegalStorage, AFileLargerThanTheCapIsRefused) {
  Legal::FileStorage storage(Root());
  auto& config = kiv::PlatformConfig::Instance();
  // The configuration is one instance for the whole process, so the old limit is kept to be put
  // back for later tests.
  const std::uint64_t saved = config.legalFileMaxBytes;
  config.legalFileMaxBytes = 1000;
  ASSERT_TRUE(storage.Write(Root() + "/big", std::string(1001, 'b')).success);
  ASSERT_TRUE(storage.Write(Root() + "/fits", std::string(1000, 'b')).success);
  const Legal::StorageText big = storage.Read(Root() + "/big");
  const Legal::StorageText fits = storage.Read(Root() + "/fits");
  // Put back once both reads are done; the checks below work on the results already held.
  config.legalFileMaxBytes = saved;
  EXPECT_EQ(big.code, FILE_ERROR);
  EXPECT_TRUE(big.text.empty());
  EXPECT_EQ(fits.code, SUCCESS);
  EXPECT_EQ(fits.text.size(), 1000u);
}

// The store owns the file storage it is given and keeps each record in a file named after its key
// under the root. Set replaces the record, and reading or removing an absent one gives the file
// error.
TEST_F(LegalStorage, UserStoreSetThenGet) {
  Legal::UserStore store(std::make_unique<Legal::FileStorage>(Root()));
  EXPECT_EQ(store.Get("record").code, FILE_ERROR);
  const Legal::StorageResult first = store.Set("record", "first");
  EXPECT_TRUE(first.success);
  EXPECT_EQ(first.code, SUCCESS);
  EXPECT_EQ(store.Get("record").text, "first");
  ASSERT_TRUE(store.Set("record", "second, longer").success);
  const Legal::StorageText got = store.Get("record");
  EXPECT_EQ(got.code, SUCCESS);
  EXPECT_EQ(got.text, "second, longer");
  EXPECT_EQ(ModeOf(Root() + "/record"), 0600u);
  EXPECT_TRUE(store.Remove("record").success);
  EXPECT_EQ(store.Get("record").code, FILE_ERROR);
  EXPECT_EQ(store.Remove("record").code, FILE_ERROR);
}

// A child process rewrites the record without pause and is killed at a random moment. Whatever the
// moment, the next reader must find one of the two texts whole. Their letters and lengths differ,
// so a cut or mixed record equals neither.
TEST_F(LegalStorage, AKillInsideSetLeavesTheOldOrTheNewRecord) {
  const std::string oldText(20000, 'o');
  const std::string newText(30000, 'n');
  // The fixed seed makes a run use the same delays as the one before.
  std::mt19937 random(29);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      Legal::UserStore store(std::make_unique<Legal::FileStorage>(Root()));
      ASSERT_TRUE(store.Set("record", oldText).success);
    }
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      Legal::UserStore store(std::make_unique<Legal::FileStorage>(Root()));
      // The byte tells the parent that the store is built and writing is about to start, so the
      // delay is not spent on process start. _exit ends the child without running the exit
      // handlers and buffered output inherited from the parent.
      if (write(pipeFds[1], "x", 1) != 1) _exit(4);
      // Has no end condition: the child stops only when killed or when a Set fails. Even turns
      // write the new text and odd turns the old one, so each write changes the content.
      for (int i = 0;; ++i) {
        if (!store.Set("record", i % 2 == 0 ? newText : oldText).success) _exit(3);
      }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of blocking forever.
    close(pipeFds[1]);
    char ready = 0;
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100, 20000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so nothing is still writing when the record is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeFds[0]);
    // A child that left by itself with code 3 or 4 was not interrupted, and its round would prove
    // nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    Legal::UserStore store(std::make_unique<Legal::FileStorage>(Root()));
    const Legal::StorageText got = store.Get("record");
    ASSERT_EQ(got.code, SUCCESS);
    // Prints the size on failure, not up to 30000 characters.
    EXPECT_TRUE(got.text == oldText || got.text == newText) << got.text.size() << " bytes";
  }
}

// Asking a value for the kind it does not hold gives 0 or an empty text, so a caller that must
// tell these from real values asks IsInt or IsText first.
TEST(LegalParamValue, EachKindAnswersTheOthersDefault) {
  const Legal::IntParamValue number(48);
  const Legal::TextParamValue text("night");
  EXPECT_TRUE(number.IsInt());
  EXPECT_FALSE(number.IsText());
  EXPECT_EQ(number.AsInt(), 48);
  EXPECT_EQ(number.AsText(), "");
  EXPECT_TRUE(text.IsText());
  EXPECT_FALSE(text.IsInt());
  EXPECT_EQ(text.AsInt(), 0);
  EXPECT_EQ(text.AsText(), "night");
}

}  // namespace
