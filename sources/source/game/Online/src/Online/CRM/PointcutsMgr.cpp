/*
 * Turns launches, resumes and section entries into named triggers with JSON arguments, and passes
 * action records coming back to listeners or the gift handler. A request that arrives before its
 * managers are ready sets a pending flag or text, which Update replays on a later frame through
 * the same fire method. A request that was refused is not kept for another try. The file-level
 * pointer to the live instance lets the static callback reach it.
 */
#include "Online/CRM/PointcutsMgr.h"

#include <string_view>
#include <string>
#include <utility>

#include "Online/CrmConfigMgr.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "core/Log.h"
#include "vtwebtools/Json.h"

namespace {

PointcutsMgr* g_pointcuts = nullptr;

constexpr const char* kLaunch = "launch";
constexpr const char* kEnterSection = "enter_section";

Json::Value LaunchArguments(bool resumed) {
  Json::Value arguments(Json::objectValue);
  arguments["first_time"] = false;
  arguments["resumed"] = resumed;
  arguments["user_data"] = resumed ? "ResumePointCut" : "FirstTimeLaunchPointCut";
  return arguments;
}

}  // namespace

PointcutsMgr::PointcutsMgr(Environment environment) : environment_(std::move(environment)) { g_pointcuts = this; }

PointcutsMgr::~PointcutsMgr() {
  // A later instance may have taken over the pointer, so only the current holder clears it.
  if (g_pointcuts == this) g_pointcuts = nullptr;
}

PointcutsMgr* PointcutsMgr::Instance() { return g_pointcuts; }

bool PointcutsMgr::ConfigAllowsPointcuts() {
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  return config && !config->IsResetDue();
}

std::int32_t PointcutsMgr::Trigger(const std::string& name, const Json::Value& arguments) {
  const TimerManager* timer = TimerManager::Instance();
  const std::int64_t serverSeconds = timer && timer->IsSynchronised() ? ServerTime::Now() : 0;
  // Without a trigger function the result is -1, which the fire methods report as "fail" because
  // they take only 0 as sent.
  if (!environment_.trigger) return -1;
  return environment_.trigger(name, Ask(environment_.internet), Json::Value(arguments), serverSeconds);
}

kiv::String PointcutsMgr::FireLaunch() {
  if (!Ask(environment_.trackingReady) || !Ask(environment_.crmStarted)) {
    launchPending = true;
    return kiv::String(kPostponed);
  }
  // launchSent is set only after a result of 0, so a failed launch can be fired again, while a
  // call after a successful one answers "fail" without triggering.
  if (ConfigAllowsPointcuts() && !launchSent && Trigger(kLaunch, LaunchArguments(false)) == 0) {
    launchSent = true;
    return kiv::String();
  }
  return kiv::String(kFail);
}

kiv::String PointcutsMgr::FireResume() {
  if (!Ask(environment_.trackingReady)) {
    resumePending = true;
    return kiv::String(kPostponed);
  }
  if (ConfigAllowsPointcuts() && Trigger(kLaunch, LaunchArguments(true)) == 0) return kiv::String();
  return kiv::String(kFail);
}

kiv::String PointcutsMgr::EnterSection(const kiv::String& section) {
  if (Ask(environment_.paused)) return kiv::String(kInterrupted);
  if (!Ask(environment_.crmStarted)) {
    // There is one slot: entering a second section before the CRM has started replaces the first.
    pendingSection = section;
    return kiv::String(kPostponed);
  }
  if (ConfigAllowsPointcuts()) {
    Json::Value arguments(Json::objectValue);
    const std::string name(section.View());
    arguments["section"] = name;
    arguments["user_data"] = "enter_section_" + name;
    if (Trigger(kEnterSection, arguments) == 0) return kiv::String();
  }
  return kiv::String(kFail);
}

void PointcutsMgr::Update() {
  if (!Ask(environment_.crmStarted)) return;
  if (!resumePending && !launchPending && pendingSection.Length() == 0) return;
  if (resumePending && Ask(environment_.trackingReady)) {
    resumePending = false;
    FireResume();
  }
  if (launchPending) {
    // Cleared before the call because FireLaunch sets it again when tracking is not ready;
    // clearing it afterwards would lose the postponed launch.
    launchPending = false;
    FireLaunch();
  }
  if (pendingSection.Length() != 0) {
    const kiv::String section = pendingSection;
    EnterSection(section);
    // The section gets one replay, and the text is cleared whatever EnterSection answered.
    pendingSection = kiv::String();
  }
}

bool PointcutsMgr::CrmCallback(void* user, bool ok, const Json::Value& action) {
  (void)user;
  // The instance is looked up afresh instead of taken from user, so a callback arriving after
  // destruction returns false.
  PointcutsMgr* self = Instance();
  if (!self || !ok) return false;
  KIV_LOG(kiv::kLogInfo72, "[PointcutsMgr] CrmCallback json:\n%s", vtwebtools::JsonWriter::StyledText(action).c_str());
  if (!action.isObject()) return true;
  static constexpr std::string_view kActionType = "crm_action_type";
  const Json::Value* type = action.find(kActionType.data(), kActionType.data() + kActionType.size());
  if (!type) return true;
  std::int32_t kind = 0;
  if (type->isBool()) {
    kind = type->asBool() ? 1 : 0;
  } else if (type->isInt()) {
    kind = type->asInt();
  } else if (type->isDouble() && type->asDouble() > -2147483649.0 && type->asDouble() < 2147483648.0) {
    kind = static_cast<std::int32_t>(type->asDouble());
  } else {
    return true;
  }
  if (kind == kPopUpAction) {
    self->ForEach([&](PointcutListener* listener) { listener->OnPointcutAction(action, std::string()); });
  } else if (kind == kGiftAction) {
    if (self->giftHandler) self->giftHandler(action);
  }
  return true;
}

CrmListenerRegistry::CrmListener PointcutsMgr::CrmListener() {
  CrmListenerRegistry::CrmListener listener;
  listener.callback = [](void* user, bool ok, const Json::Value& action) { CrmCallback(user, ok, action); };
  listener.context = Instance();
  return listener;
}
