#pragma once
// The CRM campaign manager: one per process, created by the game's services and reached by the
// others through GetInstance (the online client's config store through CrmConfigTarget). A
// configuration takes effect through Reset, then Initialize with the whole configuration;
// Initialize does nothing while the manager is initialised.
//
// The game fires named pointcuts with Trigger; every campaign of the configuration is evaluated in
// ascending priority and each one that fires leaves a pending action, which the next Update hands
// to the listeners of its action type on the main thread.
//
// What the manager remembers between runs (Serialize/DeserializeActions): the campaigns' states
// (impressions, trigger times, pending impression, expiry) and the fatigue groups' impressions, in
// "CRMActionData.dat" of the documents folder, enciphered; and the list of the campaigns' web
// pop-ups in "CRMPopup.dat", whose packages it asks the web pop-ups library for.
//
// Locks: the campaign lock guards the campaigns, the fatigue groups and the pop-up ids; Trigger only
// tries it, so a pointcut fired while a configuration is being applied is dropped. Listeners run
// without it. The state lock guards the saved states; whoever needs both takes the campaign lock
// first (a campaign that counts an impression saves from inside Trigger, under the campaign lock).
#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "crm/CrmCampaign.h"
#include "crm/CrmActionData.h"
#include "crm/CrmListenerRegistry.h"

// The frequency draws: one seeded generator behind a lock, 0 to 99.
class CrmRandom {
 public:
  void Seed(std::uint32_t seed);
  std::uint32_t Draw();

 private:
  std::mutex lock_;
  std::mt19937 generator_{0};
};

class PopUpsLib;

class CrmManager : public CrmListenerRegistry {
 public:
  // The action type of the notice that the manager was initialised.
  static constexpr std::int32_t kConfigAppliedAction = 18;

  static constexpr const char* kActionFileName = "CRMActionData.dat";
  static constexpr const char* kPopupFileName = "CRMPopup.dat";

  // Makes the process-wide manager, which asks the pop-ups library (held weakly) for the packages of
  // its pop-ups; an empty pointer while one made earlier is alive.
  static std::shared_ptr<CrmManager> CreateInstance(std::weak_ptr<PopUpsLib> popUps = {});
  // The process-wide manager, empty when there is none (or it is being destroyed). A holder keeps
  // it alive.
  static std::shared_ptr<CrmManager> GetInstance();
  // Set by a successful Initialize, cleared by Reset and by the destructor.
  static bool IsInitialized();

  ~CrmManager() override;

  // Forgets the campaigns, the fatigue groups and the pop-up ids and marks the manager not
  // initialised (nothing when it is not); 0.
  std::int32_t Reset() override;
  // 0 at once when initialised. Reads the switches, the disabled events, the tags, the fatigue
  // groups and the campaigns of the configuration; -44 when it is not a JSON object, -34 when
  // "pointcut_actions" is not an array or a campaign is malformed. On success the manager becomes
  // initialised and notifies kConfigAppliedAction with {"crm_action_type": 18, "config_object":
  // configuration}.
  std::int32_t Initialize(const Json::Value& configuration, bool log) override;

  // Evaluates every campaign on the pointcut; `fired` becomes true when one fired (never cleared).
  // gameTime is the server-synchronised clock in seconds, 0 when not known. 0, -47 when not
  // initialised, -49 when the campaigns are being replaced.
  std::int32_t Trigger(const std::string& pointcut, bool& fired, bool online, const Json::Value& arguments,
                       std::int64_t gameTime);
  // Hands the actions the pointcuts since the last update fired to their listeners, in priority
  // order; secured rewards are refused.
  void Update();
  // The application pauses and resumes the manager: when initialised, Pause saves the action file
  // (SerializeActions) and Resume asks for the pop-ups again and reads the file back
  // (DeserializeActions); 0 otherwise.
  std::int32_t Pause();
  std::int32_t Resume();

