#pragma once
// SaveSummary: what the cloud-save pop-ups show of a profile and what the conflict check compares:
// the running profile's (ProfileManager::GetSaveSummary) or a stored profile record's
// (SaveSummary::FromRecord).
#include <cstdint>
#include <functional>

class RecordDB;

struct SaveSummary {
  // The profile's records a summary reads.
  static constexpr const char* kLastSaveDateKey = "LastSaveGameDate";  // int64, seconds since 1970
  static constexpr const char* kLastPlayedDateKey = "LastPlayedDate";  // int64, read when the above is missing
  static constexpr const char* kPlayTimeKey = "TotalPlayTime";         // int64, seconds
  static constexpr const char* kVersionKey = "Version";                // int32
  static constexpr std::int32_t kVersion = 204;

  std::int64_t lastSaveDate = 0;
  std::int64_t playTime = 0;
  std::int32_t stars = 0;
  std::int64_t rings = 0;
  std::int32_t characters = 0;
  std::int32_t buddies = 0;
  std::int32_t version = 0;

  // The summary of a stored profile record; missing or mistyped records count 0. The stars are
  // those of the missions' "MissionsData" entries. The characters
  // and the buddies are counted by their owners' counters (0 while none is installed).
  static SaveSummary FromRecord(const RecordDB& record);

  // How the owners of the characters and the buddies count the owned ones in a stored profile;
  // the libraries above the profile install them at start.
  using Counter = std::function<std::int32_t(const RecordDB&)>;
  static Counter& CharacterCounter();
  static Counter& BuddyCounter();
};
