// The process-wide pointers of the online managers: each constructor publishes its object and
// each destructor clears the pointer when it still names that object.
#include <string>
#include <utility>

#include "Online/Leaderboard.h"
#include "Online/MarketingLinks.h"
#include "Online/OnlineManager.h"
#include "Online/TrackingSessions.h"
#include "Online/OnlineInitializer.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/LanguageUpdater.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimerManager.h"
#include "Profile/OnlinePlayerData.h"
#include "core/Log.h"
#include "online-client/core/Nyra.h"

namespace {
TimerManager* g_timer = nullptr;
OnlineJobMgr* g_jobs = nullptr;
LeaderboardMgr* g_boards = nullptr;
EventFlags* g_flags = nullptr;
LanguageUpdater* g_language = nullptr;
OnlineInitializer* g_initializer = nullptr;
MarketingLinks* g_links = nullptr;
OnlineManager* g_online = nullptr;

// The anonymous account's credential text ("anonymous:" and the user name); empty without one.
std::string AnonymousCredential() {
  // The locked pointer keeps the client alive for the query. A client that is gone and a query
  // that fails both end as the empty text, which callers treat as no credential.
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  std::string credential;
  if (!client || client->GetCredentialInfo(20, 2, credential) != 0) return std::string();
  return credential;
}

// The player's own online record: the one of the anonymous account's credential text.
OnlinePlayerData* LookUpPlayerRecord() {
  // The lookup can add a record to the store, so an empty credential is turned away first;
  // otherwise a record would be made under an empty key.
  OnlinePlayerDataStore* store = OnlinePlayerDataStore::Instance();
  if (!store) return nullptr;
  const std::string credential = AnonymousCredential();
  if (credential.empty()) return nullptr;
  return store->GetOrCreate(credential);
}

// Clears the slot only while it still names the dying object. If a second manager is built before
// the first is destroyed, the slot names the second, and the first one's destructor leaves it
// alone.
template <class T>
void Clear(T*& slot, T* self) {
  if (slot == self) slot = nullptr;
}
}  // namespace

TimerManager::TimerManager() { g_timer = this; }
TimerManager::~TimerManager() {
  *self_ = nullptr;
  Clear(g_timer, this);
}
TimerManager* TimerManager::Instance() { return g_timer; }

OnlineJobMgr::OnlineJobMgr() { g_jobs = this; }
OnlineJobMgr::~OnlineJobMgr() { Clear(g_jobs, this); }
OnlineJobMgr* OnlineJobMgr::Instance() { return g_jobs; }

EventFlags::EventFlags() { g_flags = this; }
EventFlags::~EventFlags() { Clear(g_flags, this); }
EventFlags* EventFlags::Instance() { return g_flags; }

LanguageUpdater::LanguageUpdater() { g_language = this; }
LanguageUpdater::~LanguageUpdater() {
  *self_ = nullptr;
  Clear(g_language, this);
}
LanguageUpdater* LanguageUpdater::Instance() { return g_language; }

OnlineInitializer::OnlineInitializer() {
  g_initializer = this;
  failedAt.Start(false);
}
OnlineInitializer::~OnlineInitializer() {
  *self_ = nullptr;
  Clear(g_initializer, this);
}
OnlineInitializer* OnlineInitializer::Instance() { return g_initializer; }

MarketingLinks::MarketingLinks() { g_links = this; }
MarketingLinks::~MarketingLinks() { Clear(g_links, this); }
MarketingLinks* MarketingLinks::Instance() { return g_links; }

LeaderboardMgr::LeaderboardMgr() { g_boards = this; }
LeaderboardMgr::~LeaderboardMgr() { Clear(g_boards, this); }
LeaderboardMgr* LeaderboardMgr::Instance() { return g_boards; }

// The pointer is published before MakeInbox runs, so a maker that asks for Instance() already
// finds this object, though playerRecord and trackingSession are still null then.
OnlineManager::OnlineManager(Environment environment) : environment_(std::move(environment)) {
  g_online = this;
  // Read from environment_, because the parameter was moved from in the initialiser list. The
  // initializers and the synchroniser each get their own copy of the function.
  onlineInitializer.internet = environment_.internet;
  crmInitializer.internet = environment_.internet;
  crmInitializer.failedAt.Start(false);
  standardProfile.internet = environment_.internet;
  inbox_ = MakeInbox();
  playerRecord = LookUpPlayerRecord();
  if (TrackingSessions* sessions = TrackingSessions::Instance()) trackingSession = sessions->Get(AnonymousCredential());
}
// The synchroniser was given plain pointers, so both listeners are taken out before the inbox is
// destroyed; standardProfile is declared earlier than inbox_ and would outlive it with a dangling
// entry. The global pointer is cleared last, so the inbox's own destruction can still reach the
// coordinator.
OnlineManager::~OnlineManager() {
  if (listenersRegistered) {
    if (configListener_) standardProfile.Remove(configListener_);
    if (inbox_) standardProfile.Remove(inbox_.get());
  }
  inbox_.reset();
  Clear(g_online, this);
}
OnlineManager* OnlineManager::Instance() { return g_online; }
