#pragma once
// PlayerProfile: the player's save game as the rest of the game reads it.
#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>

#include "core/KivString.h"

class RecordDB;
class RecordSerializable;
struct TournamentEventDef;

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

  // The tournament event definitions the profile owns, shared with whoever shows them: the active
  // events ("tournamentEvents"), the ones that ended ("inactiveTournamentEvents") and the ones
  // whose award is due, each with the player's score ("rewardTournamentEvents"). Save writes the
  // three lists with the profile (a count, then one nested record per entry); Load replaces them
  // with those of the record (an entry that is no nested record is skipped, and a count never
  // takes more entries than the list holds).
  struct TournamentAwardEntry {
    std::shared_ptr<TournamentEventDef> definition;
    std::int32_t score = 0;
  };
  std::vector<std::shared_ptr<TournamentEventDef>> tournamentEvents;
  std::vector<std::shared_ptr<TournamentEventDef>> inactiveTournamentEvents;
  std::vector<TournamentAwardEntry> rewardTournamentEvents;
  // A profile reset: the three lists empty.
  void ResetTournamentEvents();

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
