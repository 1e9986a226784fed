#include "crm/CrmCampaign.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "crm/CrmJson.h"
#include "crm/CrmManager.h"
#include "crm/CrmResult.h"
#include "crm/CrmTracking.h"
#include "tracking/Event.h"
#include "tracking/Value.h"

namespace {

// The elements of a "limit" array in order; false at the first one without an integer "max" and
// "interval".
bool ReadLimits(const Json::Value& array, std::vector<CrmLimit>& limits) {
  for (const Json::Value& element : array) {
    const Json::Value* max = crm::Member(element, "max");
    const Json::Value* interval = crm::Member(element, "interval");
    CrmLimit limit;
    if (max == nullptr || interval == nullptr || !crm::ToInt32(*max, limit.max) ||
        !crm::ToInt32(*interval, limit.interval))
      return false;
    limits.push_back(limit);
  }
  return true;
}

// Whether a limit is reached at `now`: `max` impressions or more (a negative max counts as a huge
// number and never limits), the oldest of the last `max` younger than the interval. A max of 0
// allows no impression at all.
// How long ago an impression was at the time now; one stamped later than now (the clock stepped
// back) is as recent as can be, never an age that wraps around to decades.
std::uint32_t AgeOf(std::uint32_t impression, std::uint32_t now) { return now >= impression ? now - impression : 0; }

bool LimitReached(const CrmLimit& limit, const std::deque<std::uint32_t>& impressions, std::uint32_t now) {
  const auto max = static_cast<std::uint32_t>(limit.max);
  if (max == 0) return true;
  const std::size_t count = impressions.size();
  if (count < max) return false;
  const std::uint32_t oldest = impressions[count - max];
  return AgeOf(oldest, now) < static_cast<std::uint32_t>(limit.interval);
}

std::string Join(const std::vector<std::string>& texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : ", ") + texts[i];
  return joined;
}

// The leading decimal digits of a value of at most nine characters; 0 otherwise.
std::int64_t ConditionNumber(const std::string& value) {
  if (value.size() > 9) return 0;
  std::int64_t number = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
  }
  return number;
}

// "argument operator value": the first two words (runs of spaces are one separator), then the
// rest after the one space that ends the operator. A text without a value never holds.
bool ConditionHolds(const std::string& condition, const Json::Value& arguments) {
  std::size_t at = condition.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  std::size_t end = condition.find(' ', at);
  if (end == std::string::npos) return false;
  const std::string name = condition.substr(at, end - at);
  at = condition.find_first_not_of(' ', end);
  if (at == std::string::npos) return false;
  end = condition.find(' ', at);
  if (end == std::string::npos) return false;
  const std::string op = condition.substr(at, end - at);
  const std::string value = condition.substr(end + 1);

  const Json::Value* argument = crm::Member(arguments, name.c_str());
  if (argument == nullptr) return false;
  switch (argument->type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: {
      std::int64_t number = 0;
      if (argument->type() == Json::realValue) {
        const double real = std::trunc(argument->asDouble());
        number = static_cast<std::int64_t>(std::clamp(real, -2147483648.0, 2147483647.0));
      } else {
        std::int32_t wrapped = 0;
        crm::ToInt32(*argument, wrapped);
        number = wrapped;
      }
      const std::int64_t expected = ConditionNumber(value);
      if (op == ">") return number > expected;
      if (op == "<") return number < expected;
      if (op == "==") return number == expected;
      if (op == "!=") return number != expected;
      return false;
    }
    case Json::stringValue:
      if (op == "==") return argument->asString() == value;
      if (op == "!=") return argument->asString() != value;
      return false;
    case Json::booleanValue: {
      const bool expected = value == "true";
      if (op == "==") return argument->asBool() == expected;
      if (op == "!=") return argument->asBool() != expected;
      return false;
    }
    default:
      return false;
  }
}

void Log(const char* function, const char* key, const Json::Value& value) {
  Json::Value record(Json::objectValue);
  record["1.Function Name"] = function;
  record[key] = value;
  WriteCrmLog(record);
}

void SetInt(vtotv3::Event& event, const char* name, std::int32_t number) {
  vtotv3::Value value(number);
  event.SetParameter(name, value.ToJson());
}

}  // namespace

