#pragma once
// A fresh stage for the game's tests (the Game and its model loader): the current directory is a temporary data root
// (the launch makes the data folder current), the Documents folder lies inside it, the stream registry is new and the
// free disk space is plenty unless a test says otherwise.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/TempDir.h"

namespace testkit {

// The stage's folders over a temporary folder, for fixtures and harnesses alike; everything goes
// back as it was when it ends.
class GameFolders {
 public:
  explicit GameFolders(const TempDir& dir) : root_(dir.Path()) {
    saved_ = kiv::PlatformConfig::Instance();
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    std::filesystem::create_directories(Documents());
    kiv::PlatformConfig::Instance().documents = Documents().string();
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
    ios::SetFreeDiskSpaceProvider([this] { return freeSpace; });
  }
  ~GameFolders() {
    ios::SetFreeDiskSpaceProvider(nullptr);
    kiv::StreamManager::Destroy();
    std::filesystem::current_path(previousDir_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  GameFolders(const GameFolders&) = delete;
  GameFolders& operator=(const GameFolders&) = delete;

  std::filesystem::path Documents() const { return root_ / "documents"; }

  // What the platform answers for the free disk space.
  std::uint64_t freeSpace = std::uint64_t{1} << 40;

 private:
  std::filesystem::path root_;
  kiv::PlatformConfig saved_;
  std::filesystem::path previousDir_;
};

class GameStage : public TempDirTest {
 protected:
  std::filesystem::path Documents() const { return folders_.Documents(); }

  GameFolders folders_{dir_};
};

}  // namespace testkit
