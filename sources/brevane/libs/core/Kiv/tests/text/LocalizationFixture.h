#pragma once
// A temporary data folder mounted in a fresh stream registry, and a localization manager made
// over it on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "stream/StreamManager.h"
#include "testkit/TempDir.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"

namespace kiv::testing_text {

class LocalizationTest : public testkit::TempDirTest {
 protected:
  LocalizationTest() { StreamManager::Destroy(); }
  ~LocalizationTest() override {
    manager_.reset();
    StreamManager::Destroy();
  }

  // Writes a file into a data folder (mounted later with Mount).
  void Put(const std::string& relative, const std::string& bytes, const std::string& folder = "data") {
    dir_.Write(folder + "/" + relative, bytes);
  }
  void Mount(const std::string& folder = "data") {
    ASSERT_TRUE(StreamManager::Instance().Mount(String(std::string_view(Folder(folder))), ""));
  }
  std::string Folder(const std::string& folder) const { return (dir_.Path() / folder).string() + "/"; }

  LocalizationManager& Make() {
    manager_.reset();
    manager_ = std::make_unique<LocalizationManager>();
    return *manager_;
  }

  std::unique_ptr<LocalizationManager> manager_;
};

inline std::string Text(const String& s) { return std::string(s.View()); }

}  // namespace kiv::testing_text
