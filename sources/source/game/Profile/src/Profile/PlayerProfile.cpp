// The save-game record: the profile's keys, their record types and encodings, the version rules of
// a load, and the first-start state.
#include "Profile/PlayerProfile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include "Profile/CurrencyManager.h"
#include "Profile/ProfileClock.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileParts.h"
#include "Profile/ProfileRecordIO.h"
#include "Profile/ProfileRoles.h"
#include "Profile/TournamentEventDef.h"
#include "core/Log.h"
#include "mirel/RecordDB.h"
#include "sdkutils/TimeText.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextTable.h"

namespace pr = profile_records;

namespace {

constexpr char kActiveKey[] = "tournamentEvents";
constexpr char kInactiveKey[] = "inactiveTournamentEvents";
constexpr char kRewardKey[] = "rewardTournamentEvents";
constexpr char kEventsSize[] = "eventsSize";
constexpr char kEventInfosSize[] = "eventInfosSize";
constexpr char kScoreKey[] = "awardEventInfoScore";
constexpr char kAchievementPrefix[] = "achievements ";
constexpr std::int64_t kDaySeconds = 86400;
// The energy counter as the profile configures it: no cap, one point per 65 535 s.
constexpr std::uint8_t kEnergyCap = 0;
// The 16-bit pattern is 0xffff, which reads as -1 when taken as a signed number.
constexpr std::int16_t kEnergyInterval = static_cast<std::int16_t>(0xffff);

// Builds the numbered key of a list entry: "tournamentEvent_%u" with index 3 gives
// "tournamentEvent_3". Save and load must use the same format, or the entries are not found again.
kiv::String IndexedKey(const char* format, std::size_t index) {
  char key[64];
  std::snprintf(key, sizeof key, format, static_cast<unsigned>(index));
  return kiv::String(key);
}

// The entries under a list's count: the count when it is an int32, bounded by the entries the
// list holds (0 when negative).
std::size_t CountOf(const RecordDB& list, const char* key) {
  const std::int32_t stored = pr::Int32(list, key, 0);
  if (stored <= 0) return 0;
  // The list also holds the count record itself, so the bound can be one above the real entries: a
  // stored count of 50 in a list with its count and two entries gives 3. Callers therefore skip an
  // index that has no entry.
  return std::min(static_cast<std::size_t>(stored), list.GetRecords().size());
}

// Gives the tree under a key, or null when the key holds another type. The pointer is borrowed
// from the record and is good only while that record keeps its tree.
const RecordDB* NestedOf(const RecordDB& record, const kiv::String& key) {
  const RecordDB::Record& found = record.Find(key);
  return found.type == RecordDB::kTree ? found.tree.get() : nullptr;
}

// Writes a list as a tree of its own: the count first, then one numbered tree per definition.
// LoadDefinitions is the counterpart and relies on the same keys.
void SaveDefinitions(RecordDB& records, const char* key,
                     const std::vector<std::shared_ptr<TournamentEventDef>>& definitions) {
  auto list = std::make_shared<RecordDB>();
  list->Set(kiv::String(kEventsSize), RecordDB::Record::Int32(static_cast<std::int32_t>(definitions.size())));
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    auto entry = std::make_shared<RecordDB>();
    // A null definition still gets an empty entry, so that the indexes match the count. When
    // loaded it comes back as a definition read from an empty tree, not as null.
    if (definitions[i]) definitions[i]->Save(*entry);
    list->Set(IndexedKey("tournamentEvent_%u", i), RecordDB::Record::Tree(entry));
  }
  pr::Put(records, key, RecordDB::Record::Tree(list));
}

// Reads what SaveDefinitions wrote. A missing list gives an empty vector, and a missing entry is
// skipped, so later definitions move up and a position need not equal its stored index.
std::vector<std::shared_ptr<TournamentEventDef>> LoadDefinitions(const RecordDB& records, const char* key) {
  std::vector<std::shared_ptr<TournamentEventDef>> definitions;
  const RecordDB* list = NestedOf(records, kiv::String(key));
  if (!list) return definitions;
  const std::size_t count = CountOf(*list, kEventsSize);
  for (std::size_t i = 0; i < count; ++i) {
    const RecordDB* entry = NestedOf(*list, IndexedKey("tournamentEvent_%u", i));
    if (!entry) continue;
    auto definition = std::make_shared<TournamentEventDef>();
    definition->Load(*entry);
    definitions.push_back(std::move(definition));
  }
  return definitions;
}

