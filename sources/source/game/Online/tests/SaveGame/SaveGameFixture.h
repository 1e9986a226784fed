#pragma once
// The save-game tests' library: the online test client, the documents folder a fresh folder of the
// test (not made yet, so the library makes it), and a file system that fails on cue.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/OnlineClientFixture.h"
#include "Online/SaveGame/SaveChunk.h"
#include "Online/SaveGame/SaveGameManager.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformFileSystem.h"

namespace save_test {

// Fails the operations the test names; otherwise the real file system.
class FaultyFileSystem : public PlatformFileSystem {
 public:
  int Rename(const std::string& from, const std::string& to) override {
    if (failRename.count({from, to})) return -1;
    return PlatformFileSystem::Rename(from, to);
  }
  int Link(const std::string& from, const std::string& to) override {
    if (noLinks) return -1;
    return PlatformFileSystem::Link(from, to);
  }
  int Sync(std::FILE* file) override {
    if (failSync) return -1;
    return PlatformFileSystem::Sync(file);
  }
  std::set<std::pair<std::string, std::string>> failRename;  // from, to
  bool noLinks = false;
  bool failSync = false;
};

// A payload that names its own length and seed, so a reader can tell it is whole.
inline std::vector<std::uint8_t> Payload(std::uint32_t seed, std::size_t size, bool compressible = true) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = compressible ? static_cast<std::uint8_t>((seed + i / 64) & 0xff) : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveGameTest : public online_game_test::OnlineClientTest {
 protected:
  void SetUp() override {
    OnlineClientTest::SetUp();
    if (HasFatalFailure()) return;
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    ios::ResetPlatformQueryCache();
    auto faulty = std::make_unique<FaultyFileSystem>();
    files_ = faulty.get();
    platform_->fileSystem = std::move(faulty);
    saves_ = SaveGameManager::Create(nyra_, platform_);
    ASSERT_TRUE(saves_);
    ASSERT_EQ(saves_->Initialize(), 1);
  }
  void TearDown() override {
    saves_.reset();
    OnlineClientTest::TearDown();
  }

  std::filesystem::path Documents() const { return dir_.Path() / "documents"; }
  std::string FileText(const char* name) const { return ReadWhole(Documents() / name); }
  bool Exists(const char* name) const { return std::filesystem::exists(Documents() / name); }

  // A committed save of the chunks (synchronous): the result of the first failing step, else 0.
  std::int32_t Save(const std::vector<std::vector<std::uint8_t>>& chunks, const std::string& target = "savefile.dat") {
    std::int32_t result = saves_->BeginSave(target);
    if (result != 0) return result;
    for (const std::vector<std::uint8_t>& chunk : chunks) {
      result = saves_->WriteSaveChunk(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
      if (result != 0) return result;
    }
    return saves_->EndSave("", false, {}, nullptr);
  }
  // The first count chunks of a file as the read pass gives them; code is the first failing
  // step's (a failing read closes the pass), else CloseSave's.
  std::vector<std::vector<std::uint8_t>> Load(const std::string& name, int count, std::int32_t& code) {
    std::vector<std::vector<std::uint8_t>> chunks;
    code = saves_->OpenSaveForReading(name);
    if (code != 0) return chunks;
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint8_t> bytes;
      code = saves_->ReadSaveChunk(bytes);
      if (code != 0) {
        EXPECT_TRUE(bytes.empty());
        saves_->CloseSave();
        return chunks;
      }
      chunks.push_back(std::move(bytes));
    }
    code = saves_->CloseSave();
    return chunks;
  }
  // The local user's 16-byte key.
  NyraDeviceId LocalUser() { return nyra_->GetUserIdLocked(); }

  FaultyFileSystem* files_ = nullptr;
  std::shared_ptr<SaveGameManager> saves_;
};

}  // namespace save_test
