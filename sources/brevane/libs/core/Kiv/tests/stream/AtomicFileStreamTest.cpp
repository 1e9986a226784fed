// Atomic saves: the target is replaced in one step or left as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "StreamCases.h"
#include "stream/AtomicFile.h"
#include "testkit/LogCapture.h"

using namespace streamcases;

namespace {

// Checks that a save holds its content back until the last Close and then reaches the target by
// way of a "_tmp" file renamed over it. The tests make single steps of that commit fail by putting
// a folder where the file should go or by leaving out the parent folder, or they kill a child
// process that is saving. What they look at is the target, the temporary, the log, Committed and
// the observed order of steps.
class AtomicFileStreamTest : public testkit::TempDirTest {
 protected:
  kiv::String Target() { return Path(dir_.Path() / "save.dat"); }
  bool TempExists() { return std::filesystem::exists(dir_.Path() / "save.dat_tmp"); }
};

TEST_F(AtomicFileStreamTest, NestedOpenWritesOnceAtTheOuterClose) {
  dir_.Write("save.dat", "old");
  kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
  ASSERT_TRUE(s.Open());
  // Opens are counted, so two of them need two closes; the first Close below leaves the target
  // alone.
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.Write("new!", 4), 4u);
  s.Close();
  EXPECT_EQ(dir_.Read("save.dat"), "old");
  s.Close();
  EXPECT_EQ(dir_.Read("save.dat"), "new!");
  EXPECT_FALSE(TempExists());
  EXPECT_EQ(s.GetSize(), 0u);  // the content is gone after the commit
}

TEST_F(AtomicFileStreamTest, EmptyWriteReplacesTheTargetAndDestructionCommits) {
  dir_.Write("save.dat", "old");
  {
    kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
    // Opening and closing without a Write is still a save: the target ends up empty instead of
    // keeping "old".
    ASSERT_TRUE(s.Open());
    s.Close();
  }
  EXPECT_EQ(dir_.Read("save.dat"), "");
  {
    kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
    ASSERT_TRUE(s.Open());
    s.Write("kept", 4);
  }  // destroyed while open
  EXPECT_EQ(dir_.Read("save.dat"), "kept");
}

TEST_F(AtomicFileStreamTest, SeekIsClampedWhileWriting) {
  kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
  ASSERT_TRUE(s.Open());
  s.Write("0123456789", 10);
  // Only 10 bytes exist, so a seek to 20 lands on 10 and the next four bytes follow without a gap:
  // 10 + 4 = 14.
  s.Seek(20);
  EXPECT_EQ(s.Tell(), 10u);
  s.Write("abcd", 4);
  EXPECT_EQ(s.GetSize(), 14u);
  s.Close();
  EXPECT_EQ(dir_.Read("save.dat"), "0123456789abcd");
}

TEST_F(AtomicFileStreamTest, ReadModeLoadsAndNeverWrites) {
  kiv::AtomicFileStream missing(Target(), kiv::kReadMode);
  // Read mode needs the target at Open, so a missing file fails here and not at the first read.
  EXPECT_FALSE(missing.Open());
  dir_.Write("save.dat", Bytes(5000));
  kiv::AtomicFileStream s(Target(), kiv::kReadMode);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.GetSize(), 5000u);
  EXPECT_EQ(s.Write("x", 1), 0u);
  s.Close();
  EXPECT_EQ(dir_.Read("save.dat"), Bytes(5000));
  EXPECT_FALSE(TempExists());
}

TEST_F(AtomicFileStreamTest, FailedRenameKeepsTargetAndCompleteTemporary) {
  // A file cannot be renamed over a folder, so this commit gets as far as a fully written
  // temporary and fails at the rename.
  std::filesystem::create_directories(dir_.Path() / "save.dat" / "occupied");
  testkit::LogCapture log;
  kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
  ASSERT_TRUE(s.Open());
  const std::string content = Bytes(10000);
  s.Write(content.data(), 10000);
  s.Close();
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "save.dat" / "occupied"));
  EXPECT_EQ(dir_.Read("save.dat_tmp"), content);
  const std::string target = Target().CStr();
  EXPECT_TRUE(log.Contains("Failed renaming file from '" + target + "_tmp' to '" + target + "' ("));
}

TEST_F(AtomicFileStreamTest, UnwritableTemporaryLeavesTheTarget) {
  testkit::LogCapture log;
  const kiv::String target = Path(dir_.Path() / "missing-folder" / "save.dat");
  kiv::AtomicFileStream s(target, kiv::kWriteMode);
  // Open succeeds although the folder is missing, because the temporary is created only by the
  // commit. The message checked below names the target, not the temporary.
  ASSERT_TRUE(s.Open());
  s.Write("data", 4);
  s.Close();
  EXPECT_TRUE(log.Contains("Failed opening file '" + std::string(target.CStr()) + "' for writing ("));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "missing-folder"));
}