// "%d-%d-%d %d:%d:%d" of the local date and time of the seconds.
std::string CloudSaveText(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time that cannot be converted falls back to zeroed fields, which print as "1900-1-0 0:0:0".
  if (!::localtime_r(&time, &local)) local = std::tm{};
  char text[96];
  // tm counts years from 1900 and months from 0, hence the additions. Numbers are not padded, so 5
  // March 2024, 07:04:09 becomes "2024-3-5 7:4:9". The blank between date and time is what
  // ParseCloudSave looks for.
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The cloud-save date of a stored text: the local date and time it names; a text without a blank
// names no date (0).
std::int64_t ParseCloudSave(const std::string& text) {
  if (text.find(' ') == std::string::npos) return 0;
  const std::int64_t seconds = sdkutils::ParseLocalDateTime(text);
  return seconds < 0 ? 0 : seconds;
}

// The process-wide generator of default nick names: a 64-bit xorshift over four state words.
struct NickNameGenerator {
  std::int64_t x = 0, y = 0, z = 0, w = 0;
  std::int64_t Next() {
    // The left shift works on the unsigned pattern, while the right shifts below work on signed
    // values and so copy the sign bit in from the top.
    const std::int64_t t = x ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << 11);
    const std::int64_t n = (w >> 19) ^ (t >> 8) ^ w ^ t;
    x = y;
    y = z;
    z = w;
    w = n;
    return n;
  }
};
// One generator serves the whole process, but MakeDefaultNickName sets all four words before
// drawing, so nothing carries over from one name to the next.
NickNameGenerator& NickNames() {
  static NickNameGenerator generator;
  return generator;
}

}  // namespace

// The order matters here: currencies and own values get their start state before the matching
// signal is connected, so setting them up neither notifies listeners nor starts a save of a
// half-built profile. No part can be registered yet, which is why ResetOwnValues is enough and
// Reset is not called.
PlayerProfile::PlayerProfile(const ServerClock* clock)
    : energy(clock), clock_(clock), currencies_(std::make_unique<CurrencyManager>()) {
  currencies_->Reset(true);
  // A currency change marks the profile for writing at the end of the frame.
  currencyConnection_ =
      currencies_->GetChangeSignal().Connect([this](std::int32_t, std::int32_t, std::int32_t) { NotifyListeners(); });
  // Sets the energy state too, so it has to come before the energy signal is connected below.
  ResetOwnValues();
  // Every change of energy points is written at once.
  energyConnection_ = energy.changed.Connect([](std::uint8_t, std::uint8_t) {
    // The save goes through the profile manager instead of this object; while no manager exists,
    // the change is not written from here.
    if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(false, kiv::String());
  });
  // Only a reset gives the incentive pop-ups their two shows; a new profile starts with none.
  incentivePopUpShowDates[0] = IncentiveShows{};
  incentivePopUpShowDates[1] = IncentiveShows{};
}

PlayerProfile::~PlayerProfile() {
  // The currency handler holds this object's address, so both connections are cut before the
  // members they use are destroyed.
  energyConnection_.Disconnect();
  currencyConnection_.Disconnect();
}

void PlayerProfile::SetCurrencyConfigSource(CurrencyConfigSource* source) { currencies_->SetConfigSource(source); }

// The profile and its energy each hold the clock and must change together: a reset takes the free
// gacha time from clock_ and the energy timestamp from energy. With null, the gacha time comes
// from ProfileClock instead.
void PlayerProfile::SetServerClock(const ServerClock* clock) {
  clock_ = clock;
  energy.SetClock(clock);
}

void PlayerProfile::NotifyListeners() {
  changeListeners_.ForEach([](ProfileChangeListener* listener) { listener->OnProfileDataChanged(); });
}

// Null and repeated parts are ignored, since a part listed twice would be saved and loaded twice.
// The profile does not own the part, so its owner must call RemoveSavedPart before destroying it.
// Parts are saved and loaded in the order they were added.
void PlayerProfile::AddSavedPart(RecordSerializable* part) {
  if (part && std::find(savedParts_.begin(), savedParts_.end(), part) == savedParts_.end()) savedParts_.push_back(part);
}

void PlayerProfile::RemoveSavedPart(RecordSerializable* part) { std::erase(savedParts_, part); }

namespace {
// Process-wide, so that no two lists of any profiles share a stamp.
std::uint64_t NextTutorialChaptersStamp() {
  static std::atomic<std::uint64_t> stamps{0};
  // The first stamp handed out is 1, so 0 never names a list that was set.
  return ++stamps;
}
}  // namespace

// Keeps two views of the chapters in step: the list, which is what Save writes, and the set of the
// same names. A call that changes nothing returns early, with no new stamp and no notification.
void PlayerProfile::SetTutorialChapterCompleted(const kiv::String& name, bool completed) {
  const auto found = std::find(completedTutorialChapters_.begin(), completedTutorialChapters_.end(), name);
  const bool present = found != completedTutorialChapters_.end();
  if (completed == present) return;
  if (completed) {
    completedTutorialChapters_.push_back(name);
    completedTutorialSet_.insert(name);
  } else {
    // With a loaded list of "a", "a", the first call with false removes one entry and the chapter
    // stays in the set; a second call removes the other entry and the name leaves the set.
    completedTutorialChapters_.erase(found);
    // A loaded list may name a chapter twice: it stays completed while one entry is left.
    if (std::find(completedTutorialChapters_.begin(), completedTutorialChapters_.end(), name) ==
        completedTutorialChapters_.end())
      completedTutorialSet_.erase(name);
  }
  tutorialChaptersVersion_ = NextTutorialChaptersStamp();
  NotifyListeners();
}

