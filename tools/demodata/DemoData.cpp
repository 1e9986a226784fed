#include "DemoData.h"

#include <cstdio>
#include <system_error>

namespace demodata {

const std::vector<Folder>& Folders() {
  static const std::vector<Folder> folders = {
      {"models_nonquantized", nullptr}, {"models", nullptr},   {"anims", nullptr},
      {"collisions", nullptr},          {"ps", nullptr},       {"textures", nullptr},
      {"textures_sbs_neon_pvr", nullptr}, {"textures_raw", nullptr}, {"text", nullptr},
      {"texter_fonts", nullptr},        {"shaders", &WriteShaders}, {"levels", nullptr},
      {"levelsSequences", nullptr},     {"gui", nullptr},      {"xml", nullptr},
      {"lists", nullptr},               {"gameprofiles", nullptr}, {"misc", nullptr},
      {"states", nullptr},
  };
  return folders;
}

bool WriteAll(const Context& context) {
  for (const Folder& f : Folders()) {
    const std::filesystem::path folder = context.out / f.name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "demodata: cannot make '%s': %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    if (f.write && !f.write(context, folder)) return false;
  }
  return true;
}

// The engine's shader techniques, as the project keeps them.
bool WriteShaders(const Context& context, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::copy(context.source / "shaders", folder,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "demodata: cannot copy the shaders: %s\n", ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace demodata