std::int32_t CrmFatigueGroup::Parse(const Json::Value& entry) {
  const Json::Value* nameMember = crm::Member(entry, "name");
  if (nameMember == nullptr || !nameMember->isString()) return CrmResult::kMalformed;
  name = nameMember->asString();
  const Json::Value* limit = crm::Member(entry, "limit");
  if (limit == nullptr || limit->isNull()) return 0;
  if (!limit->isArray()) return CrmResult::kMalformed;
  std::vector<CrmLimit> read;
  const bool whole = ReadLimits(*limit, read);
  for (const CrmLimit& l : read) {
    limits.push_back(l);
    largestInterval = std::max(largestInterval, static_cast<std::uint32_t>(std::max(l.interval, 0)));
  }
  return whole ? 0 : CrmResult::kMalformed;
}

void CrmFatigueGroup::Prune(std::uint32_t now) {
  impressions.erase(std::remove_if(impressions.begin(), impressions.end(),
                                   [&](std::uint32_t impression) { return AgeOf(impression, now) > largestInterval; }),
                    impressions.end());
}

bool CrmFatigueGroup::Check(std::uint32_t now) {
  Prune(now);
  for (const CrmLimit& limit : limits)
    if (LimitReached(limit, impressions, now)) return false;
  return true;
}

CrmCampaign::CrmCampaign(CrmManager* manager, bool offlineAllowed) : owner(manager), offline(offlineAllowed) {}

std::uint32_t CrmCampaign::Now() const { return owner != nullptr && owner->clock ? owner->clock() : 0; }

std::int32_t CrmCampaign::ReadRequiredString(const Json::Value& entry, const char* name, std::string& text) {
  return ReadOptionalString(entry, name, text) ? 0 : CrmResult::kMalformed;
}

bool CrmCampaign::ReadOptionalString(const Json::Value& entry, const char* name, std::string& text) {
  const Json::Value* member = crm::Member(entry, name);
  if (member == nullptr || !crm::IsScalar(*member)) return false;
  text = crm::ScalarText(*member);
  return true;
}

std::int32_t CrmCampaign::Parse(const Json::Value& entry) {
  if (ParseCommon(entry) != 0) return CrmResult::kMalformed;
  return ParseAction(entry) != 0 ? CrmResult::kMalformed : 0;
}

std::int32_t CrmCampaign::ParseCommon(const Json::Value& entry) {
  if (ReadRequiredString(entry, "id", id) != 0) return CrmResult::kMalformed;
  actionArguments["campaign_id"] = id;

  if (const Json::Value* member = crm::Member(entry, "priority"); member && crm::ToInt32(*member, priority))
    actionArguments["priority"] = priority;

  if (const Json::Value* member = crm::Member(entry, "offline"); member && (member->isNumeric() || member->isBool())) {
    offline = member->isBool() ? member->asBool() : member->asDouble() != 0.0;
    actionArguments["offline"] = offline;
  }

  if (ReadOptionalString(entry, "fatigue_group", fatigueGroupName)) actionArguments["fatigue_group"] = fatigueGroupName;

  priorityGroup.clear();
  std::string group;
  if (ReadOptionalString(entry, "priority_group", group)) {
    priorityGroup = group == "no_prio_group" ? std::string() : group;
    actionArguments["priority_group"] = priorityGroup;
  } else if (priority >= 1) {
    priorityGroup = "default_prio_group";
  }

  if (const Json::Value* member = crm::Member(entry, "limit"); member && member->isArray())
    if (!ReadLimits(*member, limits)) return CrmResult::kMalformed;

  const Json::Value* frequencyMember = crm::Member(entry, "frequency");
  if (frequencyMember == nullptr || frequencyMember->isNull()) return CrmResult::kMalformed;
  // Numbers as they are, booleans 0 or 1; a text or a container leaves 0.0.
  if (frequencyMember->isNumeric())
    frequency = frequencyMember->asDouble();
  else if (frequencyMember->isBool())
    frequency = frequencyMember->asBool() ? 1.0 : 0.0;

  if (const Json::Value* member = crm::Member(entry, "pointcuts")) SetPointcuts(*member);
  return 0;
}