// Replaces the list, the set and the stamp together. It does not notify, because Load and
// ResetOwnValues call it in the middle of larger changes.
void PlayerProfile::SetCompletedTutorialChapters(std::vector<kiv::String> names) {
  completedTutorialChapters_ = std::move(names);
  // Built from the member, since names has just been moved from.
  completedTutorialSet_ = {completedTutorialChapters_.begin(), completedTutorialChapters_.end()};
  tutorialChaptersVersion_ = NextTutorialChaptersStamp();
}

// An empty id never counts as applied, in line with AddAppliedGift, which refuses to store one.
bool PlayerProfile::IsGiftApplied(const kiv::String& id) const {
  return !id.IsEmpty() && std::find(appliedGiftIds.begin(), appliedGiftIds.end(), id) != appliedGiftIds.end();
}

// Records a gift once; an empty or known id changes nothing and notifies nobody. The ids stand in
// order of arrival, oldest first, which the trimming here and in Load depends on.
void PlayerProfile::AddAppliedGift(const kiv::String& id) {
  if (id.IsEmpty() || IsGiftApplied(id)) return;
  appliedGiftIds.push_back(id);
  if (appliedGiftIds.size() > kMaxAppliedGiftIds) {
    KIV_LOG(kiv::kLogInfo, "[PlayerProfile] %u applied gift ids kept; the oldest is forgotten",
            static_cast<unsigned>(kMaxAppliedGiftIds));
    // The new id was appended first, so the front entry goes and the new one stays. IsGiftApplied
    // answers false for the dropped id from now on.
    appliedGiftIds.erase(appliedGiftIds.begin());
  }
  NotifyListeners();
}

// Clears the three event lists only; the participated and won ids and the per-event data are left
// to the caller, as ResetOwnValues shows.
void PlayerProfile::ResetTournamentEvents() {
  tournamentEvents.clear();
  inactiveTournamentEvents.clear();
  rewardTournamentEvents.clear();
}

// Derives a four-digit name from the seed: the same seed gives the same number, and only the
// format depends on the localization.
kiv::String PlayerProfile::MakeDefaultNickName(std::int32_t seed) {
  NickNameGenerator& generator = NickNames();
  generator.x = seed;
  generator.y = 0x32378FC7;
  generator.z = 0xD55F8767;
  generator.w = 0x104AA1AD;
  // This also restarts the std::rand sequence for the whole process.
  std::srand(static_cast<unsigned>(seed));
  std::int64_t output = generator.Next();
  while ((output & 0x7FFFFFFF) == 0x7FFFFFFF) output = generator.Next();
  // The low 31 bits lose two more bits, are reduced to 0..8998 and raised to 1000..9998, so the
  // number has four digits. For example, masked bits of 40000 give 10000, then 1001, then 2001.
  const std::int32_t number = static_cast<std::int32_t>(((output & 0x7FFFFFFF) >> 2) % 8999) + 1000;
  const kiv::LocalizationManager* localization = kiv::LocalizationManager::Instance();
  const kiv::String format = localization ? localization->Table().Lookup("STR_INGAME_DRIVER") : kiv::String();
  // Without the localized format the name is still a name.
  if (format.IsEmpty()) return kiv::SafeFormat("Player %d", number);
  return kiv::SafeFormat(format.View(), number);
}

// A tree without a version reads as 0 and so takes the oldest path in Load. A negative number
// turns into a huge one, -1 into 4294967295, and is refused there as too new.
std::uint32_t PlayerProfile::StoredVersion(const RecordDB& tree) {
  return static_cast<std::uint32_t>(pr::Int32(tree, "Version", 0));
}

