#include "Entities/MenuMap/MenuMapConfig.h"

#include <array>
#include <cctype>
#include <cstring>

#include "core/Log.h"

namespace {
constexpr std::array<const char*, 4> kLocationCodes = {"mvl", "dnw", "pyx", "vqt"};
}  // namespace

bool MenuMapConfig::LocationIdFromName(const char* name, std::int32_t& id) {
  const char* text = name ? name : "";
  if (std::strlen(text) == 3) {
    for (std::size_t i = 0; i < kLocationCodes.size(); ++i) {
      const char* code = kLocationCodes[i];
      bool same = true;
      for (std::size_t k = 0; k < 3 && same; ++k) same = std::tolower(static_cast<unsigned char>(text[k])) == code[k];
      if (same) {
        id = static_cast<std::int32_t>(i);
        return true;
      }
    }
  }
  KIV_LOG(kiv::kLogError, "[mission::LocationIdDef] Name of value is wrong or unhandled. Value - '%s'.", text);
  return false;
}

void MenuMapConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  GetInt(kiv::String("Location"), &location);
}
