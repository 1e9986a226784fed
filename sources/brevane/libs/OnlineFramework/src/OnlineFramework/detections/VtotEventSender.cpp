/*
 * Turns JSON texts into tracking events and queues them with the tracking manager. Texts from the
 * game options and from the search-ads attribution both pass through AddTrackingEventJson, which
 * parses the text, takes the current manager from a shared weak reference and hands both to
 * AddTrackingEvent. Constructing a VtotEventSender sets that reference, so events offered earlier
 * find no manager and are refused. The attribution path also writes a flag file once its event is
 * queued, which stops later checks from asking again.
 */
#include "OnlineFramework/detections/VtotEventSender.h"

#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <utility>

#include "GO/GameOptions/GameOptions.h"
#include "OnlineFramework/OnlineFramework.h"
#include "attribution/SearchAdsAttribution.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "tracking/Event.h"
#include "tracking/Log.h"
#include "tracking/TrackingManager.h"
#include "vtwebtools/Format.h"

namespace {

// The mutex guards the weak pointer itself, which one thread may replace while another copies it.
// Being weak, it does not keep the tracking manager alive.
struct TrackingReference {
  std::mutex mutex;
  std::weak_ptr<vtotv3::TrackingManager> tracking;
};

TrackingReference& FrameworkTracking() {
  static TrackingReference reference;
  return reference;
}

std::weak_ptr<vtotv3::TrackingManager> CurrentTracking() {
  TrackingReference& reference = FrameworkTracking();
  std::lock_guard<std::mutex> lock(reference.mutex);
  // Returns a copy, so the lock is released before the event is built and added.
  return reference.tracking;
}

void AttributionLog(const char* text) { KIV_LOG(kiv::kLogInfo, "%s %s", "[InstalledFromAdDetection]", text); }

}  // namespace

void OnlineFramework::SetTrackingReference(std::weak_ptr<vtotv3::TrackingManager> tracking) {
  TrackingReference& reference = FrameworkTracking();
  std::lock_guard<std::mutex> lock(reference.mutex);
  reference.tracking = std::move(tracking);
}

// Converts one JSON member to a typed value; null, arrays and nested objects give none.
std::optional<vtotv3::Value> OnlineFramework::TrackingParameter(const vtotv3::JsonValue& member) {
  // In the order of the conversion table: a whole number up to 2^63 - 1 that does not fit int32
  // becomes int64, never uint32.
  if (member.IsString()) return vtotv3::Value::FromString(std::string(member.GetString(), member.GetStringLength()));
  if (member.IsBool()) return vtotv3::Value(member.GetBool());
  // The narrowest signed type is tried first: 5 becomes int32, 3000000000 fails IsInt and becomes
  // int64, and 2^63 fits only the uint64 branch. IsDouble holds just for numbers parsed as
  // doubles, so whole numbers pass it by.
  if (member.IsInt()) return vtotv3::Value(static_cast<std::int32_t>(member.GetInt()));
  if (member.IsDouble()) return vtotv3::Value(member.GetDouble());
  if (member.IsInt64()) return vtotv3::Value(static_cast<std::int64_t>(member.GetInt64()));
  if (member.IsUint64()) return vtotv3::Value(static_cast<std::uint64_t>(member.GetUint64()));
  return std::nullopt;
}

// Builds an event from a flat JSON object, or answers null for a non-object or an object without
// members. The two cases differ only in log level.
std::shared_ptr<vtotv3::Event> OnlineFramework::MakeTrackingEvent(std::int32_t type, const vtotv3::JsonValue& value) {
  if (!value.IsObject()) {
    // The content is outside text: shown as one log line may show it.
    ONLINE_FRAMEWORK_LOG(kError, "[AddTrackingEvent] Invalid Json received! Json Content: " +
                                     VTOTv3::LoggableText(vtotv3::CompactJson(value)) +
                                     " , for event: " + std::to_string(type));
    return nullptr;
  }
  if (value.ObjectEmpty()) {
    ONLINE_FRAMEWORK_LOG(kVerbose, "[AddTrackingEvent] Empty Json received, for event: " + std::to_string(type));
    return nullptr;
  }
  auto event = std::make_shared<vtotv3::Event>(false);
  event->SetType(type);
  for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
    std::optional<vtotv3::Value> parameter = TrackingParameter(member->value);
    // An unsupported member is dropped alone and the rest still go out: {"a":1,"b":[2]} gives an
    // event with only "a". If no member converts, the event is still returned, without parameters.
    if (!parameter) continue;
    const std::string name(member->name.GetString(), member->name.GetStringLength());
    if (parameter->GetTag() == vtotv3::Value::kText) {
      event->SetStringParameter(name, parameter->GetText());
    } else {
      event->SetParameter(name, parameter->ToJson());
    }
  }
  return event;
}

