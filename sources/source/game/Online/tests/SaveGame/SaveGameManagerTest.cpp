// The save-game library's local side: the chunk format and its checks, the write and read passes,
// commits under file-system faults, the files' modes and a writer killed at random points.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "SaveGameFixture.h"

namespace save_test {
namespace {

// Save number i of the killed writer: its number, then a payload of a size that depends on it.
std::vector<std::uint8_t> Stamped(std::uint32_t i) {
  std::vector<std::uint8_t> bytes = Payload(i, 20000 + (i % 7) * 1000);
  std::memcpy(bytes.data(), &i, 4);
  return bytes;
}

void PutWord(std::string& bytes, std::size_t at, std::uint32_t value) {
  std::string word;
  savegame::AppendWord(word, value);
  bytes.replace(at, 4, word);
}

TEST_F(SaveGameTest, TwoChunksRoundTripAndAnEmptyFileClosesAtOnce) {
  const std::vector<std::uint8_t> first = Payload(1, 5000);
  const std::vector<std::uint8_t> second = Payload(2, 70000, false);
  ASSERT_EQ(Save({first, second}), 0);
  std::int32_t code = -1;
  const auto chunks = Load("savefile.dat", 2, code);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0], first);
  EXPECT_EQ(chunks[1], second);
  EXPECT_FALSE(Exists(SaveGameManager::kTempFile));
  // The layout: each chunk's sizes, then the trailer naming two chunks.
  const std::string file = FileText("savefile.dat");
  ASSERT_GE(file.size(), 16u);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  EXPECT_EQ(savegame::ReadWord(bytes), first.size());
  const std::uint32_t packed = savegame::ReadWord(bytes + 4);
  const std::uint32_t cipher = savegame::ReadWord(bytes + 8);
  EXPECT_EQ(cipher % 4, 0u);
  EXPECT_TRUE(packed <= cipher && cipher - packed < 4);
  EXPECT_EQ(savegame::ReadWord(bytes + 12 + cipher), second.size());
  EXPECT_EQ(savegame::ReadWord(bytes + file.size() - 4), 2u);

  // A save of no chunk is its trailer alone and reads back at once.
  ASSERT_EQ(Save({}, "empty.dat"), 0);
  EXPECT_EQ(FileText("empty.dat"), std::string(4, '\0'));
  ASSERT_EQ(saves_->OpenSaveForReading("empty.dat"), 0);
  EXPECT_EQ(saves_->CloseSave(), 0);
  // Passes that are not open.
  std::vector<std::uint8_t> out;
  EXPECT_EQ(saves_->ReadSaveChunk(out), SaveGameManager::kNoPass);
  EXPECT_EQ(saves_->CloseSave(), SaveGameManager::kNoPass);
  EXPECT_EQ(saves_->WriteSaveChunk(first.data(), 10), SaveGameManager::kNoPass);
  EXPECT_EQ(saves_->EndSave("", false, {}, nullptr), SaveGameManager::kNoPass);
  EXPECT_EQ(saves_->OpenSaveForReading("missing.dat"), SaveGameManager::kNoPass);
  ASSERT_EQ(saves_->BeginSave("savefile.dat"), 0);
  EXPECT_EQ(saves_->BeginSave("savefile.dat"), SaveGameManager::kNoPass);
}

