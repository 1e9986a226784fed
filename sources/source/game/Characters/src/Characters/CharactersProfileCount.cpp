/*
 * Counts a profile's owned characters straight from its stored records, without a
 * CharactersManager instance.
 */
#include "Characters/CharactersManager.h"
#include "mirel/RecordDB.h"

std::int32_t CharactersManager::CountOwnedInProfile(const RecordDB& profile) {
  const RecordDB::Record& stored = profile.Find(kCharParamsStored);
  if (stored.type != RecordDB::kTree || !stored.tree) return 0;
  std::int32_t owned = 0;
  for (const auto& [name, character] : stored.tree->GetRecords()) {
    if (character.type != RecordDB::kTree || !character.tree) continue;
    const RecordDB::Record& state = character.tree->Find(kCharacterState);
    // kOwned is 0, so the type check must come first: a record of another type never counts as
    // owned.
    if (state.type == RecordDB::kInt32 && state.AsInt32() == kOwned) ++owned;
  }
  return owned;
}
