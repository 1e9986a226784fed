#pragma once
// What the CRM manager tells tracking: its typed events (campaign tags, rewards granted, refused
// secured rewards, the log actions' events) and its log records, JSON objects that describe each
// step of the manager and travel as the library's log events.
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vtotv3 {
class Event;
}

// Event types the manager sends.
inline constexpr std::int32_t kCrmTagsEvent = 51852;
inline constexpr std::int32_t kCrmRewardEvent = 51855;
inline constexpr std::int32_t kCrmRefusedRewardEvent = 221908;
inline constexpr std::int32_t kCrmPointcutLogEvent = 193503;
inline constexpr std::int32_t kCrmPointcutNameEvent = 193595;
inline constexpr std::int32_t kCrmStatsEvent = 193597;

// Where the CRM's events go: the tracking facade, unless a sink is set (a recorder in tests). The
// sink answers as the facade's add call does: 1 accepted, 2 refused.
using CrmEventSink = std::function<int(const std::shared_ptr<vtotv3::Event>&)>;
void SetCrmEventSink(CrmEventSink sink);

// The pointcut ids of the log actions' events, by pointcut name.
const std::map<std::string, std::int32_t>& CrmPointcutIds();

// {"type": event id, "data": {...}} for 51852, 51855 or 221908; true when tracking accepted it.
bool SendCrmTrackingEvent(const Json::Value& record);
// Sends one log record as the library's log event when tracking is there; 0.
std::int32_t WriteCrmLog(const Json::Value& record);
// Adds a built event; 1 accepted, 2 refused, 0 when there is no tracking.
int AddCrmEvent(const std::shared_ptr<vtotv3::Event>& event);
