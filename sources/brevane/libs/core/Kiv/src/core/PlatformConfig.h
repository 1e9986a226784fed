#pragma once
// The host's platform configuration: folders and switches filled once at start-up by the host
// (from its defaults and command line). No library reads environment variables; they read this.
#include <cstdint>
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
  // The level editor's machine the editor link connects to ("host:port"; empty: none).
  std::string editor_host;
  // Largest message payload the editor link accepts from a peer (also caps a fetched file's size).
  std::uint32_t editor_max_message_size = 64u << 20;
  // Network interface whose IPv4 address is reported as the local address; empty: the first
  // interface that is not loopback.
  std::string network_interface;

  // The process-wide configuration. Tests may write it directly.
  static PlatformConfig& Instance();
};

}  // namespace kiv
