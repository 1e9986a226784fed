#pragma once
// A private data folder for the tracking fuzz targets, made once per run under the system's
// temporary folder and removed with its files when the run ends; each input starts from an empty
// folder (everything in it removed).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fuzz_check.h"

class TrackingFuzzFolderHolder {
 public:
  TrackingFuzzFolderHolder() {
    char pattern[] = "/tmp/tracking-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) __builtin_trap();
    path_ = std::string(pattern) + "/";
  }
  ~TrackingFuzzFolderHolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& TrackingFuzzFolder() {
  static const TrackingFuzzFolderHolder folder;
  return folder.Path();
}

inline void ClearTrackingFuzzFolder() {
  // Everything the last input left goes, the files kept aside from damage among them (their names
  // grow with each one kept, so a list of known names would let them pile up run after run).
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(TrackingFuzzFolder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}
