#include "Entities/MenuMap/MenuMapConfig.h"

void MenuMapConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  GetInt(kiv::String("Location"), &location);
}
