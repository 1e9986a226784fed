#include "crm/CrmManager.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "core/SoleInstance.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "crm/CrmJson.h"
#include "crm/CrmResult.h"
#include "crm/CrmTracking.h"
#include "tracking/TrackingManager.h"

namespace {

std::atomic<bool> g_initialised{false};

// The tags text last reported to tracking, across managers of the run.
std::mutex& TagsLock() {
  static std::mutex lock;
  return lock;
}
std::string& ReportedTags() {
  static std::string tags;
  return tags;
}

// JSON truth: a non-zero number, true, a non-empty text, array or object.
bool Truth(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::booleanValue:
      return value.asBool();
    case Json::stringValue:
      return !value.asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
      return !value.empty();
    default:
      return false;
  }
}

// section.name.key, when present, sets the switch.
void ReadSwitch(const Json::Value& section, const char* name, const char* key, std::atomic<bool>& target) {
  const Json::Value* object = crm::Member(section, name);
  const Json::Value* member = object != nullptr ? crm::Member(*object, key) : nullptr;
  if (member != nullptr) target.store(Truth(*member));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool CompareTagsNoCase(const std::string& a, const std::string& b) { return Upper(a) < Upper(b); }

void LogFunction(const char* name) {
  Json::Value record(Json::objectValue);
  record["1.Function Name"] = name;
  WriteCrmLog(record);
}

std::uint32_t WallSeconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// The documents folder the platform layer reports through the online client.
std::string ClientDocumentsFolder() {
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  const std::shared_ptr<PlatformLayer> platform = client ? client->GetPlatform().lock() : nullptr;
  return platform && platform->fileSystem ? platform->fileSystem->GetDocumentsPath() : std::string();
}

// The online client's server time, asked without waiting; a client that is gone or not initialised
// refuses and no answer comes.
void AskClientServerTime(CrmManager::ServerTimeAnswer answer) {
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  if (!client) return;
  auto seconds = std::make_shared<std::int64_t>(0);
  client->GetServerTime(
      seconds.get(), true,
      [seconds, answer](std::int32_t, const std::string&, std::int32_t error, void*) {
        answer(error == 0 && *seconds > 0, *seconds);
      },
      nullptr);
}

}  // namespace

void CrmRandom::Seed(std::uint32_t seed) {
  std::lock_guard<std::mutex> lock(lock_);
  generator_.seed(seed);
}

std::uint32_t CrmRandom::Draw() {
  std::lock_guard<std::mutex> lock(lock_);
  return generator_() % 100u;
}

CrmManager::CrmManager(std::weak_ptr<PopUpsLib> popUps)
    : clock(WallSeconds),
      documentsFolder(ClientDocumentsFolder),
      requestServerTime(AskClientServerTime),
      popUps_(std::move(popUps)) {}

CrmManager::~CrmManager() {
  SerializeActions();
  std::lock_guard<std::recursive_mutex> lock(campaignLock_);
  campaigns_.clear();
  g_initialised.store(false);
}

std::shared_ptr<CrmManager> CrmManager::CreateInstance(std::weak_ptr<PopUpsLib> popUps) {
  std::shared_ptr<CrmManager> made = kiv::SoleInstance<CrmManager>::Create(
      [&popUps] { return std::shared_ptr<CrmManager>(new CrmManager(std::move(popUps))); });
  if (made) CrmConfigTarget::Register(made);
  return made;
}

std::shared_ptr<CrmManager> CrmManager::GetInstance() { return kiv::SoleInstance<CrmManager>::Get(); }

bool CrmManager::IsInitialized() { return g_initialised.load(); }

std::int32_t CrmManager::Reset() {
  if (!g_initialised.load()) return 0;
  LogFunction("ResetCrmManager");
  g_initialised.store(false);
  SerializeActions();
  std::lock_guard<std::recursive_mutex> lock(campaignLock_);
  campaigns_.clear();
  fatigueGroups_.clear();
  popupIds_.clear();
  writtenPopupIds_.clear();
  return 0;
}

