#pragma once
// PlayerProfile: the save game. It holds the player's lasting progress that no specialised manager
// keeps, and reads and writes the whole "profile" record tree: the parts registered with it (the
// roster, the consumables table, the buddies …) write their records into the same root first, then
// the profile writes its own keys. Load decides by the stored "Version" what it can read (204 is
// written; 200 to 203 are read without the rate-game data and rewritten; below 200 the profile
// starts afresh; above 204 the tree is refused before anything is read) and takes the stated
// default for every record that is missing or of another type. Every change worth keeping ends
// with NotifyListeners; the profile manager writes the tree at its next update. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <json/value.h>

#include "Listeners/ListenerList.h"
#include "Profile/Energy.h"
#include "core/KivString.h"
#include "core/Signal.h"

struct Achievement;
class CurrencyManager;
class ProfileAchievementHost;
class CurrencyConfigSource;
class RecordDB;
class RecordSerializable;
class ServerClock;
struct TournamentEventDef;

// Told of every change of the profile worth writing.
class ProfileChangeListener : public Listener {
 public:
  virtual void OnProfileDataChanged() = 0;
};

class PlayerProfile {
 public:
  // The achievement notification: held 3000 ms, shown and hidden in 500 ms each.
  static constexpr std::int32_t kNotificationHoldMs = 3000, kNotificationShowMs = 500, kNotificationHideMs = 500;

  // The version written; a stored version above it is refused.
  static constexpr std::uint32_t kVersion = 204;
  // Keys the profile writes on behalf of the story-dialog manager.
  static constexpr const char* kMissionDialogShownKey = "MissionDialogShown";
  static constexpr const char* kPendingDialogKey = "PendingDialog";

  // The first-start state; the energy counter's changes save the profile at once.
  explicit PlayerProfile(const ServerClock* clock = nullptr);
  ~PlayerProfile();
  PlayerProfile(const PlayerProfile&) = delete;
  PlayerProfile& operator=(const PlayerProfile&) = delete;

  // The server clock the energy counter and the gacha cooldown read (null: the local clock).
  void SetServerClock(const ServerClock* clock);

  // The player's currencies, saved under "Currencies"; every change of them is worth writing.
  CurrencyManager& Currencies() { return *currencies_; }
  // Where the currencies learn of the online configuration (null: nowhere).
  void SetCurrencyConfigSource(CurrencyConfigSource* source);

  // Writes the parts' records, then the profile's own keys, into the tree root.
  void Save(RecordDB& tree);
  // False only for a tree of a version above 204, which changes nothing.
  bool Load(RecordDB& tree);
  // The profile and its parts back to the first start; notifies.
  void Reset();
  // The stored version of a tree: "Version" when int32, else 0, as an unsigned number (a negative
  // stored version counts as newer than any).
  static std::uint32_t StoredVersion(const RecordDB& tree);

  ListenerList<ProfileChangeListener>& ChangeListeners() { return changeListeners_; }
  void NotifyListeners();

  // What the achievement operations ask of the game above (null: the absent host).
  static void SetAchievementHost(ProfileAchievementHost* host);
  static ProfileAchievementHost& AchievementHost();
  // An achievement reached its target: the tracking front hears of it; a first completion is
  // recorded (claimed at once when it has no reward), announced (except DREAM_TEAM at level 0) and
  // told to the profile manager's achievement listeners; every call notifies.
  void OnAchievementProgress(const Achievement& achievement);
  // Queues the achievement's notification on the game's layer-13 queue.
  void ShowAchievementNotification(const Achievement& achievement);
  // Sets the claimed flag of a completed achievement and recounts the unclaimed ones; whether the id
  // was found. Does not notify: the caller saves.
  bool SetAchievementClaimed(const kiv::String& id, bool claimed);
  // The achievement's progress (current, target) from the lifetime totals, the owned characters or
  // the owned buddies, by kind; 0 for a kind without progress.
  std::pair<std::int32_t, std::int32_t> GetAchievementProgress(const Achievement& achievement) const;
  // A store purchase (duplicates are kept); notifies.
  void AddIapItemPurchased(const kiv::String& productId);

  // The parts saved with the profile (the roster, the consumables table …), in registration order.
  // Save writes each part into the record database; Load reads each back and then tells each part
  // that the load is over; a reset loads each from an empty tree. A part is registered once; the
  // registrant removes it before it goes.
  void AddSavedPart(RecordSerializable* part);
  void RemoveSavedPart(RecordSerializable* part);

  // The achievement ids of the achievements database, in its order; a completed achievement whose
  // id is not among them is dropped at load.
  void SetAchievementIds(std::vector<kiv::String> ids) { achievementIds_ = std::move(ids); }

  // The default nick name for a seed: the localized "STR_INGAME_DRIVER" filled with a number from
  // 1000 to 9998 drawn from the process-wide nick-name generator.
  static kiv::String MakeDefaultNickName(std::int32_t seed);

  // The player accepted the privacy notice ("isCoppaPopUpAccepted").
  bool privacyAccepted = false;

  // The tutorial chapters the player has completed, by save key, in the order they were completed
  // ("TutorialCompletedChapters"; names compare ignoring ASCII case).
  const std::vector<kiv::String>& CompletedTutorialChapters() const { return completedTutorialChapters_; }
  // Whether the list holds the name: a set kept in step with the list, since the tutorial asks for
  // every chapter on every frame.
  bool IsTutorialChapterCompleted(const kiv::String& name) const { return completedTutorialSet_.contains(name); }
  // A stamp that changes with every change of the list (set, load, reset), unique across profiles,
  // so that readers may keep what they derived from it; 0 for a list never changed (empty).
  std::uint64_t TutorialChaptersVersion() const { return tutorialChaptersVersion_; }
  // Appends a chapter that is not there (completed) or removes one that is (not completed); the
  // later entries keep their order. A change notifies the listeners.
  void SetTutorialChapterCompleted(const kiv::String& name, bool completed);
  // Replaces the whole list, as a load does; the listeners are not told.
  void SetCompletedTutorialChapters(std::vector<kiv::String> names);