// Fills the tree with the parts' records, then the currencies, then the profile's own values.
// Binary records carry no field names, so the order and width of the writes must match the reads
// in Load exactly; a change on one side needs the same change on the other.
void PlayerProfile::Save(RecordDB& tree) {
  for (RecordSerializable* part : savedParts_) part->SaveToRecord(tree);
  currencies_->SaveToRecord(tree);

  pr::Writer dialogs;
  // The count is 16 bits wide, so it stops at 65535. The loop below has the same limit, which
  // keeps the count equal to the entries written.
  dialogs.U16(static_cast<std::uint16_t>(std::min<std::size_t>(missionDialogShown.size(), 0xffff)));
  for (std::size_t i = 0; i < missionDialogShown.size() && i < 0xffff; ++i) {
    dialogs.Text(missionDialogShown[i].first.View());
    dialogs.U8(missionDialogShown[i].second ? 1 : 0);
  }
  pr::Put(tree, kMissionDialogShownKey, dialogs.Record());
  pr::Put(tree, kPendingDialogKey, RecordDB::Record::String(std::string(pendingDialog.View())));
  pr::Put(tree, "Version", RecordDB::Record::Int32(static_cast<std::int32_t>(kVersion)));
  // Only points and timestamp are stored; Load supplies the cap and interval from the constants at
  // the top.
  const Energy::Snapshot& snapshot = energy.GetSnapshot();
  pr::Put(tree, "EnergyCurrentPoints", RecordDB::Record::Int32(snapshot.points));
  pr::Put(tree, "EnergyLastFullSlotTimestamp", RecordDB::Record::Int64(snapshot.timestamp));
  // Each achievement has a key of its own, such as "achievements abc" for the id "abc". That the
  // key exists means completed; its value tells whether it was claimed.
  for (const auto& [id, claimed] : achievements) {
    const std::string key = std::string(kAchievementPrefix) + std::string(id.View());
    pr::Put(tree, key.c_str(), RecordDB::Record::Bool(claimed));
  }
  pr::Writer online;
  online.U8(onlinePlayerData.firstFlag ? 1 : 0);
  online.Text(onlinePlayerData.text.View());
  online.U8(onlinePlayerData.flagA ? 1 : 0);
  online.U8(onlinePlayerData.flagB ? 1 : 0);
  pr::Put(tree, "OnlinePlayerData", online.Record());
  pr::Put(tree, "NickName", RecordDB::Record::String(std::string(nickName.View())));
  pr::Writer iap;
  iap.TextList(iapItemsPurchased);
  pr::Put(tree, "IAPItemsPurchased", iap.Record());
  pr::Writer items;
  items.TextList(gameItemsPurchased);
  pr::Put(tree, "GameItemsPurchased", items.Record());
  // Five 32-bit values in a row, which Load reads back as one block. The prompt time is narrowed
  // to 32 bits to fit.
  pr::Writer rate;
  rate.I32(rateGame.rateState);
  rate.U32(rateGame.missionMark);
  rate.U32(rateGame.runsSincePrompt);
  rate.U32(rateGame.promptCount);
  rate.U32(static_cast<std::uint32_t>(rateGame.lastPromptTime));
  pr::Put(tree, "RateGameData", rate.Record());
  pr::Put(tree, "CloudSave", RecordDB::Record::String(CloudSaveText(cloudSaveDate)));
  pr::Put(tree, "playerQuickRaceMode", RecordDB::Record::Int32(quickRaceMode));
  pr::Put(tree, "playerQuickRaceTrack", RecordDB::Record::Int32(quickRaceTrack));
  pr::Put(tree, "playerQuickRaceCar", RecordDB::Record::Int32(quickRaceCar));
  pr::Writer participated;
  participated.TextList(participatedTournamentEvents);
  pr::Put(tree, "participatedTournamentEvents", participated.Record());
  pr::Writer won;
  won.TextList(wonTournamentEvents);
  pr::Put(tree, "wonTournamentEvents", won.Record());

  // Same layout as SaveDefinitions, but with its own count key and entry names, and a score in
  // each entry.
  auto rewards = std::make_shared<RecordDB>();
  rewards->Set(kiv::String(kEventInfosSize),
               RecordDB::Record::Int32(static_cast<std::int32_t>(rewardTournamentEvents.size())));
  for (std::size_t i = 0; i < rewardTournamentEvents.size(); ++i) {
    // The definition's keys, and the score beside them in the same record.
    auto entry = std::make_shared<RecordDB>();
    if (rewardTournamentEvents[i].definition) rewardTournamentEvents[i].definition->Save(*entry);
    entry->Set(kiv::String(kScoreKey), RecordDB::Record::Int32(rewardTournamentEvents[i].score));
    rewards->Set(IndexedKey("awardEventInfo_%u", i), RecordDB::Record::Tree(entry));
  }
  pr::Put(tree, kRewardKey, RecordDB::Record::Tree(rewards));
  SaveDefinitions(tree, kActiveKey, tournamentEvents);
  SaveDefinitions(tree, kInactiveKey, inactiveTournamentEvents);

  // The count comes first and Load uses it to limit its loop, so it must equal the number of
  // entries that follow.
  pr::Writer data;
  data.I32(static_cast<std::int32_t>(tournamentEventsData.size()));
  for (const TournamentEventData& entry : tournamentEventsData) {
    data.Text(entry.eventId.View());
    data.F32(entry.valueA);
    data.F32(entry.valueB);
  }
  pr::Put(tree, "TournamentEventsData", data.Record());
  pr::Put(tree, "TLEEnergyCurrentPoints", RecordDB::Record::Int32(tleEnergyCurrentPoints));
  pr::Put(tree, "TLEEnergyLastFullSlotTimestamp", RecordDB::Record::Int64(tleEnergyLastFullSlotTimestamp));
  pr::Put(tree, "DailyRewardLastClaimDate", RecordDB::Record::Int64(dailyRewardLastClaimDate));
  pr::Put(tree, "DailyRewardDay", RecordDB::Record::Int32(dailyRewardDay));
  pr::Put(tree, "LastShownIncentivePopUp", RecordDB::Record::Int32(lastShownIncentivePopUp));
  pr::Writer incentives;
  // Load accepts this record only with a count of exactly 2, so another size of the array needs a
  // change in both places.
  incentives.I32(2);
  for (const IncentiveShows& shows : incentivePopUpShowDates) {
    incentives.I32(shows.lastShownTime);
    incentives.I32(shows.remainingShows);
  }
  pr::Put(tree, "IncentivePopUpsShowDates", incentives.Record());
  pr::Writer chapters;
  chapters.TextList(completedTutorialChapters_);
  pr::Put(tree, "TutorialCompletedChapters", chapters.Record());
  pr::Writer gifts;
  gifts.TextList(appliedGiftIds);
  pr::Put(tree, "AppliedGiftIds", gifts.Record());
  pr::Put(tree, "isCoppaPopUpAccepted", RecordDB::Record::Bool(privacyAccepted));
  pr::Put(tree, "AutoPost", RecordDB::Record::Bool(autoPost));
  pr::Put(tree, "TotalPlayTime", RecordDB::Record::Int64(totalPlayTime));
  // Saving also changes the profile: saveDate moves to the present, so the object and the tree
  // hold the same date.
  saveDate = ProfileClock::NowSeconds();
  pr::Put(tree, "LastSaveGameDate", RecordDB::Record::Int64(saveDate));
  pr::Put(tree, "FirstTimePlaying", RecordDB::Record::Bool(firstTimePlaying));
  pr::Put(tree, "NumberOfFriends", RecordDB::Record::Int32(numberOfFriends));
  pr::Put(tree, "StoryRunsFinishedCount", RecordDB::Record::Int32(storyRunsFinishedCount));
  pr::Put(tree, "PurchasedCurrencyOnce", RecordDB::Record::Bool(purchasedCurrencyOnce));
  pr::Put(tree, "lastCareerEventPlayed", RecordDB::Record::Int32(lastCareerEventPlayed));
  pr::Put(tree, "lastCareerEventConsecutiveLosses", RecordDB::Record::Int32(lastCareerEventConsecutiveLosses));
  pr::Put(tree, "FreeGachaCooldownTime", RecordDB::Record::Int64(freeGachaCooldownTime));
}

