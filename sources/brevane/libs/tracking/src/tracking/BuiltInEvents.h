#pragma once
// The SDK's own events. For now the Errors event (type 51885), through which the storage reports
// its failures: an error id, a fixed reason text and the UUID of the event or package concerned
// ("N/A" when none), with the SDK revision. Like every built-in event it is internal, so the store
// files it in the Priority queue whatever the descriptor says.
#include <cstdint>
#include <memory>
#include <string>

#include "tracking/Event.h"

namespace vtotv3 {

inline constexpr std::uint32_t kErrorsEventType = 51885;

inline constexpr char kErrorTrackerIdKey[] = "error_tracker_id";
inline constexpr char kVtotRevisionKey[] = "vtot_revision";
inline constexpr char kErrorReasonKey[] = "error_reason";
inline constexpr char kEventOrPackageUuidKey[] = "event_or_package_uuid";

// The SDK revision the events and packages carry: 0 until the manager starts its workers.
std::uint32_t SdkRevision();
void SetSdkRevision(std::uint32_t revision);

class ErrorEvent : public Event {
 public:
  ErrorEvent(int errorId, const std::string& reason, const std::string& uuid);
};

std::shared_ptr<Event> MakeErrorEvent(int errorId, const std::string& reason, const std::string& uuid);

}  // namespace vtotv3