// Runs a writer in a child process and kills it once it reports over the pipe.
void KillWriterAfterSignal(const kiv::String& target, const std::string& content, bool closeAfterSignal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    kiv::AtomicFileStream s(target, kiv::kWriteMode);
    s.Open();
    s.Write(content.data(), static_cast<std::uint32_t>(content.size()));
    const char ready = 1;
    // One byte tells the parent that Write has returned. On failure the child leaves through
    // _exit, which runs no destructors, so it cannot commit the stream or clean up the test folder
    // it shares with the parent.
    if (write(fds[1], &ready, 1) != 1) _exit(2);
    if (closeAfterSignal) s.Close();  // killed somewhere inside the commit, or after it
    // The child must not leave this function: the destructor of the stream would commit, and the
    // rest of the test would run a second time.
    for (;;) pause();
  }
  // The parent has to drop its write end, or a child that died before reporting would leave the
  // read below waiting forever instead of returning 0.
  close(fds[1]);
  char ready = 0;
  ASSERT_EQ(read(fds[0], &ready, 1), 1);
  close(fds[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Tells a child that was really killed from one that exited by itself after a failed pipe write.
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST_F(AtomicFileStreamTest, WriterKilledBeforeItsLastCloseLeavesTheOldFile) {
  const std::string oldContent = Bytes(3000, 1);
  dir_.Write("save.dat", oldContent);
  // The child dies with 4 MiB handed to Write and no Close, so the absent temporary shows that
  // Write alone does not create it.
  KillWriterAfterSignal(Target(), Bytes(4 << 20, 2), false);
  EXPECT_EQ(dir_.Read("save.dat"), oldContent);
  EXPECT_FALSE(TempExists());
}

TEST_F(AtomicFileStreamTest, WriterKilledDuringCommitLeavesOldOrNewWhole) {
  const std::string oldContent = Bytes(3000, 1);
  const std::string newContent = Bytes(8 << 20, 2);
  // Where the kill lands is left to chance, so a round accepts either content as long as it is
  // whole. A temporary may stay behind, and the next round then has to save over it.
  for (int round = 0; round < 3; ++round) {
    dir_.Write("save.dat", oldContent);
    KillWriterAfterSignal(Target(), newContent, true);
    const std::string now = dir_.Read("save.dat");
    EXPECT_TRUE(now == oldContent || now == newContent) << "round " << round << " size " << now.size();
  }
}

// Whether a commit replaced the target is what a saver needs to know before it forgets a change.
TEST_F(AtomicFileStreamTest, CommittedTellsWhetherTheTargetWasReplaced) {
  struct Case {
    const char* name;
    bool occupyTarget;  // a folder stands where the file goes: the rename fails
    bool missingFolder;
    std::int32_t mode;
    bool committed;
  };
  const Case cases[] = {
      {"written", false, false, kiv::kWriteMode, true},
      {"rename refused", true, false, kiv::kWriteMode, false},
      {"temporary not creatable", false, true, kiv::kWriteMode, false},
      {"read mode", false, false, kiv::kReadMode, false},
  };
  for (const Case& c : cases) {
    // An earlier case may have left a folder here, which the plain write below could not replace;
    // remove_all clears a file and a folder alike.
    std::filesystem::remove_all(dir_.Path() / "save.dat");
    dir_.Write("save.dat", "old");
    if (c.occupyTarget) {
      std::filesystem::remove(dir_.Path() / "save.dat");
      std::filesystem::create_directories(dir_.Path() / "save.dat" / "occupied");
    }
    testkit::LogCapture log;
    const kiv::String target = c.missingFolder ? Path(dir_.Path() / "missing" / "save.dat") : Target();
    kiv::AtomicFileStream s(target, c.mode);
    ASSERT_TRUE(s.Open()) << c.name;
    s.Write("new!", 4);
    s.Close();
    EXPECT_EQ(s.Committed(), c.committed) << c.name;
  }
}

TEST_F(AtomicFileStreamTest, CommitStepsComeInOrderAndEndWithTheFolderSynced) {
  std::vector<kiv::AtomicFileStream::CommitStep> steps;
  kiv::AtomicFileStream::SetStepObserver(
      [&steps](const kiv::String&, kiv::AtomicFileStream::CommitStep step) { steps.push_back(step); });
  {
    kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
    ASSERT_TRUE(s.Open());
    s.Write("abc", 3);
    s.Close();
  }
  // The observer is set for the class and not for one stream. Left in place, it would push into
  // the destroyed vector at the next commit of a later test.
  kiv::AtomicFileStream::SetStepObserver(nullptr);
  // The temporary is synced before the rename, so the target's name does not come to stand for
  // content that has not reached the disk. Syncing the folder afterwards makes the rename itself
  // last.
  const std::vector<kiv::AtomicFileStream::CommitStep> expected = {
      kiv::AtomicFileStream::kTempOpened, kiv::AtomicFileStream::kTempWritten, kiv::AtomicFileStream::kTempSynced,
      kiv::AtomicFileStream::kRenamed, kiv::AtomicFileStream::kFolderSynced};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(dir_.Read("save.dat"), "abc");
}

TEST_F(AtomicFileStreamTest, AStaleTemporaryFromAKilledSaveIsReplacedAndMadePrivate) {
  // The stale file is longer than the new content, 20000 bytes against 5, and is given mode 0644
  // below, so reusing it as it stands would show in the length or in the mode.
  dir_.Write("save.dat_tmp", Bytes(20000, 3));
  ASSERT_EQ(::chmod((dir_.Path() / "save.dat_tmp").c_str(), 0644), 0);
  kiv::AtomicFileStream s(Target(), kiv::kWriteMode);
  ASSERT_TRUE(s.Open());
  s.Write("fresh", 5);
  s.Close();
  ASSERT_TRUE(s.Committed());
  EXPECT_EQ(dir_.Read("save.dat"), "fresh");
  EXPECT_FALSE(TempExists());
  struct stat st {};
  ASSERT_EQ(::stat((dir_.Path() / "save.dat").c_str(), &st), 0);
  // A rename keeps the mode of the file it moves, so 0600 on the target means that the temporary
  // had it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileStreamTest, FolderSyncNeedsAFolder) {
  // Only the containing folder matters: "anything" exists in neither path.
  EXPECT_TRUE(kiv::stream::SyncFolderOf((dir_.Path() / "anything").string()));
  EXPECT_FALSE(kiv::stream::SyncFolderOf((dir_.Path() / "missing" / "anything").string()));
}

}  // namespace