std::int32_t CrmManager::Initialize(const Json::Value& configuration, bool log) {
  if (g_initialised.load()) return 0;
  random.Seed(clock());
  ReadSwitches(configuration);

  if (const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance()) {
    if (const Json::Value* section = crm::Member(configuration, "tracking"))
      tracking->UpdateRemoteConfig(crm::CompactJson(*section));
    // Their events still count while the game is paused.
    for (const std::int32_t type :
         {kCrmRefusedRewardEvent, kCrmPointcutLogEvent, kCrmPointcutNameEvent, kCrmStatsEvent})
      vtotv3::TrackingManager::IgnoreEventType(type);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(campaignLock_);
    popupIds_.clear();
    writtenPopupIds_.clear();
  }
  if (log) {
    Json::Value record(Json::objectValue);
    record["1.Function Name"] = "Initialize-CrmManager";
    record["2.config_object"] = configuration;
    WriteCrmLog(record);
  }
  if (!configuration.isObject()) return CrmResult::kNotAnObject;

  ReadTags(configuration);
  ReadFatigueGroups(configuration);
  adBannerCaching.store(false);
  adFullScreenCaching.store(false);
  if (const Json::Value* pointcutActions = crm::Member(configuration, "pointcut_actions");
      pointcutActions != nullptr && !pointcutActions->isNull()) {
    const std::int32_t code = ReadCampaigns(*pointcutActions);
    if (code != 0) return code;
    const std::vector<std::string> ids = PopupIds();
    WritePopupFile(ids);
    DownloadPopupList(ids);
  }
  DeserializeActions();

  g_initialised.store(true);
  Json::Value notice(Json::objectValue);
  notice["crm_action_type"] = kConfigAppliedAction;
  notice["config_object"] = configuration;
  Notify(kConfigAppliedAction, true, notice);
  return 0;
}

void CrmManager::ReadSwitches(const Json::Value& configuration) {
  browserHistoryTracking.store(false);
  geolocation.store(false);
  installedAppsTracking.store(false);
  adsFlowTracking.store(false);
  sendIdfa.store(false);
  if (const Json::Value* tracking = crm::Member(configuration, "tracking")) {
    ReadSwitch(*tracking, "browser_history", "enabled", browserHistoryTracking);
    ReadSwitch(*tracking, "installed_apps", "enabled", installedAppsTracking);
    ReadSwitch(*tracking, "track_ads_flow", "enabled", adsFlowTracking);
    if (const Json::Value* disabled = crm::Member(*tracking, "disabled_events")) {
      std::lock_guard<std::mutex> lock(disabledEventsLock_);
      disabledEvents_.clear();
      if (disabled->isArray()) {
        for (const Json::Value& element : *disabled) {
          std::int32_t id = 0;
          crm::ToInt32(element, id);
          disabledEvents_.push_back(id);
        }
      }
    }
  }
  if (const Json::Value* game = crm::Member(configuration, "game")) {
    ReadSwitch(*game, "geolocation", "enabled", geolocation);
    ReadSwitch(*game, "ApplePopup", "Enable", consentPopup);
    ReadSwitch(*game, "facebook", "send_idfa", sendIdfa);
  }
}

void CrmManager::ReadTags(const Json::Value& configuration) {
  const Json::Value* tags = crm::Member(configuration, "tags");
  if (tags == nullptr || !tags->isArray() || tags->empty()) return;
  std::vector<std::string> texts;
  for (const Json::Value& tag : *tags)
    if (tag.isString()) texts.push_back(tag.asString());
  std::sort(texts.begin(), texts.end(), CompareTagsNoCase);
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : ", ") + texts[i];
  {
    std::lock_guard<std::recursive_mutex> lock(stateLock_);
    tags_ = joined;
  }
  {
    std::lock_guard<std::mutex> lock(TagsLock());
    if (joined == ReportedTags()) return;
    ReportedTags() = joined;
  }
  Json::Value record(Json::objectValue);
  record["type"] = kCrmTagsEvent;
  record["data"]["campaign_list"] = joined;
  SendCrmTrackingEvent(record);
}