TEST_F(SaveGameTest, TamperedFilesAreRefusedWithTheirCodes) {
  ASSERT_EQ(Save({Payload(3, 3000), Payload(4, 3000)}), 0);
  const std::string good = FileText("savefile.dat");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(good.data());
  const std::uint32_t cipher = savegame::ReadWord(bytes + 8);
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    int chunks;  // chunks read before the check
    std::set<std::int32_t> codes;
  };
  const std::vector<Case> cases = {
      {"a flipped cipher byte", [](std::string& f) { f[12 + 9] ^= 0x10; }, 1, {-10, -7}},
      {"a flipped last cipher byte", [&](std::string& f) { f[12 + cipher - 5] ^= 0x01; }, 1, {-10, -7}},
      {"a trailer naming more chunks", [](std::string& f) { PutWord(f, f.size() - 4, 3); }, 2, {-18}},
      {"a trailer naming fewer chunks", [](std::string& f) { PutWord(f, f.size() - 4, 1); }, 2, {-18}},
      {"packed size 2", [](std::string& f) { PutWord(f, 4, 2); }, 1, {-6}},
      {"packed size above the cipher size", [&](std::string& f) { PutWord(f, 4, cipher + 4); }, 1, {-6}},
      {"a cipher size past the end", [](std::string& f) { PutWord(f, 8, 0x7ffffff0); }, 1, {-6}},
      {"a cipher size not a multiple of 4", [&](std::string& f) { PutWord(f, 8, cipher - 1); }, 1, {-6}},
      {"a plain size past 20 MiB", [](std::string& f) { PutWord(f, 0, 0x1400001); }, 1, {-6}},
      {"a negative plain size", [](std::string& f) { PutWord(f, 0, 0xfffffff0); }, 1, {-6}},
      {"a plain size one too small", [](std::string& f) { PutWord(f, 0, 2999); }, 1, {-7}},
      {"a file cut inside the second chunk", [&](std::string& f) { f.erase(12 + cipher + 20, 30); }, 2, {-6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = good;
    c.change(file);
    std::ofstream(Documents() / "tampered.dat", std::ios::binary | std::ios::trunc) << file;
    std::int32_t code = 0;
    Load("tampered.dat", c.chunks, code);
    EXPECT_TRUE(c.codes.count(code)) << code;
  }
  // A file too short to hold a trailer cannot be opened as a save.
  std::ofstream(Documents() / "short.dat", std::ios::binary | std::ios::trunc) << "ab";
  EXPECT_EQ(saves_->OpenSaveForReading("short.dat"), SaveGameManager::kNoPass);
}

// A source that counts what a decode asks of it.
class CountingSource : public savegame::MemoryChunkSource {
 public:
  using MemoryChunkSource::MemoryChunkSource;
  bool Read(void* destination, std::uint64_t count) override {
    asked += count;
    return MemoryChunkSource::Read(destination, count);
  }
  std::uint64_t asked = 0;
};

TEST(SaveChunkTest, SizesAreCheckedBeforeTheCipherBytesAreTaken) {
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<std::uint8_t> plain = Payload(5, 1000);
  std::string file;
  ASSERT_EQ(savegame::EncodeChunk(key, plain.data(), static_cast<std::uint32_t>(plain.size()), file), 0);
  savegame::AppendWord(file, 1);
  struct Case {
    std::size_t at;
    std::uint32_t value;
  };
  // Sizes that would ask for gigabytes: refused after the 12 header bytes, nothing else read.
  for (const Case& c : {Case{0, 0x7fffffff}, Case{8, 0x7ffffffc}, Case{4, 0x7ffffffc}, Case{4, 2}, Case{8, 0}}) {
    std::string bad = file;
    PutWord(bad, c.at, c.value);
    CountingSource source(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size());
    std::vector<std::uint8_t> out;
    EXPECT_EQ(savegame::DecodeChunk(source, key, out), savegame::kChunkMalformed) << c.at << " " << c.value;
    EXPECT_EQ(source.asked, 12u);
    EXPECT_TRUE(out.empty());
  }
  // The right key reads it; another key does not.
  savegame::MemoryChunkSource source(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  std::vector<std::uint8_t> out;
  EXPECT_EQ(savegame::DecodeChunk(source, key, out), 0);
  EXPECT_EQ(out, plain);
  std::uint8_t other[16] = {};
  savegame::MemoryChunkSource again(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  const std::int32_t wrong = savegame::DecodeChunk(again, other, out);
  EXPECT_TRUE(wrong == -7 || wrong == -10) << wrong;
}

TEST_F(SaveGameTest, ACommitWhoseLastRenameFailsKeepsTheOldTarget) {
  const std::vector<std::uint8_t> old = Payload(6, 4000);
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "with links" : "without links");
    files_->noLinks = !links;
    ASSERT_EQ(Save({old}), 0);
    const std::string before = FileText("savefile.dat");
    files_->failRename = {{SaveGameManager::kTempFile, "savefile.dat"}};
    ASSERT_EQ(saves_->BeginSave("savefile.dat"), 0);
    const std::vector<std::uint8_t> next = Payload(7, 4000);
    ASSERT_EQ(saves_->WriteSaveChunk(next.data(), static_cast<std::uint32_t>(next.size())), 0);
    EXPECT_EQ(saves_->EndSave("", false, {}, nullptr), SaveGameManager::kRenameFailed);
    EXPECT_EQ(FileText("savefile.dat"), before);
    std::int32_t code = -1;
    const auto chunks = Load("savefile.dat", 1, code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], old);
    // The pass has ended: the next one begins and commits.
    files_->failRename.clear();
    EXPECT_EQ(Save({next}), 0);
    Load("savefile.dat", 1, code);
    EXPECT_EQ(code, 0);
    // The previous save is the backup.
    EXPECT_EQ(FileText(SaveGameManager::kBackupFile), before);
  }
}