// Answers 2 when no event could be built or the manager is gone, otherwise the manager's own
// status. The event is built first, so bad content is logged even without a manager.
std::int32_t OnlineFramework::AddTrackingEvent(const std::weak_ptr<vtotv3::TrackingManager>& tracking,
                                               std::int32_t type, const vtotv3::JsonValue& value) {
  const std::shared_ptr<vtotv3::Event> event = MakeTrackingEvent(type, value);
  if (!event) return 2;
  const std::shared_ptr<vtotv3::TrackingManager> manager = tracking.lock();
  if (!manager) {
    ONLINE_FRAMEWORK_LOG(kError, "[AddTrackingEvent] VTOT instance was deleted!");
    return 2;
  }
  const std::int32_t status = manager->AddEvent(event);
  ONLINE_FRAMEWORK_LOG(kVerbose, vtwebtools::FormatArgs_UIntUInt(
                                     "[AddTrackingEvent] Add event of type {0} with status: {1}", type, status));
  return status;
}

// Leaves a null document when the text is too deep or does not parse. MakeTrackingEvent then
// refuses it as a non-object, so failures need no separate result.
void OnlineFramework::ParseTrackingJson(const std::string& text, vtotv3::JsonDocument& document) {
  // The writer and the release of a value recurse once per level: deeper texts are not read.
  if (kiv::json::RefusesNesting(text, "A tracking event's JSON") ||
      document.Parse(text.data(), text.size()).HasParseError()) {
    // Discards whatever a failed parse left in the document.
    document.SetNull();
  }
}

std::int32_t OnlineFramework::AddTrackingEventJson(std::int32_t type, const std::string& text) {
  vtotv3::JsonDocument document;
  ParseTrackingJson(text, document);
  return AddTrackingEvent(CurrentTracking(), type, document);
}

VtotEventSender::VtotEventSender(std::weak_ptr<vtotv3::TrackingManager> tracking, bool enabled) : enabled_(enabled) {
  // Done whether or not the sender is enabled, because the attribution check relies on the same
  // reference.
  OnlineFramework::SetTrackingReference(std::move(tracking));
}

VtotEventSender::~VtotEventSender() {
  if (!enabled_) return;
  // The game options may already be gone at this point, hence the null test.
  if (GameOptions* options = GameOptions::Instance()) options->SetTrackingCallback(nullptr);
}

void VtotEventSender::Start() {
  if (!enabled_) return;
  GameOptions* options = GameOptions::Instance();
  if (!options) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kError,
                         "[VtotEventSender] TrackingEventCallback was not set as notify delegate for Game Options "
                         "because there is no valid instance !");
    return;
  }
  options->SetTrackingCallback(&VtotEventSender::TrackingEventCallback);
  ONLINE_FRAMEWORK_LOG(OnlineFramework::kVerbose,
                       "[VtotEventSender] TrackingEventCallback set as notify delegate for Game Options !");
}

void VtotEventSender::TrackingEventCallback(std::int32_t type, const char* body) {
  // std::string cannot be built from a null pointer, so a null body is replaced first.
  OnlineFramework::AddTrackingEventJson(type, body ? body : "");
}

std::string InstalledFromAdDetection::GetFlagPath() {
  return kiv::PlatformConfig::Instance().documents + "/" + kFlagFileName;
}

void InstalledFromAdDetection::Check() {
  struct stat info {};
  // Only the file's existence counts; its content is not read.
  if (stat(GetFlagPath().c_str(), &info) == 0) {
    AttributionLog("Flag present on system. Event sent in the past");
    return;
  }
  // Set before the request, because Request refuses to go on without a callback.
  SearchAdsAttribution::SetCallback(&InstalledFromAdDetection::OnAttribution);
  SearchAdsAttribution::Request();
}

void InstalledFromAdDetection::OnAttribution(const std::string& attribution, const std::string& error) {
  if (!error.empty()) {
    // The error is an argument and not the format, so percent signs in it are printed as they are.
    KIV_LOG(kiv::kLogInfo, "%s %s", "[InstalledFromAdDetection]", error.c_str());
    return;
  }
  if (attribution.empty()) return;
  // Status 1 alone counts as queued. The flag is written after this test, since writing it earlier
  // would mark a refused event as sent.
  if (OnlineFramework::AddTrackingEventJson(kAttributionEvent, attribution) != 1) {
    AttributionLog("Failed to queue the event");
    return;
  }
  // Opening the stream creates the empty file, which is all Check looks for.
  std::ofstream flag(GetFlagPath(), std::ios::binary | std::ios::trunc);
  if (!flag) AttributionLog("Failed to write sent flag indicator persistently.");
}
