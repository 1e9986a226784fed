#pragma once
// A private data folder for the tracking fuzz targets, made once per run under the system's
// temporary folder; each input starts from an empty folder (its state files removed).
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz_check.h"

inline const std::string& TrackingFuzzFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/tracking-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) __builtin_trap();
    return std::string(pattern) + "/";
  }();
  return folder;
}

inline void ClearTrackingFuzzFolder() {
  for (const char* name : {"Sessions.bin", "Timer.bin", "Device.bin", "Tracking.bin", "Priority.bin", "Stream.bin",
                           "Batched.bin", "PointcutPriority.bin", "PointcutBatched.bin", "PointcutStream.bin"}) {
    unlink((TrackingFuzzFolder() + name).c_str());
  }
}