// Two passes, so that when the first AfterProfileLoad runs, all parts have read their records and
// may rely on each other. A part must not add or remove parts from within these calls, as that
// would disturb the loops.
void PlayerProfile::LoadParts(RecordDB& tree) {
  for (RecordSerializable* part : savedParts_) part->LoadFromRecord(tree);
  for (RecordSerializable* part : savedParts_) part->AfterProfileLoad();
}

// Reads the online record, and makes a default name when none is stored. The fields are read one
// by one, so a short record still gives those at its front; flagA and flagB keep their present
// values when they cannot be read.
void PlayerProfile::LoadOnlinePlayerData(const RecordDB& tree) {
  onlinePlayerData.firstFlag = false;
  onlinePlayerData.text = kiv::String();
  const pr::Bytes bytes = pr::Binary(tree, "OnlinePlayerData");
  if (bytes.present) {
    pr::Reader reader(bytes, "OnlinePlayerData");
    std::uint8_t flag = 0;
    std::string name;
    if (reader.U8(flag)) onlinePlayerData.firstFlag = flag != 0;
    if (reader.Text(name)) onlinePlayerData.text = kiv::String(std::string_view(name));
    if (reader.U8(flag)) onlinePlayerData.flagA = flag != 0;
    if (reader.U8(flag)) onlinePlayerData.flagB = flag != 0;
  }
  // With a stored name the work is done: firstFlag stays as read, and nickName is left to
  // LoadNickName.
  if (!onlinePlayerData.text.IsEmpty()) return;
  // The low 32 bits of the millisecond clock are the seed, so names made at different moments
  // usually differ.
  const kiv::String made = MakeDefaultNickName(static_cast<std::int32_t>(ProfileClock::NowMs()));
  if (made != onlinePlayerData.text) {
    onlinePlayerData.text = made;
    // The made name exists only in memory so far; the notification tells listeners that the
    // profile has changed.
    NotifyListeners();
  }
  nickName = made;
  if (!onlinePlayerData.firstFlag) {
    onlinePlayerData.firstFlag = true;
    NotifyListeners();
  }
}

// Falls back to the online text, so LoadOnlinePlayerData must run first; both callers in Load keep
// that order.
void PlayerProfile::LoadNickName(const RecordDB& tree) {
  const std::string stored = pr::Text(tree, "NickName");
  nickName = stored.empty() ? onlinePlayerData.text : kiv::String(std::string_view(stored));
}