void CrmManager::ReadFatigueGroups(const Json::Value& configuration) {
  std::lock_guard<std::recursive_mutex> lock(campaignLock_);
  // The groups of an earlier configuration that failed to apply are not this one's (a reset of a
  // manager that never started keeps them).
  fatigueGroups_.clear();
  const Json::Value* groups = crm::Member(configuration, "fatigue_groups");
  if (groups == nullptr || !groups->isArray()) return;
  for (const Json::Value& entry : *groups) {
    if (entry.isNull()) continue;
    if (!entry.isObject()) return;
    auto group = std::make_shared<CrmFatigueGroup>();
    if (group->Parse(entry) != 0) return;
    fatigueGroups_.emplace(group->name, group);
  }
}

std::int32_t CrmManager::ReadCampaigns(const Json::Value& pointcutActions) {
  std::lock_guard<std::recursive_mutex> lock(campaignLock_);
  campaigns_.clear();
  {
    std::lock_guard<std::mutex> groups(priorityGroupsLock_);
    takenPriorityGroups_.clear();
  }
  if (!pointcutActions.isArray()) return CrmResult::kMalformed;
  for (const Json::Value& entry : pointcutActions) {
    if (!entry.isObject()) continue;
    auto campaign = std::make_shared<CrmCampaign>(this, true);
    const std::int32_t code = campaign->Parse(entry);
    if (!campaign->fatigueGroupName.empty()) {
      const auto group = fatigueGroups_.find(campaign->fatigueGroupName);
      if (group != fatigueGroups_.end()) campaign->fatigueGroup = group->second;
    }
    if (code != 0) return CrmResult::kMalformed;
    const Json::Value& arguments = campaign->actionArguments;
    if (campaign->actionType == kCrmActionPopup) {
      AddPopupId(crm::ScalarText(arguments["popup_id"]));
    } else if (campaign->actionType == kCrmActionNotificationIcon && arguments["redirect_type"].asString() == "popup") {
      AddPopupId(crm::ScalarText(arguments["redirect_content"]));
    }
    campaigns_.push_back(std::move(campaign));
  }
  std::sort(campaigns_.begin(), campaigns_.end(),
            [](const std::shared_ptr<CrmCampaign>& a, const std::shared_ptr<CrmCampaign>& b) {
              return a->priority < b->priority;
            });
  return 0;
}

void CrmManager::AddPopupId(const std::string& id) {
  if (std::find(popupIds_.begin(), popupIds_.end(), id) == popupIds_.end()) popupIds_.push_back(id);
}

std::vector<std::string> CrmManager::PopupIds() {
  std::lock_guard<std::recursive_mutex> lock(campaignLock_);
  return popupIds_;
}

bool CrmManager::IsPriorityGroupTaken(const std::string& group) {
  std::lock_guard<std::mutex> lock(priorityGroupsLock_);
  return std::find(takenPriorityGroups_.begin(), takenPriorityGroups_.end(), group) != takenPriorityGroups_.end();
}

void CrmManager::TakePriorityGroup(const std::string& group) {
  std::lock_guard<std::mutex> lock(priorityGroupsLock_);
  takenPriorityGroups_.push_back(group);
}

