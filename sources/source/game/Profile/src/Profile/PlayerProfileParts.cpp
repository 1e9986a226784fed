#include <algorithm>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileParts.h"

void PlayerProfile::AddSavedPart(RecordSerializable* part) {
  if (part && std::find(savedParts_.begin(), savedParts_.end(), part) == savedParts_.end()) savedParts_.push_back(part);
}

void PlayerProfile::RemoveSavedPart(RecordSerializable* part) { std::erase(savedParts_, part); }

void PlayerProfile::Save(RecordDB& records) {
  for (RecordSerializable* part : savedParts_) part->SaveToRecord(records);
}

void PlayerProfile::Load(RecordDB& records) {
  for (RecordSerializable* part : savedParts_) part->LoadFromRecord(records);
  for (RecordSerializable* part : savedParts_) part->AfterProfileLoad();
}
