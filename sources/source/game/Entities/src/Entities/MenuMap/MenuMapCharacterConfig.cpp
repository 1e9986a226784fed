#include "Entities/MenuMap/MenuMapCharacterConfig.h"

void MenuMapCharacterConfig::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  Entity::Load(reader, project, bodySize);
  GetInt(kiv::String("Type"), &type);
}
