#pragma once
// The campaigns of the configuration's CRM section and their fatigue groups: how an entry is read
// into a campaign with its action arguments, and how a campaign decides, for one pointcut, whether
// it fires (its pointcut entries and their conditions, its fatigue group, its frequency, its
// impression limits, the offline rule and its priority group) and what it records when it does.
//
// All times are whole seconds since 1970 in 32 bits; differences are taken modulo 2^32.
#include <json/value.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CrmManager;

// At most `max` impressions within any `interval` seconds.
struct CrmLimit {
  std::int32_t max = 0;
  std::int32_t interval = 0;
};

// Impression limits shared by every campaign that names the group.
class CrmFatigueGroup {
 public:
  // {"name": string, "limit": [{"max", "interval"}...] or absent}; 0 or -34.
  std::int32_t Parse(const Json::Value& entry);
  // Forgets, keeping order, the impressions older than the largest interval.
  void Prune(std::uint32_t now);
  // Prunes; true when no limit is reached at `now`.
  bool Check(std::uint32_t now);
  // {"GroupName", "ImpressionArray"} as the action file keeps it.
  Json::Value ToJson() const;
  // Takes the record's impressions (integers only): 0, or -34 when the record names another group.
  std::int32_t FromJson(const Json::Value& record);

  std::uint32_t largestInterval = 0;
  std::string name;
  std::vector<CrmLimit> limits;
  std::deque<std::uint32_t> impressions;
};

// An action a campaign fired, handed to the listeners of its type by the manager's update.
struct CrmAction {
  std::int32_t actionType = 0;
  Json::Value arguments;
};

// Action types: the campaign's "type" text gives its code.
enum CrmActionType : std::int32_t {
  kCrmActionNone = 0,
  kCrmActionPopup = 6,
  kCrmActionGift = 7,
  kCrmActionSecuredGift = 8,
  kCrmActionBundle = 9,
  kCrmActionSecuredBundle = 10,
  kCrmActionLaunchUrl = 11,
  kCrmActionLaunchStore = 12,
  kCrmActionLog = 13,
  kCrmActionLogName = 14,
  kCrmActionLogStats = 15,
  kCrmActionNotificationIcon = 16,
  kCrmActionNative = 17,
};

class CrmCampaign {
 public:
  // `owner` gives the clock, the frequency draws, the online flag and the taken priority groups.
  CrmCampaign(CrmManager* owner, bool offline);

  // ParseCommon, then ParseAction; -34 when either fails (the fields read so far stay), else 0.
  std::int32_t Parse(const Json::Value& entry);
  std::int32_t ParseCommon(const Json::Value& entry);
  std::int32_t ParseAction(const Json::Value& entry);

  // 0 fired, -35 not fired, -39 not available offline, -44 fired with the manager gone.
  std::int32_t Trigger(const std::string& name, const Json::Value& arguments, std::uint32_t gameTime);
  // 0 when a pointcut entry of the name matches the arguments (its conditions become the matched
  // conditions text), else -35.
  std::int32_t MatchPointcut(const std::string& name, const Json::Value& arguments);
  // Drops the impressions every limit has forgotten, draws the frequency and checks the limits.
  std::int32_t CheckFrequencyAndLimits(std::uint32_t now);
  bool IsAvailable();
  bool IsPriorityGroupFree();
  // Counts one impression in the campaign (when it has limits) and its fatigue group: 0, -51 when
  // no local trigger time was recorded, -44 when the manager is gone.
  std::int32_t AddImpressionsAndFatigueGroups();
  // Moves the pending action, if any, to the list (reward events go out for gifts and bundles).
  void TakePendingAction(std::vector<CrmAction>& dispatch);
  // The log action's event for the pointcut the campaign fired on.
  void SendLogEvent(const Json::Value& arguments);
  // The state record the action file keeps ({"id", "expiry", "impressions", "gameTriggerTimestamp",
  // "localTriggerTimestamp", "toBeSerialize"}); null without impressions and without a pending
  // impression. A campaign not restored from the file gets a fresh expiry first.
  Json::Value ToStateJson();
  // Takes a state record of this campaign: 0; -33 when it is not an object, names another campaign
  // or holds an impression that is not a number (the impressions before it stay).
  std::int32_t ApplyStateJson(const Json::Value& record);
  // The pointcut entries ({"name", "conditions"} each); anything but an array leaves none.
  void SetPointcuts(const Json::Value& entries);
  const Json::Value& Pointcuts() const { return pointcuts_; }

  std::int32_t actionType = kCrmActionNone;
  std::string typeText;
  std::string id;
  std::string matchedConditions;
  double frequency = 0.0;
  Json::Value actionArguments{Json::objectValue};
  CrmManager* owner = nullptr;
  std::vector<CrmLimit> limits;
  std::deque<std::uint32_t> impressions;
  std::uint32_t expiry = 0;
  bool pending = false;
  bool impressionPending = false;
  std::uint32_t gameTriggerTime = 0;
  std::uint32_t localTriggerTime = 0;
  bool offline = true;
  std::int32_t priority = 0;
  std::string priorityGroup;
  std::string fatigueGroupName;
  std::shared_ptr<CrmFatigueGroup> fatigueGroup;
  bool loadedFromFile = false;

 private:
  // The member's text when it is a scalar (0), else -34.
  static std::int32_t ReadRequiredString(const Json::Value& entry, const char* name, std::string& text);
  // The member's text and true when it is a scalar; false with the text unchanged otherwise.
  static bool ReadOptionalString(const Json::Value& entry, const char* name, std::string& text);
  std::int32_t ReadActionArguments(const Json::Value& entry);
  std::uint32_t Now() const;

  Json::Value pointcuts_{Json::arrayValue};
  // The entries' names, looked at first for every pointcut; empty for an entry without a text name.
  std::vector<std::string> pointcutNames_;
  std::vector<bool> named_;
};
