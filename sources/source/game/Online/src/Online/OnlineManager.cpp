// The online coordinator's start, its reactions to the two start-ups, its frame and the player's
// online record.
#include "Online/OnlineManager.h"

#include <ctime>
#include <string>
#include <vector>

#include "Online/CloudAutoSave.h"
#include "Profile/OnlinePlayerData.h"
#include "Profile/PlayerProfile.h"
#include "core/Utf8.h"

namespace {

const PlayerProfile* CurrentProfile() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetProfile() : nullptr;
}

}  // namespace

// Both callbacks are in place before either initializer starts, so a start-up that finishes at
// once still reaches them. They capture this, which stays valid because the initializers are
// members of the same object.
void OnlineManager::Start() {
  onlineInitializer.onSuccess = [this] { OnOnlineReady(); };
  crmInitializer.onReady = [this] { OnCrmReady(); };
  onlineInitializer.Start();
  crmInitializer.Start();
  started = true;
}

void OnlineManager::Update() {
  onlineInitializer.Update();
  // A CRM start-up that found the store catalogue not ready starts again like the online one;
  // otherwise the online configuration would stay off for the whole run.
  crmInitializer.Update();
  // The synchroniser waits for OnOnlineReady, which sets the flag and then initialises it.
  if (onlineReady) standardProfile.Update();
  if (profileRefreshDue) {
    // Cleared before the refresh, so a mark set while the refresh runs is kept for the next frame.
    profileRefreshDue = false;
    RefreshPlayerRecord();
  }
  UpdateInbox();
}

void OnlineManager::OnAppBecameActive(bool /*force*/) {}

void OnlineManager::OnOnlineReady() {
  onlineReady = true;
  if (environment_.onlineReady) environment_.onlineReady();
  standardProfile.Initialize();
  // A repeated success runs this method again, and the flag keeps the listeners from being added
  // twice. The destructor reads the same flag to decide whether to remove them.
  if (!listenersRegistered) {
    listenersRegistered = true;
    configListener_ = environment_.configListener ? environment_.configListener() : nullptr;
    if (configListener_) standardProfile.Add(configListener_);
    AddInboxListener();
  }
  if (CloudAutoSave* cloud = CloudAutoSave::Instance()) cloud->OnOnlineReady();
  const PlayerProfile* profile = CurrentProfile();
  if (playerRecord && profile) {
    // The flag is negated: a profile with firstFlag set keeps its full nickname, otherwise the
    // name is shortened. The count rises here without a comparison, unlike in RefreshPlayerRecord.
    playerRecord->displayName = ShortenDisplayName(profile->nickName, !profile->onlinePlayerData.firstFlag);
    ++playerRecord->changeCount;
    OnlinePlayerData::SetNickName(*playerRecord, profile->onlinePlayerData.text);
  }
  RefreshPlayerRecord();
}

void OnlineManager::OnCrmReady() {
  if (environment_.crmReady) environment_.crmReady();
}

// Each field is compared before it is written, so changeCount rises once per real difference. With
// firstFlag set, a new play time, a later second and unchanged achievements it rises by 3; a
// second call within the same second adds nothing.
void OnlineManager::RefreshPlayerRecord() {
  const PlayerProfile* profile = CurrentProfile();
  if (!playerRecord || !profile) return;
  OnlinePlayerData& record = *playerRecord;
  if (record.firstFlag) {
    record.firstFlag = false;
    ++record.changeCount;
  }
  if (record.achievementCount != profile->completedAchievements) {
    record.achievementCount = profile->completedAchievements;
    ++record.changeCount;
  }
  if (record.playTime != profile->totalPlayTime) {
    record.playTime = profile->totalPlayTime;
    ++record.changeCount;
  }
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  if (record.updateTime != now) {
    record.updateTime = now;
    ++record.changeCount;
  }
}

kiv::String OnlineManager::ShortenDisplayName(const kiv::String& name, bool shorten) {
  if (!shorten) return name;
  std::vector<std::uint32_t> points;
  if (!Utf8ToCodepoints(name.CStr(), points) && name.Length() > 0) return name;
  constexpr std::uint32_t kBlank = 0x20;
  std::size_t k = 0;
  while (k < points.size() && points[k] != kBlank) ++k;
  // Reached with k at 0 for an empty name as well as for one that begins with a blank.
  if (k == 0) return kiv::String();
  std::vector<std::uint32_t> result(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k));
  std::size_t next = k;
  while (next < points.size() && points[next] == kBlank) ++next;
  // Only a following word gives an initial; a zero code point never stands in for a missing one.
  if (next < points.size() && points[next] != 0) {
    result.push_back(kBlank);
    result.push_back(points[next]);
    result.push_back('.');
  }
  // A code point takes at most four bytes in UTF-8. "Anna M." has 7 code points, so the buffer is
  // 29 bytes and written ends at 7; the result is cut by written, not by a terminator.
  std::vector<std::uint8_t> bytes(result.size() * 4 + 1);
  std::uint32_t written = 0;
  Utf32ToUtf8(result.data(), static_cast<std::uint32_t>(result.size()), bytes.data(), &written);
  return kiv::String(std::string_view(reinterpret_cast<const char*>(bytes.data()), written));
}
