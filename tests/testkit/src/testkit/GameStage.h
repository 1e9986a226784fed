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

class GameStage : public TempDirTest {
 protected:
  GameStage() {
    saved_ = kiv::PlatformConfig::Instance();
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    std::filesystem::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
    ios::SetFreeDiskSpaceProvider([this] { return freeSpace_; });
  }
  ~GameStage() override {
    ios::SetFreeDiskSpaceProvider(nullptr);
    kiv::StreamManager::Destroy();
    std::filesystem::current_path(previousDir_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }
  std::filesystem::path Documents() const { return dir_.Path() / "documents"; }

  std::uint64_t freeSpace_ = std::uint64_t{1} << 40;

 private:
  kiv::PlatformConfig saved_;
  std::filesystem::path previousDir_;
};

}  // namespace testkit
