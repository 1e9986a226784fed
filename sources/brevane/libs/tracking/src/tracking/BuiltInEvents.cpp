#include "tracking/BuiltInEvents.h"

#include <atomic>

#include "tracking/Value.h"

namespace vtotv3 {
namespace {

std::atomic<std::uint32_t> sdkRevision{0};

}  // namespace

std::uint32_t SdkRevision() { return sdkRevision.load(std::memory_order_acquire); }

void SetSdkRevision(std::uint32_t revision) { sdkRevision.store(revision, std::memory_order_release); }

ErrorEvent::ErrorEvent(int errorId, const std::string& reason, const std::string& uuid) : Event(false) {
  isInternal = true;
  SetType(static_cast<int>(kErrorsEventType));
  Value id(static_cast<std::uint32_t>(errorId));
  SetParameter(kErrorTrackerIdKey, id.ToJson());
  Value revision(SdkRevision());
  SetParameter(kVtotRevisionKey, revision.ToJson());
  SetStringParameter(kErrorReasonKey, reason);
  SetStringParameter(kEventOrPackageUuidKey, uuid);
}

std::shared_ptr<Event> MakeErrorEvent(int errorId, const std::string& reason, const std::string& uuid) {
  return std::make_shared<ErrorEvent>(errorId, reason, uuid);
}

}  // namespace vtotv3