  // Merges the live campaigns into the saved states and writes the action file, atomically and
  // private (0600): 0, or CrmResult::kSaveFailed when it cannot be written (the old file stays).
  std::int32_t SerializeActions();
  // Reads the action file (plain JSON or the enciphered form) into the saved states and the live
  // campaigns and fatigue groups, then asks for the server time to drop expired states: 0, or
  // CrmResult::kLoadFailed when the file is missing or unreadable; an unreadable file is kept aside as
  // "<name>.damaged" first.
  std::int32_t DeserializeActions();
  // The server time's answer: when obtained, the saved states that expired before it are dropped.
  void OnServerTime(bool obtained, std::int64_t serverSeconds);
  // Asks the pop-ups library for each id; a text holding commas stands for several ids. 0.
  std::int32_t DownloadPopupList(const std::vector<std::string>& ids);
  // The file's path in the documents folder; empty when the folder is not known.
  std::string GetDataFilePath(const char* name) const;
  // The saved states' ids, in order (what the next save writes beside the live campaigns).
  std::vector<std::string> SavedStateIds();
  // Whether the configuration disabled the event.
  bool IsEventDisabled(std::int32_t eventId);

  // The pop-ups the campaigns use, first occurrence order.
  std::vector<std::string> PopupIds();
  // The online flag of the last pointcut.
  bool IsOnline() const { return online_.load(); }
  // Taken priority groups of the running pointcut.
  bool IsPriorityGroupTaken(const std::string& group);
  void TakePriorityGroup(const std::string& group);

  // Local time in seconds; tests drive it.
  std::function<std::uint32_t()> clock;
  // The documents folder followed by "/": the platform layer's, through the online client, unless
  // tests point it elsewhere; empty when unknown.
  std::function<std::string()> documentsFolder;
  // Asks for the server time; the answer comes to the given completion (on the main thread), or
  // never when the request is refused. The online client's unless tests drive it.
  using ServerTimeAnswer = std::function<void(bool obtained, std::int64_t serverSeconds)>;
  std::function<void(ServerTimeAnswer)> requestServerTime;
  CrmRandom random;

  // The game's switch for the per-frame update.
  bool enabled = false;
  // Switches of the configuration that other subsystems read. consentPopup ("ApplePopup") makes
  // the main menu ask the system once for tracking authorisation; it keeps its value across
  // configurations that do not set it.
  std::atomic<bool> consentPopup{false};
  std::atomic<bool> browserHistoryTracking{false};
  std::atomic<bool> geolocation{false};
  std::atomic<bool> installedAppsTracking{false};
  std::atomic<bool> adsFlowTracking{false};
  std::atomic<bool> adBannerCaching{false};
  std::atomic<bool> adFullScreenCaching{false};
  std::atomic<bool> sendIdfa{false};

 private:
  explicit CrmManager(std::weak_ptr<PopUpsLib> popUps);

  void ReadSwitches(const Json::Value& configuration);
  void ReadTags(const Json::Value& configuration);
  void ReadFatigueGroups(const Json::Value& configuration);
  std::int32_t ReadCampaigns(const Json::Value& pointcutActions);
  void AddPopupId(const std::string& id);
  void Dispatch(const CrmAction& action);
  void WritePopupFile(const std::vector<std::string>& ids);

  std::recursive_mutex campaignLock_;
  std::vector<std::shared_ptr<CrmCampaign>> campaigns_;
  std::vector<std::string> popupIds_;
  std::vector<std::string> writtenPopupIds_;
  std::string tags_;
  std::recursive_mutex stateLock_;
  std::vector<std::shared_ptr<CrmCampaign>> savedStates_;
  std::weak_ptr<PopUpsLib> popUps_;
  std::map<std::string, std::shared_ptr<CrmFatigueGroup>> fatigueGroups_;
  std::atomic<bool> online_{true};
  std::mutex disabledEventsLock_;
  std::vector<std::int32_t> disabledEvents_;
  std::mutex priorityGroupsLock_;
  std::vector<std::string> takenPriorityGroups_;
};
