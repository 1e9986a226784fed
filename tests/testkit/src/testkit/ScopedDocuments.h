#pragma once
// Points the platform configuration's documents folder into a temporary folder of its own for its
// lifetime, and puts the earlier value back: for tests that create services which keep files there
// (the tracking facade's manager, for one) without caring about the files.
#include <string>

#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"

namespace testkit {

class ScopedDocuments {
 public:
  ScopedDocuments() : saved_(kiv::PlatformConfig::Instance().documents) {
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
  }
  ~ScopedDocuments() { kiv::PlatformConfig::Instance().documents = saved_; }
  ScopedDocuments(const ScopedDocuments&) = delete;
  ScopedDocuments& operator=(const ScopedDocuments&) = delete;

  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string saved_;
};

}  // namespace testkit
