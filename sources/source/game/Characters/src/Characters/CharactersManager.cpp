#include "Characters/CharactersManager.h"

#include <array>

#include "Characters/CharacterDef.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"

const kiv::String CharactersManager::kDefinitionsFolder("lMainCharacters");

namespace {
CharactersManager* g_instance = nullptr;

constexpr std::array<const char*, CharactersManager::kCharacterCount> kNames = {
    "Vexil", "Brusk", "Gorran", "Lissik", "Pennit", "Grumbar", "Umbrax", "Cressa", "Torvek"};
}  // namespace

CharactersManager::CharactersManager() { g_instance = this; }

CharactersManager::~CharactersManager() {
  if (g_instance == this) g_instance = nullptr;
}

CharactersManager* CharactersManager::Instance() { return g_instance; }

kiv::String CharactersManager::GetCharacterName(std::int32_t id) {
  if (id < 0 || id >= kCharacterCount) return kiv::String();
  return kiv::String(kNames[static_cast<std::size_t>(id)]);
}

CharacterDef* CharactersManager::GetCharacterDef(std::int32_t id) {
  const kiv::String name = GetCharacterName(id);
  mirel::Project* project = mirel::Project::Instance();
  if (name.IsEmpty() || !project) return nullptr;
  Folder* folder = project->FindLibraryFolder(kDefinitionsFolder);
  return folder ? kiv::Cast<CharacterDef>(folder->FindEntity(name)) : nullptr;
}