// Chooses by version: above kVersion nothing is touched and the result is false, below 200 the
// profile starts anew with only its names taken over, and from 200 to kVersion everything is read.
// Absent records mostly fall back to defaults, and a few fields keep their present value.
bool PlayerProfile::Load(RecordDB& tree) {
  // The version decides before anything is read: a newer tree changes nothing.
  const std::uint32_t version = StoredVersion(tree);
  if (version > kVersion) {
    KIV_LOG(kiv::kLogWarning, "[Profile] a save of version %u is newer than this game reads (%u); it is not loaded",
            version, kVersion);
    return false;
  }
  // Reset comes first because it sets the online flags and nickName itself; the names read
  // afterwards would otherwise be overwritten.
  if (version < 200) {
    Reset();
    LoadOnlinePlayerData(tree);
    LoadNickName(tree);
    return true;
  }
  LoadParts(tree);
  currencies_->LoadFromRecord(tree);

  missionDialogShown.clear();
  pendingDialog = kiv::String();
  if (const pr::Bytes bytes = pr::Binary(tree, kMissionDialogShownKey); bytes.present) {
    pr::Reader reader(bytes, kMissionDialogShownKey);
    std::uint16_t stored = 0;
    std::uint32_t count = 0;
    if (reader.U16(stored) && reader.Count(stored, 3, count)) {
      std::string key;
      std::uint8_t shown = 0;
      // Reading stops at the first entry that is cut short, and the entries before it are kept. If
      // a name occurs twice, the later flag wins. Only the value 1 means shown, so a stored 2
      // reads as not shown.
      for (std::uint32_t i = 0; i < count && reader.Text(key) && reader.U8(shown); ++i) {
        const kiv::String name{std::string_view(key)};
        auto found = std::find_if(missionDialogShown.begin(), missionDialogShown.end(),
                                  [&name](const auto& entry) { return entry.first == name; });
        if (found == missionDialogShown.end())
          missionDialogShown.emplace_back(name, shown == 1);
        else
          found->second = shown == 1;
      }
    }
  }
  if (pr::Exists(tree, kPendingDialogKey))
    pendingDialog = kiv::String(std::string_view(pr::Text(tree, kPendingDialogKey)));

  // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
  const auto points = static_cast<std::uint8_t>(pr::Int32(tree, "EnergyCurrentPoints", 0) & 0xff);
  energy.SetState(kEnergyCap, points, kEnergyInterval, 0, pr::Int64(tree, "EnergyLastFullSlotTimestamp", 0), true);

  achievements.clear();
  // Looks up the known ids instead of walking the tree, so a stored achievement whose id is not in
  // achievementIds_ is not loaded.
  for (const kiv::String& id : achievementIds_) {
    const std::string key = std::string(kAchievementPrefix) + std::string(id.View());
    if (!pr::Exists(tree, key.c_str())) continue;
    // An id listed twice must not be entered twice, or both counters below would be too high.
    if (std::any_of(achievements.begin(), achievements.end(), [&id](const auto& e) { return e.first == id; })) continue;
    achievements.emplace_back(id, pr::IsTrue(tree, key.c_str()));
  }
  // Entries with a false value are completed but not claimed. Two stored achievements, one true
  // and one false, give 2 completed and 1 unclaimed.
  unclaimedAchievements = static_cast<std::int32_t>(
      std::count_if(achievements.begin(), achievements.end(), [](const auto& e) { return !e.second; }));
  completedAchievements = static_cast<std::int32_t>(achievements.size());

  // Emptied before reading, so that a tree without these records leaves empty lists and not the
  // purchases held before the load.
  iapItemsPurchased.clear();
  gameItemsPurchased.clear();
  if (const pr::Bytes bytes = pr::Binary(tree, "IAPItemsPurchased"); bytes.present) {
    pr::Reader(bytes, "IAPItemsPurchased").TextList(iapItemsPurchased);
  }
  if (const pr::Bytes bytes = pr::Binary(tree, "GameItemsPurchased"); bytes.present) {
    pr::Reader(bytes, "GameItemsPurchased").TextList(gameItemsPurchased);
  }

  // Must come before LoadNickName, which uses the online text when no nick name is stored.
  LoadOnlinePlayerData(tree);
  LoadNickName(tree);

  rateGame = RateGameRecord{};
  // The block is taken only from a save of the current version; an older one leaves the defaults
  // set just above.
  if (const pr::Bytes bytes = pr::Binary(tree, "RateGameData"); version == kVersion && bytes.present) {
    pr::Reader reader(bytes, "RateGameData");
    RateGameRecord stored;
    std::int32_t values[5] = {};
    bool whole = true;
    // After one failed read the && skips the remaining reads. The values go to rateGame only when
    // all five arrived, so it is never half filled.
    for (std::int32_t& value : values) whole = whole && reader.I32(value);
    if (whole) {
      stored.rateState = values[0];
      stored.missionMark = static_cast<std::uint32_t>(values[1]);
      stored.runsSincePrompt = static_cast<std::uint32_t>(values[2]);
      stored.promptCount = static_cast<std::uint32_t>(values[3]);
      stored.lastPromptTime = values[4];
      rateGame = stored;
    }
  }

  // Without a text the present date stays; a text that ParseCloudSave cannot use sets the date to
  // 0.
  if (const std::string text = pr::Text(tree, "CloudSave"); !text.empty()) cloudSaveDate = ParseCloudSave(text);

  participatedTournamentEvents.clear();
  wonTournamentEvents.clear();
  if (const pr::Bytes bytes = pr::Binary(tree, "participatedTournamentEvents"); bytes.present) {
    pr::Reader(bytes, "participatedTournamentEvents").TextList(participatedTournamentEvents);
  }
  if (const pr::Bytes bytes = pr::Binary(tree, "wonTournamentEvents"); bytes.present) {
    pr::Reader(bytes, "wonTournamentEvents").TextList(wonTournamentEvents);
  }

  rewardTournamentEvents.clear();
  if (const RecordDB* rewards = NestedOf(tree, kiv::String(kRewardKey))) {
    const std::size_t count = CountOf(*rewards, kEventInfosSize);
    for (std::size_t i = 0; i < count; ++i) {
      const RecordDB* entry = NestedOf(*rewards, IndexedKey("awardEventInfo_%u", i));
      // An index without an entry is passed over, so an award's position may differ from its
      // stored number.
      if (!entry) continue;
      TournamentAwardEntry award;
      award.definition = std::make_shared<TournamentEventDef>();
      // The score lies among the definition's keys in the same entry, so both are read from it. A
      // loaded award has a definition even where a null one was saved.
      award.definition->Load(*entry);
      award.score = pr::Int32(*entry, kScoreKey, 0);
      rewardTournamentEvents.push_back(std::move(award));
    }
  }
  tournamentEvents = LoadDefinitions(tree, kActiveKey);
  inactiveTournamentEvents = LoadDefinitions(tree, kInactiveKey);

  tournamentEventsData.clear();
  if (const pr::Bytes bytes = pr::Binary(tree, "TournamentEventsData"); bytes.present) {
    pr::Reader reader(bytes, "TournamentEventsData");
    std::int32_t stored = 0;
    std::uint32_t count = 0;
    if (reader.I32(stored) && reader.Count(stored, 10, count)) {
      std::string id;
      for (std::uint32_t i = 0; i < count; ++i) {
        TournamentEventData entry;
        // An entry that cannot be read whole ends the list; the complete ones before it stay.
        if (!reader.Text(id) || !reader.F32(entry.valueA) || !reader.F32(entry.valueB)) break;
        entry.eventId = kiv::String(std::string_view(id));
        tournamentEventsData.push_back(entry);
      }
    }
  }

  // Reduced to its low byte like the energy points above, so 300 would become 44.
  tleEnergyCurrentPoints = static_cast<std::uint8_t>(pr::Int32(tree, "TLEEnergyCurrentPoints", 0) & 0xff);
  tleEnergyLastFullSlotTimestamp = pr::Int64(tree, "TLEEnergyLastFullSlotTimestamp", 0);
  dailyRewardLastClaimDate = pr::Int64(tree, "DailyRewardLastClaimDate", 0);
  dailyRewardDay = pr::Int32(tree, "DailyRewardDay", 0);
  lastShownIncentivePopUp = pr::Int32(tree, "LastShownIncentivePopUp", 0);
  if (const pr::Bytes bytes = pr::Binary(tree, "IncentivePopUpsShowDates"); bytes.present) {
    pr::Reader reader(bytes, "IncentivePopUpsShowDates");
    std::int32_t count = 0;
    IncentiveShows stored[2];
    // Read into a temporary pair first: unless the count is 2 and all four numbers arrive, the
    // shows in memory stay as they are.
    if (reader.I32(count) && count == 2 && reader.I32(stored[0].lastShownTime) &&
        reader.I32(stored[0].remainingShows) && reader.I32(stored[1].lastShownTime) &&
        reader.I32(stored[1].remainingShows)) {
      incentivePopUpShowDates[0] = stored[0];
      incentivePopUpShowDates[1] = stored[1];
    }
  }
  std::vector<kiv::String> chapters;
  if (const pr::Bytes bytes = pr::Binary(tree, "TutorialCompletedChapters"); bytes.present) {
    pr::Reader(bytes, "TutorialCompletedChapters").TextList(chapters);
  }
  // Goes through the setter even when nothing was stored, so the list, the set and the stamp
  // change together and old chapters disappear.
  SetCompletedTutorialChapters(std::move(chapters));
  appliedGiftIds.clear();
  if (const pr::Bytes bytes = pr::Binary(tree, "AppliedGiftIds"); bytes.present) {
    pr::Reader(bytes, "AppliedGiftIds").TextList(appliedGiftIds);
    // Keeps the newest ids, which stand at the end: with three more than the limit, the first
    // three are removed.
    if (appliedGiftIds.size() > kMaxAppliedGiftIds)
      appliedGiftIds.erase(appliedGiftIds.begin(), appliedGiftIds.end() - kMaxAppliedGiftIds);
  }
  privacyAccepted = pr::IsTrue(tree, "isCoppaPopUpAccepted");
  const std::int64_t playTime = pr::Int64(tree, "TotalPlayTime", 0);
  // Held to the 32-bit range instead of being cut off: -5 becomes 0 and 5000000000 becomes
  // 4294967295.
  totalPlayTime = static_cast<std::uint32_t>(std::clamp<std::int64_t>(playTime, 0, UINT32_MAX));
  // A tree without the save date may still carry the other key, which then supplies it. If the
  // result is 0, the present time is used, so saveDate is not left at 0.
  saveDate = pr::Exists(tree, "LastSaveGameDate") ? pr::Int64(tree, "LastSaveGameDate", 0)
                                                  : pr::Int64(tree, "LastPlayedDate", 0);
  if (saveDate == 0) saveDate = ProfileClock::NowSeconds();
  lastPlayedDate = static_cast<std::uint32_t>(saveDate);
  autoPost = pr::IsNotFalse(tree, "AutoPost");
  firstTimePlaying = pr::IsNotFalse(tree, "FirstTimePlaying");
  numberOfFriends = pr::Int32(tree, "NumberOfFriends", 0);
  storyRunsFinishedCount = pr::Int32(tree, "StoryRunsFinishedCount", 0);
  purchasedCurrencyOnce = pr::IsTrue(tree, "PurchasedCurrencyOnce");
  // When the key is missing the value is -1, as after a reset, because 0 could not be told from a
  // stored 0.
  lastCareerEventPlayed = pr::Int32(tree, "lastCareerEventPlayed", -1);
  lastCareerEventConsecutiveLosses = pr::Int32(tree, "lastCareerEventConsecutiveLosses", 0);
  // Reached only for versions from 200 up to just below kVersion. The flag stays set until a
  // reset, so a further load of an old save does not raise this notification again.
  if (version != kVersion && !upgradedFromOlderVersion) {
    upgradedFromOlderVersion = true;
    NotifyListeners();
  }
  // A missing key keeps the present value, which ResetOwnValues sets to the time of the reset.
  freeGachaCooldownTime = pr::Int64(tree, "FreeGachaCooldownTime", freeGachaCooldownTime);
  return true;
}

