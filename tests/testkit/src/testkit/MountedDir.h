#pragma once
// Fixture: a fresh stream registry with a temporary folder mounted (pattern "*"); files written
// through File() are visible to lookups by name at once.
#include <string>

#include "stream/StreamManager.h"
#include "testkit/TempDir.h"

namespace testkit {

class MountedDirTest : public TempDirTest {
 protected:
  MountedDirTest() {
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
  }
  ~MountedDirTest() override { kiv::StreamManager::Destroy(); }
  // Writes a file into the mounted folder and refreshes the registry's name indexes.
  void File(const std::string& name, const std::string& content) {
    dir_.Write(name, content);
    kiv::StreamManager::Instance().RefreshAll();
  }
};

}  // namespace testkit