  // The inbox gifts already granted, by identifier, oldest first ("AppliedGiftIds"; older readers
  // skip the key). A gift's identifier is recorded in the same save as what it granted, before its
  // inbox message is removed, so a gift met again after a kill between the two is removed without
  // being granted twice. A reset keeps the list; beyond kMaxAppliedGiftIds the oldest go (a gift's
  // message leaves the inbox right after its save, so only the newest ids matter).
  static constexpr std::size_t kMaxAppliedGiftIds = 256;
  std::vector<kiv::String> appliedGiftIds;
  bool IsGiftApplied(const kiv::String& id) const;
  void AddAppliedGift(const kiv::String& id);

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
  // "OnlinePlayerData" section (the default-name flag: the display name stays unshortened while it
  // is set; the online name; two further flags), the number of completed achievements, the last
  // played date and the total play time (seconds).
  kiv::String nickName;
  struct OnlineSection {
    bool firstFlag = true;
    kiv::String text;
    bool flagA = true;
    bool flagB = true;
  };
  OnlineSection onlinePlayerData;
  std::int32_t completedAchievements = 0;
  std::uint32_t lastPlayedDate = 0;
  // The standard profile after its initialisation: keeps whether its "install_verified_status"
  // object holds an integer "result" above 0 (unchanged when it holds none).
  void OnInstallVerified(const Json::Value& profile);
  bool installVerified = false;
  // Play time in seconds over every run, and the changed mark that the cloud auto-save clears after
  // telling the profile's listeners.
  std::uint32_t totalPlayTime = 0;
  bool changed = false;

  // The rate-game pop-up's values ("RateGameData").
  struct RateGameRecord {
    std::int32_t rateState = 1;
    std::uint32_t missionMark = 0;
    std::uint32_t runsSincePrompt = 0;
    std::uint32_t promptCount = 0;
    std::int64_t lastPromptTime = 0;
    bool operator==(const RateGameRecord&) const = default;
  };
  RateGameRecord rateGame;
  bool firstTimePlaying = true;
  std::int32_t numberOfFriends = 0;
  // Completed achievements by id with their claimed flag, in completion order ("achievements %s").
  std::vector<std::pair<kiv::String, bool>> achievements;
  std::int32_t unclaimedAchievements = 0;
  std::vector<kiv::String> iapItemsPurchased;
  std::vector<kiv::String> gameItemsPurchased;
  std::int32_t lastCareerEventPlayed = -1;
  std::int32_t lastCareerEventConsecutiveLosses = 0;
  // Seconds since 1970 of the last save ("LastSaveGameDate").
  std::int64_t saveDate = 0;
  bool autoPost = true;
  // The cloud-save date in seconds since 1970, stored as the local date and time "%d-%d-%d %d:%d:%d"
  // (year, month, day, hour, minute, second, no zero padding) under "CloudSave".
  std::int64_t cloudSaveDate = 0;
  std::int64_t dailyRewardLastClaimDate = 0;
  std::int32_t dailyRewardDay = 0;
  std::int32_t lastShownIncentivePopUp = 0;
  struct IncentiveShows {
    std::int32_t lastShownTime = 0;
    std::int32_t remainingShows = 0;
  };
  IncentiveShows incentivePopUpShowDates[2];
  bool purchasedCurrencyOnce = false;
  std::int32_t quickRaceMode = 0;
  std::int32_t quickRaceTrack = 0;
  std::int32_t quickRaceCar = 0;
  std::vector<kiv::String> participatedTournamentEvents;
  std::vector<kiv::String> wonTournamentEvents;
  std::int32_t storyRunsFinishedCount = 0;
  struct TournamentEventData {
    kiv::String eventId;
    float valueA = 1.0f;
    float valueB = 1.0f;
  };
  std::vector<TournamentEventData> tournamentEventsData;
  std::uint8_t tleEnergyCurrentPoints = 0;
  std::int64_t tleEnergyLastFullSlotTimestamp = INT64_MAX;
  Energy energy;
  // Set when a version 200 to 203 tree was loaded (the next update rewrites it as 204).
  bool upgradedFromOlderVersion = false;
  std::int64_t freeGachaCooldownTime = 0;
  // The story-dialog manager's shown mission dialogs and its pending dialog.
  std::vector<std::pair<kiv::String, bool>> missionDialogShown;
  kiv::String pendingDialog;

 private:
  std::vector<kiv::String> completedTutorialChapters_;
  std::unordered_set<kiv::String> completedTutorialSet_;
  std::uint64_t tutorialChaptersVersion_ = 0;
  void LoadOnlinePlayerData(const RecordDB& tree);
  void LoadNickName(const RecordDB& tree);
  void LoadParts(RecordDB& tree);
  void ResetOwnValues();

  std::vector<RecordSerializable*> savedParts_;
  std::vector<kiv::String> achievementIds_;
  ListenerList<ProfileChangeListener> changeListeners_;

  const ServerClock* clock_ = nullptr;
  kiv::ScopedConnection energyConnection_;
  std::unique_ptr<CurrencyManager> currencies_;
  kiv::ScopedConnection currencyConnection_;
};
