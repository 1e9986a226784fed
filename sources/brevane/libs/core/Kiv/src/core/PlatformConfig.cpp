/*
 * Creates the shared configuration on first use and normalises folder names.
 */
#include "core/PlatformConfig.h"

#include "core/Log.h"

namespace kiv {

PlatformConfig& PlatformConfig::Instance() {
  // Never deleted, so static destructors can still read it.
  static PlatformConfig* config = new PlatformConfig();
  return *config;
}

std::string FolderText(const std::string& folder) {
  if (folder.empty()) {
    KIV_LOG(kLogWarning, "[Platform] a folder is not configured; using the current directory");
    return "./";
  }
  // "data//" becomes "data/", and "/" stays "/".
  std::size_t end = folder.size();
  while (end > 0 && folder[end - 1] == '/') --end;
  return folder.substr(0, end) + "/";
}

}  // namespace kiv
