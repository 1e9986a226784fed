#pragma once
// PlayerProfile: the player's save game as the rest of the game reads it.
#include <cstdint>
#include <vector>

#include <json/value.h>

#include "core/KivString.h"

class RecordDB;
class RecordSerializable;

class PlayerProfile {
 public:
  // The player accepted the privacy notice (set by the privacy pop-up's accept button).
  bool privacyAccepted = false;
  // The platform found the device unsupported at an earlier start (the settings' mark).
  bool deviceNotSupported = false;
  // The game's starts with this profile; each start's manager initialisation adds one.
  std::int32_t launchCount = 0;

  // The tutorial chapters the player has completed, by save key, in the order they were completed
  // ("TutorialCompletedChapters"; names compare ignoring ASCII case).
  std::vector<kiv::String> completedTutorialChapters;
  // Appends a chapter that is not there (completed) or removes one that is (not completed); the
  // later entries keep their order.
  void SetTutorialChapterCompleted(const kiv::String& name, bool completed);

  // The parts saved with the profile (the roster, the consumables table …), in registration order.
  // Save writes each part into the record database; Load reads each back and then tells each part
  // that the load is over. A part is registered once; the registrant removes it before it goes.
  void AddSavedPart(RecordSerializable* part);
  void RemoveSavedPart(RecordSerializable* part);
  void Save(RecordDB& records);
  void Load(RecordDB& records);

  // What the online side reads of the player and writes back: the nickname ("NickName"), the
  // "OnlinePlayerData" section (a first flag: the display name stays unshortened while it is set;
  // and the nick name text), the number of completed achievements, the last played date and the
  // total play time (seconds).
  kiv::String nickName;
  struct OnlineSection {
    bool firstFlag = false;
    kiv::String text;
  };
  OnlineSection onlinePlayerData;
  std::int32_t completedAchievements = 0;
  std::uint32_t lastPlayedDate = 0;
  // The standard profile after its initialisation: keeps whether its "install_verified_status"
  // object holds an integer "result" above 0 (unchanged when it holds none).
  void OnInstallVerified(const Json::Value& profile);
  bool installVerified = false;
  // Play time in seconds over every run, and the changed mark that its owner clears after telling
  // the profile's listeners.
  std::uint32_t totalPlayTime = 0;
  bool changed = false;

 private:
  std::vector<RecordSerializable*> savedParts_;
};