TEST_F(SaveGameTest, ACommitThatCannotReachTheDiskCommitsNothing) {
  ASSERT_EQ(Save({Payload(8, 100)}), 0);
  const std::string before = FileText("savefile.dat");
  files_->failSync = true;
  EXPECT_EQ(Save({Payload(9, 100)}), SaveGameManager::kNoPass);
  EXPECT_EQ(FileText("savefile.dat"), before);
  EXPECT_FALSE(Exists(SaveGameManager::kTempFile));
  files_->failSync = false;
  EXPECT_EQ(Save({Payload(9, 100)}), 0);
}

TEST_F(SaveGameTest, ASaveThatWouldPassTwentyMebibytesIsRefusedWhole) {
  ASSERT_EQ(Save({Payload(10, 100)}), 0);
  const std::string before = FileText("savefile.dat");
  // One piece above the limit, and two incompressible halves that only together pass it.
  const std::vector<std::uint8_t> huge(savegame::kMaxImageSize + 1, 0);
  ASSERT_EQ(saves_->BeginSave("savefile.dat"), 0);
  EXPECT_EQ(saves_->WriteSaveChunk(huge.data(), static_cast<std::uint32_t>(huge.size())),
            SaveGameManager::kSaveTooLarge);
  EXPECT_EQ(saves_->EndSave("", false, {}, nullptr), SaveGameManager::kNoPass);
  const std::vector<std::uint8_t> half = Payload(11, savegame::kMaxImageSize / 2, false);
  ASSERT_EQ(saves_->BeginSave("savefile.dat"), 0);
  EXPECT_EQ(saves_->WriteSaveChunk(half.data(), static_cast<std::uint32_t>(half.size())), 0);
  EXPECT_EQ(saves_->WriteSaveChunk(half.data(), static_cast<std::uint32_t>(half.size())),
            SaveGameManager::kSaveTooLarge);
  // The pass is over, nothing committed and nothing left behind.
  EXPECT_EQ(saves_->EndSave(
                "", true, [](std::int32_t, SaveGameManager::Results&, std::int32_t, void*) {}, this),
            SaveGameManager::kNoPass);
  EXPECT_EQ(FileText("savefile.dat"), before);
  EXPECT_FALSE(Exists(SaveGameManager::kTempFile));
  EXPECT_EQ(Save({Payload(12, 100)}), 0);
}

TEST_F(SaveGameTest, SaveFilesArePrivateInAPrivateFolder) {
  ASSERT_EQ(Save({Payload(13, 100)}), 0);
  ASSERT_EQ(Save({Payload(14, 100)}), 0);
  ASSERT_EQ(saves_->BeginSave("savefile.dat"), 0);  // the temporary file exists now
  struct stat status {};
  ASSERT_EQ(::stat(Documents().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  for (const char* name : {"savefile.dat", SaveGameManager::kBackupFile, SaveGameManager::kTempFile}) {
    ASSERT_EQ(::stat((Documents() / name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
  }
}

// A child process commits saves in a loop and is killed at random points: the target always reads
// back whole, either the save before or the one after.
TEST_F(SaveGameTest, AWriterKilledAtAnyPointLeavesAWholeTarget) {
  ASSERT_EQ(Save({Stamped(0)}), 0);
  std::mt19937 random(102);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Only the library's file work runs here: no test assertion, no other thread.
      ::close(ready[0]);
      const char go = 'g';
      (void)!::write(ready[1], &go, 1);
      for (std::uint32_t i = 1;; ++i) {
        if (Save({Stamped(i)}) != 0) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    std::int32_t code = -1;
    const auto chunks = Load("savefile.dat", 1, code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(chunks.size(), 1u);
    // The payload is whole: its length and every byte match its number.
    ASSERT_GE(chunks[0].size(), 4u);
    std::uint32_t number = 0;
    std::memcpy(&number, chunks[0].data(), 4);
    const bool matches = chunks[0] == Stamped(number);
    EXPECT_TRUE(matches);
  }
}

}  // namespace
}  // namespace save_test
