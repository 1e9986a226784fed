#pragma once
// The host's platform configuration: folders and switches filled once at start-up by the host
// (from its defaults and command line). No library reads environment variables; they read this.
#include <string>
#include <vector>

namespace kiv {

struct PlatformConfig {
  std::string application_root;  // read-only data of the application
  std::string documents;         // save games and user files
  std::string caches;            // files that can be made again
  std::string preferences;       // user defaults
  std::string keychain;          // secret items, one 0600 file each
  std::vector<std::string> font_folders;
  bool editor_link = false;
  std::string editor_bind_address = "127.0.0.1";

  // The process-wide configuration. Tests may write it directly.
  static PlatformConfig& Instance();
};

}  // namespace kiv
