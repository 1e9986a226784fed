// The standard profile: its initialisation (made public), its publications and the listeners that
// hear of them.
#include "Online/StandardProfile.h"

#include <array>
#include <cctype>
#include <ctime>

#include "GameLevel/LevelDefinition.h"
#include "Online/Tasks/Impl/ProfileTasks.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "ios/GameBridge.h"
#include "online-client/core/NyraResult.h"
#include "online-client/storage/UserProfile.h"
#include "text/LocalizationManager.h"
#include "tracking/Porting.h"

namespace {

constexpr std::int32_t kAnonymous = 20;

// The position is the buddy id: id 2 publishes the member "Buddy_Kib_flitbotgorran". Reordering
// the table or inserting in its middle would change the published name of existing ids.
constexpr std::array<const char*, 11> kBuddyNames = {
    "Kib_flitbotvexil", "Kib_flitbotbrusk", "Kib_flitbotgorran", "Kib_chirrup",  "Kib_wizardkibbet", "Kib_darkkibbet",
    "Kib_rc_ufo",       "Kib_heromurk",     "Kib_darkmurk",      "Kib_gustwing", "Kib_pim"};
// The inventory members of the booster kinds 0 to 3.
constexpr std::array<const char*, 4> kBoosterMembers = {"Booster_Magnet", "Booster_Spring", "Booster_Invincible",
                                                        "Booster_TimeFreeze"};

template <std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, std::int32_t id) {
  // An id outside the table gives an empty name, so unknown buddies all fall on the one member
  // "Buddy_".
  return id >= 0 && static_cast<std::size_t>(id) < N ? names[static_cast<std::size_t>(id)] : "";
}

// Built on first use, so SetProgress may run before a StandardProfile exists and BuildDocument can
// stay static.
StandardProfile::Progress& CurrentProgress() {
  static StandardProfile::Progress progress;
  return progress;
}

std::string Lower(std::string text) {
  // The cast keeps std::tolower defined for bytes above 127 where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

StandardProfile::StandardProfile() = default;

// Queue completions hold their own share of this cell, which therefore outlives the profile; the
// null tells them to do nothing.
StandardProfile::~StandardProfile() { *self_ = nullptr; }

void StandardProfile::SetProgress(Progress progress) { CurrentProgress() = std::move(progress); }

// Only the comparisons use the lowered copy: "PT" gives "br", while "EN" comes back as "EN".
std::string StandardProfile::LanguageCode(const std::string& shortCode) {
  const std::string lower = Lower(shortCode);
  if (lower == "la") return "le";
  if (lower == "pt") return "br";
  return shortCode;
}

void StandardProfile::Initialize() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  Json::Value visibility(Json::objectValue);
  visibility["*"] = "public";
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskInitializeProfile>(kAnonymous));
  queue->Enqueue(std::make_shared<TaskSetProfileVisibility>(kAnonymous, visibility));
  queue->completion = [self = self_](bool success, std::int32_t code) {
    if (*self) (*self)->OnInitialized(success, code);
  };
  jobs->AddTask(queue);
  backoff.busy = true;
}

void StandardProfile::OnInitialized(bool success, std::int32_t code) {
  backoff.busy = false;
  if (success) {
    Json::Value profile;
    // A failed read is not a failed initialisation: OnInstallVerified is merely left out and
    // publishing starts all the same.
    if (UserProfile::GetInstance()->Load(profile) == 0) {
      if (ProfileManager* profiles = ProfileManager::Instance()) profiles->GetProfile()->OnInstallVerified(profile);
    }
    backoff.succeeded = true;
    backoff.Reset();
    publishNow = true;
  } else {
    backoff.Arm(true);
  }
  // Goes out for failures too, so receivers may hear of several before a success.
  if (AppTrackingManager* tracking = AppTrackingManager::Instance())
    tracking->Hub().sigOnlineConnectDone.Emit(success, code);
}

void StandardProfile::Update() {
  if (!internet || !internet()) return;
  if (backoff.IsExpired()) {
    ++backoff.attempt;
    // Disarmed before the new attempt so that the following frames do not start another;
    // OnInitialized arms it again on failure.
    backoff.armed = false;
    Initialize();
  }
  // A request does not override a stopped timer: made while a publication is in flight, it stays
  // in publishNow and goes out once OnProfileSent has restarted the timer.
  if (!backoff.succeeded || publishTimer.stopped || !(publishNow || publishTimer.IsExpired())) return;
  // Leaves timer and request untouched, so the publication stays due until the manager exists.
  if (!ProfileManager::Instance()) return;
  publishTimer.Start(true);
  publishNow = false;
  SendProfile();
}

