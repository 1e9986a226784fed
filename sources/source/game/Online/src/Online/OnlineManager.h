#pragma once
// OnlineManager: the game's online coordinator. The manager start-up creates it (no traffic yet)
// and, once the profile is loaded, starts it: the online start-up (OnlineInitializer) and the CRM
// start-up (CrmInitializer) are queued. When the online start-up succeeds the coordinator runs the
// game's online-ready hook, starts the standard profile synchronisation, subscribes the online
// configuration and the inbox to it (once) and fills the player's online record; when the CRM
// start-up is done it runs the game's CRM-ready hook. Per frame it drives the retries of both
// start-ups, the standard profile and the inbox. It follows the profile (its profile listener
// refreshes the online record) and the achievements (whose notices it ignores).
#include <cstdint>
#include <functional>
#include <memory>

#include "Online/InboxMgrBase.h"
#include "Online/OnlineInitializer.h"
#include "Online/StandardProfile.h"
#include "Profile/ProfileManager.h"
#include "core/KivString.h"

class OnlinePlayerData;
class TrackingSession;

class OnlineManager : public ProfileListener, public AchievementListener {
 public:
  // What the coordinator asks of the Game; unset members answer no or do nothing.
  struct Environment {
    std::function<bool()> internet;                            // the Game's internet flag
    std::function<void()> onlineReady;                         // the Game's online-ready hook
    std::function<void()> crmReady;                            // the Game's CRM-ready hook
    std::function<StandardProfileListener*()> configListener;  // the online configuration's listener
  };

  explicit OnlineManager(Environment environment = {});
  ~OnlineManager() override;
  OnlineManager(const OnlineManager&) = delete;
  OnlineManager& operator=(const OnlineManager&) = delete;
  // The manager while it lives; null otherwise.
  static OnlineManager* Instance();

  // Sets both initializers' callbacks and starts them: the online start-up, then the CRM's.
  void Start();
  // Per frame: the online start-up's retry (and the CRM's), the standard profile once online, the
  // inbox once it started and the player completed the tutorial chapter "SaveTeamProfileBuddyUse".
  void Update();
  // The application became active again (only while online); nothing others observe.
  void OnAppBecameActive(bool force);
  // Copies the profile's values into the player's online record, counting each change.
  virtual void RefreshPlayerRecord();
  void OnProfileChanged() override { RefreshPlayerRecord(); }

  // The display name of a nickname: unchanged when not shortening or when the name is not valid
  // UTF-8; else the first word, then a blank, the first character of the next word and a full
  // stop ("Anna Maria Lopez" gives "Anna M."). A name that begins with a blank gives the empty
  // name; a single word (blanks after it or not) gives that word.
  static kiv::String ShortenDisplayName(const kiv::String& name, bool shorten);

  // The online start-up succeeded / the CRM start-up is done.
  void OnOnlineReady();
  void OnCrmReady();

  // The inbox. The constructor makes it with the maker the inbox library installs (none: no inbox);
  // the destruction takes its listener out of the profile synchroniser and ends it.
  using InboxMaker = std::function<std::unique_ptr<InboxMgrBase>()>;
  static void SetInboxMaker(InboxMaker maker);
  InboxMgrBase* GetInbox() { return inbox_.get(); }

  OnlineInitializer onlineInitializer;
  CrmInitializer crmInitializer;
  bool onlineReady = false;
  // The player's own record in the store of online records (null without a credential or store).
  OnlinePlayerData* playerRecord = nullptr;
  // The profile synchroniser, whose listeners hear of every merge of the online profile.
  StandardProfile standardProfile;
  bool listenersRegistered = false;
  // Set by Start.
  bool started = false;
  // The tracking session of the anonymous account's credential, taken at construction from the
  // registry of tracking sessions (null without a registry or a credential). The registry outlives
  // the coordinator.
  TrackingSession* trackingSession = nullptr;
  // The player's online record is refreshed by the next update (a change of language marks it).
  bool profileRefreshDue = false;

 private:
  static std::unique_ptr<InboxMgrBase> MakeInbox();
  // The inbox's part of the online-ready step and of the frame.
  void AddInboxListener();
  void UpdateInbox();

  Environment environment_;
  std::unique_ptr<InboxMgrBase> inbox_;
  StandardProfileListener* configListener_ = nullptr;
};