std::int32_t CrmCampaign::ParseAction(const Json::Value& entry) {
  if (ReadRequiredString(entry, "type", typeText) != 0) return CrmResult::kMalformed;
  static const std::pair<const char*, CrmActionType> kTypes[] = {
      {"popup", kCrmActionPopup},
      {"give_object", kCrmActionGift},
      {"give_object_secured", kCrmActionSecuredGift},
      {"give_bundle", kCrmActionBundle},
      {"give_bundle_secured", kCrmActionSecuredBundle},
      {"launch_url", kCrmActionLaunchUrl},
      {"launch_store", kCrmActionLaunchStore},
      {"log", kCrmActionLog},
      {"log_name", kCrmActionLogName},
      {"log_stats", kCrmActionLogStats},
      {"show_notification_icon", kCrmActionNotificationIcon},
      {"native", kCrmActionNative},
  };
  for (const auto& [text, type] : kTypes) {
    if (typeText == text) {
      actionType = type;
      break;
    }
  }
  actionArguments["crm_action_type"] = actionType;
  return ReadActionArguments(entry);
}

std::int32_t CrmCampaign::ReadActionArguments(const Json::Value& entry) {
  const auto requiredString = [&](const char* name) {
    const Json::Value* member = crm::Member(entry, name);
    if (member == nullptr || !member->isString()) return false;
    actionArguments[name] = member->asString();
    return true;
  };
  const auto optionalText = [&](const char* name) {
    std::string text;
    ReadOptionalString(entry, name, text);
    actionArguments[name] = text;
  };
  const auto requiredText = [&](const char* name) {
    std::string text;
    if (ReadRequiredString(entry, name, text) != 0) return false;
    actionArguments[name] = text;
    return true;
  };
  switch (actionType) {
    case kCrmActionPopup:
      return requiredString("popup_id") ? 0 : CrmResult::kMalformed;
    case kCrmActionGift:
    case kCrmActionSecuredGift: {
      if (!requiredString("item")) return CrmResult::kMalformed;
      const Json::Value* quantity = crm::Member(entry, "quantity");
      std::int32_t amount = 0;
      if (quantity == nullptr || !crm::ToInt32(*quantity, amount)) return CrmResult::kMalformed;
      actionArguments["quantity"] = Json::UInt(static_cast<std::uint32_t>(amount));
      optionalText("description");
      return 0;
    }
    case kCrmActionBundle:
    case kCrmActionSecuredBundle: {
      const Json::Value* bundle = crm::Member(entry, "bundle");
      if (bundle == nullptr || bundle->isNull()) return CrmResult::kMalformed;
      actionArguments["bundle"] = *bundle;
      optionalText("description");
      actionArguments["bundle_string"] = crm::CompactJson(*bundle) + "\n";
      return 0;
    }
    case kCrmActionLaunchUrl:
      return requiredString("url") ? 0 : CrmResult::kMalformed;
    case kCrmActionLogStats:
      return requiredString("stats_name") ? 0 : CrmResult::kMalformed;
    case kCrmActionNotificationIcon:
      optionalText("notification_end_date");
      optionalText("notification_text");
      return requiredText("icon") && requiredText("redirect_type") && requiredText("redirect_content")
                 ? 0
                 : CrmResult::kMalformed;
    case kCrmActionNative:
      return requiredString("native_popup_id") ? 0 : CrmResult::kMalformed;
    default:
      return 0;
  }
}

void CrmCampaign::SetPointcuts(const Json::Value& entries) {
  pointcuts_ = entries.isArray() ? entries : Json::Value(Json::arrayValue);
  pointcutNames_.clear();
  named_.clear();
  for (const Json::Value& entry : pointcuts_) {
    const Json::Value* entryName = crm::Member(entry, "name");
    const bool named = entryName != nullptr && entryName->isString();
    pointcutNames_.push_back(named ? entryName->asString() : std::string());
    named_.push_back(named);
  }
}