// A manager that does not exist contributes zeros or an empty text, not a missing member, so the
// document's top level has the same members each time.
Json::Value StandardProfile::BuildDocument() {
  const Progress& progress = CurrentProgress();
  Json::Value document(Json::objectValue);
  const PlayerProfile* profile = ProfileManager::Instance() ? ProfileManager::Instance()->GetProfile() : nullptr;
  document["_version"] = progress.version;
  document["_completedAchievements"] = profile ? profile->completedAchievements : 0;
  document["_lastPlayedDate"] = Json::UInt(profile ? profile->lastPlayedDate : 0u);
  document["_lastProfileUpdateDate"] = Json::UInt64(static_cast<std::uint64_t>(std::time(nullptr)));
  document["total_playtime"] = Json::UInt(profile ? profile->totalPlayTime : 0u);
  document["_xpl_code"] = GameBridge::IsTablet() ? "ZRQI" : "ZRQN";
  std::string language;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    language = LanguageCode(std::string(texts->CurrentLocale().Normalized().ShortCode().View()));
  document["language"] = language;
  document["country"] = Lower(vtotv3::Porting::GetCountry());

  Json::Value inventory(Json::objectValue);
  const CurrencyManager* currencies = CurrencyManager::Instance();
  inventory["soft"] = Json::Int64(currencies ? currencies->GetAmount(0) : 0);
  if (progress.ownedCharacters) {
    for (const auto& [id, level] : progress.ownedCharacters())
      inventory["Character_" + NameOf(kCharacterNames, id)] = Json::UInt(level);
  }
  if (progress.ownedBuddies) {
    for (std::int32_t id : progress.ownedBuddies()) inventory["Buddy_" + NameOf(kBuddyNames, id)] = 1;
  }
  std::array<std::int64_t, kBoosterMembers.size()> boosters{};
  if (const InventoryMgr* items = InventoryMgr::Instance()) {
    const auto found = items->CurrentItems().find(InventoryItem::kBooster);
    if (found != items->CurrentItems().end()) {
      for (const std::unique_ptr<InventoryItem>& item : found->second) {
        const auto* booster = kiv::Cast<const ItemBooster>(item.get());
        // Items of the same kind add up: two items of kind 1 with amounts 3 and 4 publish
        // "Booster_Spring" as 7. The range test keeps a kind outside 0 to 3 from writing past the
        // array.
        if (!booster || booster->boosterType < 0 || static_cast<std::size_t>(booster->boosterType) >= boosters.size())
          continue;
        boosters[static_cast<std::size_t>(booster->boosterType)] += booster->amount;
      }
    }
  }
  for (std::size_t kind = 0; kind < boosters.size(); ++kind)
    inventory[kBoosterMembers[kind]] = Json::Int64(boosters[kind]);
  const MissionManager* missions = MissionManager::Instance();
  inventory["stars"] = Json::UInt(missions ? missions->GetTotalStars() : 0u);
  document["inventory"] = inventory;
  return document;
}

void StandardProfile::SendProfile() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  auto queue = std::make_shared<OnlineTaskQueue>();
  // The summary is taken now, not when the task runs; later progress waits for the next
  // publication.
  queue->Enqueue(std::make_shared<TaskMergeProfile>(BuildDocument()));
  queue->completion = [self = self_](bool success, std::int32_t code) {
    if (*self) (*self)->OnProfileSent(success, code);
  };
  jobs->AddTask(queue);
}

void StandardProfile::OnProfileSent(bool success, std::int32_t /*code*/) {
  // Restarted on failure too, so a failed publication is tried again after 300000 ms, or earlier
  // on request.
  publishTimer.Start(false);
  Json::Value profile;
  // After a failed publication the profile is not read at all; the code only has to differ from 0,
  // and listeners get false with a null document.
  const std::int32_t loaded = success ? UserProfile::GetInstance()->Load(profile) : NyraResult::kProfileNotInitialized;
  NotifyProfileSynced(success && loaded == 0, profile);
}