std::int32_t CrmManager::Trigger(const std::string& pointcut, bool& fired, bool online, const Json::Value& arguments,
                                 std::int64_t gameTime) {
  online_.store(online);
  Json::Value record(Json::objectValue);
  record["1.Function Name"] = "Trigger - CrmManager";
  record["2.location"] = pointcut;
  record["3.data"] = arguments;
  WriteCrmLog(record);
  if (!g_initialised.load()) return CrmResult::kNotInitialised;

  std::unique_lock<std::recursive_mutex> lock(campaignLock_, std::try_to_lock);
  if (!lock.owns_lock()) return CrmResult::kBusy;
  const auto seconds = static_cast<std::uint32_t>(gameTime);
  for (const std::shared_ptr<CrmCampaign>& campaign : campaigns_)
    if (campaign->Trigger(pointcut, arguments, seconds) == 0) fired = true;
  std::lock_guard<std::mutex> groups(priorityGroupsLock_);
  takenPriorityGroups_.clear();
  return 0;
}

void CrmManager::Update() {
  std::vector<CrmAction> actions;
  {
    std::lock_guard<std::recursive_mutex> lock(campaignLock_);
    for (const std::shared_ptr<CrmCampaign>& campaign : campaigns_) {
      if (!g_initialised.load()) break;
      campaign->TakePendingAction(actions);
    }
  }
  for (const CrmAction& action : actions) Dispatch(action);
}

void CrmManager::Dispatch(const CrmAction& action) {
  const std::int32_t type = action.actionType;
  if (type == kCrmActionSecuredGift || type == kCrmActionSecuredBundle) {
    const bool gift = type == kCrmActionSecuredGift;
    Json::Value log(Json::objectValue);
    log["Function Name"] = gift ? "SecureGiftZinnetRequest" : "SecureBundleZinnetRequest";
    log["action_type"] = type;
    log["data"] = "SECURE GIFT FEATURE IS NOT ENABLE. PLEASE ACTIVATE USE_ZINNET";
    WriteCrmLog(log);
    Json::Value record(Json::objectValue);
    record["type"] = kCrmRefusedRewardEvent;
    Json::Value data = action.arguments;
    data["zinnet_action"] = 221909;
    data["zinnet_error"] = "DEFINE USE_ZINNET NOT ENABLE!";
    if (!gift) {
      data["item"] = "bundle";
      data["quantity"] = 1;
    }
    record["data"] = data;
    SendCrmTrackingEvent(record);
    return;
  }
  const char* function = nullptr;
  switch (type) {
    case kCrmActionPopup:
    case kCrmActionNative:
      function = "DispatchPopup";
      break;
    case kCrmActionGift:
      function = "DispatchGift";
      break;
    case kCrmActionBundle:
      function = "DispatchBundle";
      break;
    case kCrmActionLaunchUrl:
      function = "DispatchLaunchURL";
      break;
    case kCrmActionLaunchStore:
      function = "DispatchLaunchStoreItem";
      break;
    case kCrmActionNotificationIcon:
      function = "DispatchNotificationIcon";
      break;
    default:
      return;
  }
  if (!g_initialised.load()) return;
  Json::Value arguments = action.arguments;
  if (type == kCrmActionNotificationIcon) {
    const Json::Value* campaignId = crm::Member(arguments, "campaign_id");
    if (campaignId != nullptr && campaignId->isString()) arguments["action_id"] = *campaignId;
  }
  Json::Value log(Json::objectValue);
  log["Function Name"] = function;
  log["action_type"] = type;
  log["data"] = arguments;
  WriteCrmLog(log);
  Notify(type, true, arguments);
}

std::int32_t CrmManager::Pause() {
  LogFunction("OnPause");
  return g_initialised.load() ? SerializeActions() : 0;
}

std::int32_t CrmManager::Resume() {
  LogFunction("OnResume");
  if (!g_initialised.load()) return 0;
  DownloadPopupList(PopupIds());
  return DeserializeActions();
}

bool CrmManager::IsEventDisabled(std::int32_t eventId) {
  std::lock_guard<std::mutex> lock(disabledEventsLock_);
  return std::find(disabledEvents_.begin(), disabledEvents_.end(), eventId) != disabledEvents_.end();
}