std::int32_t CrmCampaign::MatchPointcut(const std::string& name, const Json::Value& arguments) {
  for (std::size_t i = 0; i < pointcutNames_.size(); ++i) {
    if (!named_[i] || pointcutNames_[i] != name) continue;
    const Json::Value* conditions = crm::Member(pointcuts_[static_cast<Json::ArrayIndex>(i)], "conditions");
    if (conditions == nullptr || !conditions->isArray() || conditions->empty()) {
      matchedConditions.clear();
      return 0;
    }
    std::vector<std::string> texts;
    bool malformed = false;
    bool all = true;
    for (const Json::Value& condition : *conditions) {
      if (!condition.isString()) {
        malformed = true;
        break;
      }
      texts.push_back(condition.asString());
      all = ConditionHolds(texts.back(), arguments) && all;
    }
    if (malformed || !all) continue;
    matchedConditions = Join(texts);
    return 0;
  }
  return CrmResult::kNotFired;
}

std::int32_t CrmCampaign::CheckFrequencyAndLimits(std::uint32_t now) {
  if (!limits.empty()) {
    while (!impressions.empty() && std::all_of(limits.begin(), limits.end(), [&](const CrmLimit& limit) {
      return AgeOf(impressions.front(), now) >= static_cast<std::uint32_t>(limit.interval);
    }))
      impressions.pop_front();
  }
  const double draw = (owner != nullptr ? owner->random.Draw() : 0u) / 100.0;
  if (draw > frequency) return CrmResult::kNotFired;
  for (const CrmLimit& limit : limits)
    if (LimitReached(limit, impressions, now)) return CrmResult::kNotFired;
  return 0;
}

bool CrmCampaign::IsAvailable() {
  Json::Value record(Json::objectValue);
  record["checking_offline_value"] = "true";
  WriteCrmLog(record);
  const bool online = owner == nullptr || owner->IsOnline();
  const bool secured = actionType == kCrmActionSecuredGift || actionType == kCrmActionSecuredBundle;
  return (offline || online) && (!secured || online);
}

bool CrmCampaign::IsPriorityGroupFree() {
  return priorityGroup.empty() || owner == nullptr || !owner->IsPriorityGroupTaken(priorityGroup);
}

std::int32_t CrmCampaign::Trigger(const std::string& name, const Json::Value& arguments, std::uint32_t gameTime) {
  if (MatchPointcut(name, arguments) != 0) return CrmResult::kNotFired;
  // Never earlier than the stored trigger time: a clock or a game time that goes back would
  // otherwise make the limits' history look old and let a campaign fire past its limits.
  std::uint32_t evaluation = gameTime != 0 ? gameTime : Now();
  if (gameTriggerTime > evaluation) {
    evaluation = gameTriggerTime;
  } else {
    gameTriggerTime = evaluation;
  }

  if (fatigueGroup && !fatigueGroup->Check(evaluation)) {
    Log("Trigger Fail", "2.Fatigue limit reach", "true");
    return CrmResult::kNotFired;
  }
  if (CheckFrequencyAndLimits(gameTriggerTime != 0 ? gameTriggerTime : Now()) != 0) {
    Log("Trigger Fail", "2.Impression limit reach", "true");
    return CrmResult::kNotFired;
  }
  if (!IsAvailable()) {
    Log("Trigger Fail", "2.Action not available", "true");
    return CrmResult::kNotAvailable;
  }
  if (!IsPriorityGroupFree()) return CrmResult::kNotFired;
  if (!priorityGroup.empty() && owner != nullptr) owner->TakePriorityGroup(priorityGroup);

  actionArguments["pointcut_id"] = name;
  actionArguments["trigger_data"] = arguments;
  localTriggerTime = Now();

  if (!CrmManager::GetInstance()) return CrmResult::kManagerGone;
  Json::Value record(Json::objectValue);
  record["1.Function Name"] = "Trigger Success";
  record["2.id"] = id;
  record["3.action_type"] = actionType;
  record["4.data"] = arguments;
  WriteCrmLog(record);

  switch (actionType) {
    case kCrmActionPopup:
    case kCrmActionSecuredGift:
    case kCrmActionSecuredBundle:
      // Counted once the pop-up was really shown.
      pending = true;
      impressionPending = true;
      break;
    case kCrmActionLog:
    case kCrmActionLogName:
    case kCrmActionLogStats:
      SendLogEvent(arguments);
      AddImpressionsAndFatigueGroups();
      break;
    default:
      AddImpressionsAndFatigueGroups();
      pending = true;
      break;
  }
  return 0;
}

