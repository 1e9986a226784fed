#include "host/HostConfig.h"

#include <filesystem>
#include <string_view>

#include "core/PlatformConfig.h"

namespace host {
namespace {
const char* kAppFolder = "brevane";
// What the program calls itself towards servers (the HTTP layer's User-Agent).
const char* kApplicationName = "Brevane";
const char* kApplicationVersion = "1.0";

std::string Under(const std::string& base, const char* sub) { return (std::filesystem::path(base) / sub).string(); }
}  // namespace

HostOptions Configure(int argc, char** argv, const char* home) {
  HostOptions options;
  kiv::PlatformConfig& c = kiv::PlatformConfig::Instance();
  const std::string h = home && *home ? home : "/tmp";
  std::string data = Under(Under(Under(h, ".local"), "share"), kAppFolder);
  std::string cache = Under(Under(h, ".cache"), kAppFolder);
  std::string config = Under(Under(h, ".config"), kAppFolder);
  c.application_root = std::filesystem::current_path().string();
  c.application_name = kApplicationName;
  c.application_version = kApplicationVersion;

  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        options.ok = false;
        options.error = std::string("missing value after ") + argv[i];
        return;
      }
      out = argv[++i];
    };
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--frames") {
      std::string n;
      value(n);
      if (options.ok) options.frames = std::atoi(n.c_str());
    } else if (a == "--png") {
      value(options.png_out);
    } else if (a == "--data") {
      value(c.application_root);
    } else if (a == "--documents") {
      value(data);
    } else if (a == "--caches") {
      value(cache);
    } else if (a == "--preferences") {
      value(config);
    } else if (a == "--editor-link") {
      c.editor_link = true;
    } else if (a == "--editor-host") {
      value(c.editor_host);
    } else if (a == "--editor-bind") {
      value(c.editor_bind_address);
    } else if (a == "--net-interface") {
      value(c.network_interface);
    } else {
      options.ok = false;
      options.error = std::string("unknown option ") + argv[i];
    }
    if (!options.ok) return options;
  }
  c.documents = Under(data, "documents");
  c.caches = cache;
  c.preferences = config;
  c.keychain = Under(data, "keychain");
  // System fonts, then the user's own (XDG data folder).
  c.font_folders = {"/usr/share/fonts", "/usr/local/share/fonts", Under(Under(Under(h, ".local"), "share"), "fonts")};
  std::error_code ec;
  for (const std::string* dir : {&c.documents, &c.caches, &c.preferences, &c.keychain})
    std::filesystem::create_directories(*dir, ec);
  std::filesystem::permissions(c.keychain, std::filesystem::perms::owner_all, ec);
  return options;
}

}  // namespace host
