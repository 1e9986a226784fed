#include "Entities/MenuMap/MenuMapConfig.h"

#include <array>

#include "core/KivString.h"
#include "core/Log.h"

namespace {
constexpr std::array<const char*, 4> kLocationCodes = {"mvl", "dnw", "pyx", "vqt"};
}  // namespace

bool MenuMapConfig::LocationIdFromName(const char* name, std::int32_t& id) {
  const char* text = name ? name : "";
  if (const std::int32_t found = kiv::IndexOfNoCase(kLocationCodes, text); found >= 0) {
    id = found;
    return true;
  }
  KIV_LOG(kiv::kLogError, "[mission::LocationIdDef] Name of value is wrong or unhandled. Value - '%s'.", text);
  return false;
}

void MenuMapConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  GetInt(kiv::String("Location"), &location);
}