std::int32_t CrmCampaign::AddImpressionsAndFatigueGroups() {
  const std::uint32_t now = Now();
  const std::uint32_t elapsed = AgeOf(localTriggerTime, now);
  std::int32_t result = 0;
  std::uint32_t impression = gameTriggerTime;
  if (localTriggerTime != 0)
    impression = (gameTriggerTime != 0 ? gameTriggerTime : now) + elapsed;
  else
    result = CrmResult::kNoTriggerTime;
  if (!limits.empty()) impressions.push_back(impression);
  if (fatigueGroup) fatigueGroup->impressions.push_back(impression);

  Json::Value record(Json::objectValue);
  record["1.Function Name"] = "AddImpressionsAndFatigueGroups-Actions";
  record["2.currentTimestamp"] = Json::UInt(impression);
  record["3.elapsedUnixTimeSinceTrigger"] = Json::UInt(elapsed);
  record["4.triggerUnixTimestamp"] = Json::UInt(localTriggerTime);
  record["5.id"] = id;
  WriteCrmLog(record);

  const std::shared_ptr<CrmManager> manager = CrmManager::GetInstance();
  if (!manager) return CrmResult::kManagerGone;
  localTriggerTime = 0;
  impressionPending = false;
  manager->SerializeActions();
  return result;
}

void CrmCampaign::TakePendingAction(std::vector<CrmAction>& dispatch) {
  if (!pending) return;
  pending = false;
  actionArguments["pointcut_arguments"] = matchedConditions;
  dispatch.push_back(CrmAction{actionType, actionArguments});

  if (actionType == kCrmActionGift || actionType == kCrmActionBundle) {
    const bool gift = actionType == kCrmActionGift;
    Json::Value data(Json::objectValue);
    for (const char* name : {"pointcut_id", "campaign_id", "pointcut_arguments", "description"})
      if (const Json::Value* member = crm::Member(actionArguments, name)) data[name] = *member;
    if (gift) {
      if (const Json::Value* item = crm::Member(actionArguments, "item")) data["reward_name"] = *item;
      if (const Json::Value* quantity = crm::Member(actionArguments, "quantity")) data["reward_amount"] = *quantity;
    } else {
      data["reward_name"] = "bundle";
      data["reward_amount"] = 1;
      if (const Json::Value* content = crm::Member(actionArguments, "bundle_string")) data["bundle_string"] = *content;
    }
    Json::Value record(Json::objectValue);
    record["type"] = kCrmRewardEvent;
    record["data"] = data;
    SendCrmTrackingEvent(record);
  }
  matchedConditions.clear();
  actionArguments["pointcut_id"] = "";
}

void CrmCampaign::SendLogEvent(const Json::Value& arguments) {
  const Json::Value* pointcut = crm::Member(actionArguments, "pointcut_id");
  const std::string name = pointcut != nullptr ? crm::ScalarText(*pointcut) : std::string();
  const auto found = CrmPointcutIds().find(name);
  if (name.empty() || found == CrmPointcutIds().end()) return;
  auto event = std::make_shared<vtotv3::Event>(false);
  switch (actionType) {
    case kCrmActionLogStats: {
      event->SetType(kCrmStatsEvent);
      SetInt(*event, "pointcut_batch_size", 100);
      const Json::Value* stats = crm::Member(actionArguments, "stats_name");
      event->SetStringParameter("stats_name", stats != nullptr ? crm::ScalarText(*stats) : std::string());
      break;
    }
    case kCrmActionLogName:
      event->SetType(kCrmPointcutNameEvent);
      SetInt(*event, "pointcut_name", found->second);
      event->SetStringParameter("pointcut_prio", "1");
      break;
    case kCrmActionLog:
      event->SetType(kCrmPointcutLogEvent);
      SetInt(*event, "pointcut_name", found->second);
      for (const char* argument : {"section", "first_time", "resumed", "store", "item", "level", "quantity", "mission",
                                   "success", "trophy", "popup_id"}) {
        const Json::Value* member = crm::Member(arguments, argument);
        event->SetStringParameter(argument, member != nullptr ? JsonValueToText(*member) : std::string());
      }
      event->SetStringParameter("pointcut_prio", "1");
      break;
    default:
      return;
  }
  AddCrmEvent(event);
}
