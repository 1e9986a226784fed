/*
 * Turns the manager's JSON records into tracking events and passes them to one target, chosen anew
 * for each event: the sink if one is set, else the live tracking facade. Typed events are built
 * field by field in SendCrmTrackingEvent and go out through AddCrmEvent, while log records are
 * wrapped whole by WriteCrmLog. The sink is the shared state here and is read and replaced under
 * one lock. With no target, events are dropped quietly.
 */
#include "crm/CrmTracking.h"

#include <mutex>
#include <utility>

#include "crm/CrmJson.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"
#include "tracking/Value.h"

namespace {

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

// The caller must hold SinkLock. As a local static, the sink is built on first use, whatever the
// start-up order of other files.
CrmEventSink& Sink() {
  static CrmEventSink sink;
  return sink;
}

void SetInt(vtotv3::Event& event, const char* name, std::int32_t number) {
  vtotv3::Value value(number);
  event.SetParameter(name, value.ToJson());
}

// A missing member gives an empty text, so the event still carries the parameter.
std::string Text(const Json::Value& data, const char* name) {
  const Json::Value* member = crm::Member(data, name);
  return member != nullptr ? crm::ScalarText(*member) : std::string();
}

std::int32_t Int(const Json::Value& data, const char* name) {
  std::int32_t number = 0;
  if (const Json::Value* member = crm::Member(data, name)) crm::ToInt32(*member, number);
  return number;
}

}  // namespace

// Passing an empty sink brings the tracking facade back.
void SetCrmEventSink(CrmEventSink sink) {
  std::lock_guard<std::mutex> lock(SinkLock());
  Sink() = std::move(sink);
}

namespace {

// The sink when one is set, else the live facade's add call; empty when there is neither.
CrmEventSink Target() {
  {
    // Returns a copy, so the sink runs after the lock is released and may itself call
    // SetCrmEventSink without deadlock.
    std::lock_guard<std::mutex> lock(SinkLock());
    if (Sink()) return Sink();
  }
  std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance();
  if (!tracking) return nullptr;
  // The captured pointer keeps the facade alive until the call is over.
  return [tracking](const std::shared_ptr<vtotv3::Event>& event) { return tracking->AddEvent(event); };
}

}  // namespace

int AddCrmEvent(const std::shared_ptr<vtotv3::Event>& event) {
  const CrmEventSink target = Target();
  return target ? target(event) : 0;
}

const std::map<std::string, std::int32_t>& CrmPointcutIds() {
  static const std::map<std::string, std::int32_t> ids = {
      {"pause", 194333},
      {"enter_section", 194334},
      {"exit_section", 194335},
      {"launch", 194336},
      {"purchase", 194337},
      {"level_up", 194338},
      {"use", 194339},
      {"acquire", 194340},
      {"not_enough_resources", 194341},
      {"resource_empty", 194342},
      {"finish_mission", 194343},
      {"abort_mission", 194344},
      {"start_mission", 194345},
      {"skip_mission", 194346},
      {"unlock_mission", 194347},
      {"unlock_achievement", 194348},
      {"close_popup", 194349},
  };
  return ids;
}

// Returns false without sending when the type is missing, is not a number or is not one of the
// three handled below.
bool SendCrmTrackingEvent(const Json::Value& record) {
  const Json::Value* typeMember = crm::Member(record, "type");
  std::int32_t type = 0;
  if (typeMember == nullptr || !crm::ToInt32(*typeMember, type)) return false;
  const Json::Value* dataMember = crm::Member(record, "data");
  const Json::Value data = dataMember != nullptr ? *dataMember : Json::Value();

  auto event = std::make_shared<vtotv3::Event>(false);
  event->SetType(type);
  switch (type) {
    case kCrmTagsEvent:
      event->SetStringParameter("campaign_list", Text(data, "campaign_list"));
      break;
    case kCrmRewardEvent:
    case kCrmRefusedRewardEvent: {
      const bool refused = type == kCrmRefusedRewardEvent;
      event->SetStringParameter("action_id", Text(data, "campaign_id"));
      event->SetStringParameter("pointcut_arguments", Text(data, "pointcut_arguments"));
      event->SetStringParameter("pointcut_id", Text(data, "pointcut_id"));
      // Granted and refused rewards fill the same event parameters from different members: a
      // refused one reads "quantity" and "item".
      SetInt(*event, "reward_amount", Int(data, refused ? "quantity" : "reward_amount"));
      event->SetStringParameter("reward_name", Text(data, refused ? "item" : "reward_name"));
      event->SetStringParameter("gift_bundle_content", Text(data, "bundle_string"));
      event->SetStringParameter("description_message", Text(data, "description"));
      if (refused) {
        event->SetStringParameter("zinnet_error", Text(data, "zinnet_error"));
        SetInt(*event, "zinnet_action", Int(data, "zinnet_action"));
      }
      break;
    }
    default:
      return false;
  }
  // Both 2 (refused) and 0 (no tracking) come out as false.
  return AddCrmEvent(event) == 1;
}

std::int32_t WriteCrmLog(const Json::Value& record) {
  // The target is checked first, so the record is not turned into text when nobody would receive
  // it.
  if (const CrmEventSink target = Target())
    target(std::make_shared<vtotv3::LibraryControlEvent>("CRM", crm::CompactJson(record) + "\n", 1));
  return 0;
}