// Gives the profile's own fields their start values without notifying listeners itself, as the
// constructor and Reset both use it. Parts and currencies are the caller's task. The applied gift
// ids, privacyAccepted, autoPost, numberOfFriends and the online text are not touched and so
// outlive a reset.
void PlayerProfile::ResetOwnValues() {
  SetCompletedTutorialChapters({});
  // The online text is kept, so the nick name returns to it; in a new profile nothing has been
  // loaded into it yet.
  nickName = onlinePlayerData.text;
  achievements.clear();
  unclaimedAchievements = 0;
  completedAchievements = 0;
  iapItemsPurchased.clear();
  gameItemsPurchased.clear();
  firstTimePlaying = true;
  purchasedCurrencyOnce = false;
  totalPlayTime = 0;
  saveDate = ProfileClock::NowSeconds();
  upgradedFromOlderVersion = false;
  storyRunsFinishedCount = 0;
  dailyRewardDay = 0;
  dailyRewardLastClaimDate = 0;
  lastShownIncentivePopUp = 0;
  incentivePopUpShowDates[0] = IncentiveShows{0, 2};
  incentivePopUpShowDates[1] = IncentiveShows{0, 2};
  lastCareerEventPlayed = -1;
  lastCareerEventConsecutiveLosses = 0;
  // Server time is preferred when a clock is set; otherwise the device time serves.
  freeGachaCooldownTime = clock_ ? clock_->Now() : ProfileClock::NowSeconds();
  onlinePlayerData.firstFlag = true;
  onlinePlayerData.flagA = true;
  onlinePlayerData.flagB = true;
  rateGame = RateGameRecord{};
  // The local wall-clock time one day on.
  cloudSaveDate = ProfileClock::NowSeconds() + kDaySeconds;
  // Starts with no points and counts from the present time of the energy's own clock.
  energy.SetState(kEnergyCap, 0, kEnergyInterval, 0, energy.Now(), true);
  quickRaceMode = quickRaceTrack = quickRaceCar = 0;
  participatedTournamentEvents.clear();
  wonTournamentEvents.clear();
  ResetTournamentEvents();
  tournamentEventsData.clear();
  tleEnergyCurrentPoints = 0;
  // This value lasts only in a newly built profile; Reset replaces it with 0 after calling this
  // method.
  tleEnergyLastFullSlotTimestamp = INT64_MAX;
  missionDialogShown.clear();
  pendingDialog = kiv::String();
}

// Returns the whole profile to its first start, also for Load when the save is older than version
// 200. The parts load from the empty tree first and get OnProfileReset after that, so what they
// set there is not overwritten by the load.
void PlayerProfile::Reset() {
  // The parts' first start is what they read from a tree without their records.
  RecordDB empty;
  LoadParts(empty);
  for (RecordSerializable* part : savedParts_) part->OnProfileReset();
  ResetOwnValues();
  currencies_->Reset(true);
  // Has to follow ResetOwnValues, which sets another value.
  tleEnergyLastFullSlotTimestamp = 0;
  // Comes last, so that listeners called from here see parts, own values and currencies already
  // reset.
  NotifyListeners();
}
