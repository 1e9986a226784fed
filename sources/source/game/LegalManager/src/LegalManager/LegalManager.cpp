/*
 * Runs the compliance check at start-up and keeps the resulting restriction keys for other code to
 * query. RequestCompliance builds the library, sends a request for a fixed default user, blocks
 * until OnComplianceResult sets resultReceived, then sends a second request and returns without
 * waiting for it. A start, request or wait that fails goes through FailedCheck, which falls back
 * to the list the library holds. Answers come on another thread, so mutex_ covers replacing and
 * searching the list.
 */
#include "LegalManager/LegalManager.h"

#include <cstdio>
#include <string>
#include <utility>

#include "Legal/Restrictions.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "keychain/ShareKeychainStore.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Clock.h"

namespace {
// Not an owner: the constructor sets it and the destructor clears it, so a manager built later
// takes the place of an earlier one.
LegalManager* g_legal = nullptr;

// The documents folder, ending with "/", as the online side's file system gives it: through the
// online client's platform layer, or a file system of the same layer when the game has no client.
std::string DocumentsPath() {
  if (const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock()) {
    const std::shared_ptr<PlatformLayer> platform = client->GetPlatform().lock();
    if (platform && platform->fileSystem) return platform->fileSystem->GetDocumentsPath();
  }
  KIV_LOG(kiv::kLogInfo,
          "COMPLIANCY--no online client: the library's folder is taken in the documents folder directly");
  return PlatformFileSystem().GetDocumentsPath();
}

}  // namespace

// Reports success even for an empty text; an unusable configuration shows up later, as a failure
// code from Initialize.
Legal::StorageText ComplianceConfigProvider::GetConfig() { return Legal::StorageText{text_, Legal::SUCCESS}; }

void ComplianceLogPrinter::OnLog(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

LegalManager::LegalManager() : clock(&vtwebtools::Clock::System()) {
  g_legal = this;
  logPrinter = std::make_unique<ComplianceLogPrinter>();
}

LegalManager::~LegalManager() {
  std::shared_ptr<Legal::Legal> library;
  {
    // An answer still on its way (cancelled by the library's end) finds no library to ask.
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the pointer is moved under the lock. The library is destroyed after the lock is
    // released, because OnComplianceResult takes the same mutex and would block if it ran during
    // that destruction.
    library = std::move(legal);
  }
  library.reset();
  storage.reset();
  keyStore.reset();
  logPrinter.reset();
  configProvider.reset();
  // A newer manager may have registered itself meanwhile; its registration must survive this one's
  // end.
  if (g_legal == this) g_legal = nullptr;
}

LegalManager* LegalManager::Instance() { return g_legal; }

// The condition is tested before the clock, so one that already holds costs no sleep. The wait can
// overrun the bound by part of a poll: with a bound of 250 ms and a poll of 100 ms it gives up at
// 300 ms.
template <typename Done>
bool LegalManager::WaitFor(Done done, std::int32_t pollMs) {
  const std::uint64_t start = clock->NowMs();
  const std::uint64_t bound = kiv::PlatformConfig::Instance().legalResultWaitMs;
  while (!done()) {
    if (clock->NowMs() - start >= bound) return false;
    clock->SleepMs(pollMs);
  }
  return true;
}

// The callback holds a bare pointer to the manager, which is why the destructor ends the library
// before the members go.
Legal::ResultCallback LegalManager::Callback() {
  return [this](std::int32_t code, const std::vector<std::int32_t>& list, const std::string& response) {
    OnComplianceResult(code, list, response);
  };
}

std::int32_t LegalManager::RequestForDefaultUser(Legal::ResultCallback callback) {
  return legal->RequestRestrictionsForUser(kDefaultAge, kDefaultGender, std::move(callback));
}

void LegalManager::RequestCompliance() {
  const std::string country = GameBridge::GetLocaleCountry();
  KIV_LOG(kiv::kLogInfo, "country: %s", country.c_str());
  KIV_LOG(kiv::kLogInfo, "store type: %s", kStoreType);
  KIV_LOG(kiv::kLogInfo, "game Type: %d", static_cast<int>(kGameType));
  // The library's folder is made when it starts (a manager that is never asked makes none); the
  // storage makes it private (0700) with the folders above it.
  const std::string root = DocumentsPath() + kStorageFolder;
  // Two storage objects share one folder because the user store takes ownership of its own.
  storage = std::make_unique<Legal::FileStorage>(root);
  keyStore = std::make_unique<Legal::UserStore>(std::make_unique<Legal::FileStorage>(root));
  configProvider = std::make_unique<ComplianceConfigProvider>(configJson);
  std::shared_ptr<Legal::Legal> library;
  {
    // Ownership of the provider, stores and printer passes to the parameters here, leaving the
    // manager's members null. The printer is made only in the constructor, so a second call would
    // have none to give.
    Legal::InitParams params(std::move(configProvider));
    params.personalDataKey = ShareKeychainStore::Instance().InstallationKey(
        kPersonalDataKeyName, Legal::UserInfo::kPersonalDataKeySize, false);
    params.SetUserStore(std::move(keyStore));
    params.SetStorage(std::move(storage));
    params.SetListener(std::move(logPrinter));
    library = params.Create();
  }
  {
    // Published before Initialize, since FailedCheck and RequestForDefaultUser both reach the
    // library through this member.
    std::lock_guard<std::mutex> lock(mutex_);
    legal = library;
  }
  if (!library) {
    FailedCheck("the library did not start", -1);
    return;
  }
  const std::int32_t initialised = library->Initialize(country, kGameType, kStoreType);
  if (initialised != Legal::SUCCESS) {
    FailedCheck("the library did not initialise", initialised);
    return;
  }
  {
    // The list and the flag are reset before the request is sent: the answer may arrive before the
    // call returns, and a later reset would wipe it.
    std::lock_guard<std::mutex> lock(mutex_);
    restrictions.clear();
  }
  resultReceived = false;
  const std::int32_t requested = RequestForDefaultUser(Callback());
  // A refused request is never answered: nothing to wait for.
  if (requested != Legal::SUCCESS) {
    FailedCheck("the request was refused", requested);
    return;
  }
  // Giving up does not withdraw the request, so a late answer still replaces the list through
  // OnComplianceResult.
  if (!WaitFor([this] { return resultReceived.load(); }, kPollMs)) {
    FailedCheck("no answer within the wait's bound", -1);
    return;
  }
  // Cleared before the second request goes out, so that the flag turning true again marks the
  // second answer.
  resultReceived = false;
  Legal::UserDetails user;
  if (library->GetUserDetails(user) == Legal::SUCCESS) LogUserInfo(user);
  std::string type;
  std::string version;
  library->GetLegislationType(type);
  library->GetLegislationVersion(version);
  KIV_LOG(kiv::kLogInfo, "COMPLIANCY--legislation type: %s", type.c_str());
  KIV_LOG(kiv::kLogInfo, "COMPLIANCY--legislation version: %s", version.c_str());
  // The first request counts as in progress until its callback has returned: the second one is
  // sent once it has.
  WaitFor([&library] { return !library->IsRequestInProgress(); }, 1);
  // The first answer's list stays in force until the second one replaces it: emptied meanwhile,
  // the game would read "no restriction" in between.
  const std::int32_t again = library->RequestRestrictions(Callback());
  if (again != Legal::SUCCESS) FailedCheck("the stored user's request was refused", again);
}

void LegalManager::OnComplianceResult(std::int32_t code, const std::vector<std::int32_t>& list,
                                      const std::string& response) {
  KIV_LOG(kiv::kLogInfo, "-------Callback-------");
  KIV_LOG(kiv::kLogInfo, "-------COMPLIANCY-------");
  KIV_LOG(kiv::kLogInfo, "result code: %d", static_cast<int>(code));
  // The answer can carry the player's personal data: its masked form only.
  KIV_LOG(kiv::kLogInfo, "response: %s", Legal::Log::MaskAnswer(response).c_str());
  // A failed request still answers, with the list the library saved last.
  if (code != Legal::SUCCESS) {
    KIV_LOG(kiv::kLogInfo, "COMPLIANCY--the check failed: the restriction list saved last stays in force");
  }
  LogRestrictions(list);
  Legal::Legal* library = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is skipped when the caller passes the manager's own list.
    if (&list != &restrictions) restrictions = list;
    library = legal.get();
  }
  // Set only after the list is stored: once RequestCompliance sees the flag, the restrictions are
  // already in place.
  resultReceived = true;
  Legal::UserDetails user;
  if (library && library->GetUserDetails(user) == Legal::SUCCESS) LogUserInfo(user);
}

void LegalManager::LogRestrictions(const std::vector<std::int32_t>& list) {
  for (const std::int32_t key : list)
    KIV_LOG(kiv::kLogInfo, "List of restriction: %s \n", Legal::GetRestrictionName(key).c_str());
}

// The code is the library's own, or -1 when the failure has none, as with a time-out.
void LegalManager::FailedCheck(const char* what, std::int32_t code) {
  KIV_LOG(kiv::kLogInfo, "COMPLIANCY--the compliance check failed: %s (code %d)", what, static_cast<int>(code));
  std::vector<std::int32_t> saved;
  if (legal) saved = legal->User()->GetRestrictionList();
  if (saved.empty()) {
    KIV_LOG(kiv::kLogInfo, "COMPLIANCY--no restriction list was saved: none is known");
  } else {
    KIV_LOG(kiv::kLogInfo, "COMPLIANCY--the restriction list saved last stays in force");
    LogRestrictions(saved);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the list even when nothing was saved, so the manager then holds no restrictions.
  restrictions = std::move(saved);
}

// Stops at the first match: for key 70 in {12, 70, 3}, entries 12 and 70 are logged and 3 is not
// reached; with remove the list becomes {12, 3}. A duplicate further on would stay. The caller
// must not hold mutex_, which is not recursive.
bool LegalManager::GetRestriction(std::int32_t key, std::vector<std::int32_t>& list, bool remove) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = list.begin(); it != list.end(); ++it) {
    const bool match = *it == key;
    KIV_LOG(kiv::kLogInfo, "Restriction present: %s = %s", Legal::GetRestrictionName(*it).c_str(),
            match ? "true" : "false");
    if (!match) continue;
    // Erasing invalidates the iterator, so the loop must not go on after this.
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

void LegalManager::LogUserInfo(const Legal::UserDetails& user) {
  const std::string birthDate = Legal::Log::Mask(user.birthDate, Legal::Log::MaskKind::kNationalId);
  KIV_LOG(kiv::kLogDebug, "user age\t\t: %d", static_cast<int>(user.age));
  KIV_LOG(kiv::kLogDebug, "user birthDate\t: %s", birthDate.c_str());
  KIV_LOG(kiv::kLogDebug, "user registered\t: %d", user.registered ? 1 : 0);
  KIV_LOG(kiv::kLogDebug, "user gender\t\t: %d", static_cast<int>(user.gender));
  KIV_LOG(kiv::kLogDebug, "user country\t: %s", user.country.c_str());
}

// False can also mean that no answer has arrived yet or that no list is known, not just that
// consent is allowed.
bool LegalManager::ConsentForbidden() {
  LegalManager* manager = Instance();
  return manager && manager->GetRestriction(kForbidConsent, manager->restrictions, false);
}
