#include "tracking/DomraConfigManager.h"

#include <cstdio>
#include <vector>

#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr char kJsonConfigKey[] = "json_config";
constexpr std::uint32_t kDefaultSendInterval = 30;
constexpr std::uint32_t kDefaultPackagesLimit = 100;
// A package the service still takes in one request; a larger limit is brought down to it.
constexpr std::uint32_t kMostPackagesLimit = 1000;
// The SDK's own control types (the send trigger, the erase order, the buffer flush, the access-
// token events ...): the SDK does not work without them, so no configuration switches them off.
constexpr std::uint32_t kLastControlType = 10;

bool IsU32(const JsonValue& value) { return value.IsUint(); }

}  // namespace

DomraConfigManager::DomraConfigManager(EventStore& store, TrackingManagerImpl* manager)
    : store_(store), manager_(manager) {}

void DomraConfigManager::Load() {
  const std::string& path = store_.trackingConfigPath;
  std::vector<std::uint8_t> payload;
  const StreamStatus status = FileIO::ReadStateRecord(path, payload);
  if (status.code == kReaderNoData) return;
  Event record;
  if (status.Ok()) record.Deserialize(payload);
  if (!status.Ok() || !record.parsedOk) {
    {
      std::lock_guard<std::mutex> hold(FileSystemLock());
      if (std::remove(path.c_str()) != 0) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    }
    VTOTv3::Log(status.Ok() ? std::string("[DomraConfigManager]: (!) The stored config is no event") : status.message,
                1);
    store_.Push(MakeErrorEvent(131764, msg::kDomraCannotReadDomraTrackingConfigDocument, kNotAvailable), true, false,
                true);
    return;
  }
  Apply(record.GetStringParameter(kJsonConfigKey));
}

int DomraConfigManager::Apply(const std::string& text) {
  bool idle = false;
  if (!busy_.compare_exchange_strong(idle, true, std::memory_order_acq_rel)) return kBusy;
  if (text == configText_) {
    changed_.store(false);
    return Finish(kUnchanged);
  }
  configText_ = text;
  changed_.store(true);
  VTOTv3::Log(msg::kDomraReceivedUpdatedJsonConfigFromDomra, 1);
  return Store();
}

int DomraConfigManager::Finish(int result) {
  busy_.store(false, std::memory_order_release);
  return result;
}

int DomraConfigManager::Store() {
  configDocument_.SetObject();
  if (kiv::json::NestsDeeperThan(configText_, kiv::json::kMaxDepth) ||
      configDocument_.Parse(configText_.data(), configText_.size()).HasParseError() || !configDocument_.IsObject()) {
    configText_.clear();
    configDocument_.SetObject();
    VTOTv3::Log(msg::kDomraCorruptJsonConfigReceived, 1);
    return Finish(kFailed);
  }
  SetDeactivatedEvents({});
  SetSendInterval(kDefaultSendInterval);
  SetPackagesLimit(kDefaultPackagesLimit);
  bool failed = false;

  if (const JsonValue* list = FindMemberValue(configDocument_, "disabled_events")) {
    bool valid = list->IsArray();
    std::set<std::uint32_t> types;
    if (valid) {
      for (const JsonValue& element : list->GetArray()) {
        if (!IsU32(element)) {
          valid = false;
          break;
        }
        if (element.GetUint() <= kLastControlType) {
          VTOTv3::Log(
              "[DomraConfigManager]: (!) The SDK's own event type stays active: " + std::to_string(element.GetUint()),
              1);
          continue;
        }
        types.insert(element.GetUint());
      }
    }
    if (valid) {
      SetDeactivatedEvents(types);
    } else {
      VTOTv3::Log(msg::kDomraFailedToParseDeactivatedEventsList, 1);
      failed = true;
    }
  }
  if (const JsonValue* interval = FindMemberValue(configDocument_, "network_send_interval")) {
    if (IsU32(*interval)) {
      const std::uint32_t seconds = interval->GetUint() < 31 ? kDefaultSendInterval : interval->GetUint();
      if (seconds != store_.sendInterval.load()) SetSendInterval(seconds);
    } else {
      VTOTv3::Log(msg::kDomraFailedToParseNetworkSendInterval, 1);
      failed = true;
    }
  }
  if (const JsonValue* limit = FindMemberValue(configDocument_, "network_max_events_per_package")) {
    if (IsU32(*limit)) {
      std::uint32_t count = limit->GetUint();
      if (count > kMostPackagesLimit) {
        VTOTv3::Log("[DomraConfigManager]: (!) Package limit " + std::to_string(count) + " brought down to " +
                        std::to_string(kMostPackagesLimit),
                    1);
        count = kMostPackagesLimit;
      }
      if (count != store_.packagesLimit.load()) SetPackagesLimit(count);
    } else {
      VTOTv3::Log(msg::kDomraFailedToParseNetworkPackagesLimit, 1);
      failed = true;
    }
  }
  if (const JsonValue* rate = FindMemberValue(configDocument_, "max_events_of_one_type")) {
    if (IsU32(*rate)) {
      if (rate->GetUint() != store_.maxEventsOfOneType.load()) {
        store_.maxEventsOfOneType.store(rate->GetUint());
        VTOTv3::Log(msg::kDomraValueMaxEventsOfOneType + std::to_string(rate->GetUint()), 1);
      }
    } else {
      VTOTv3::Log(msg::kDomraFailedToParseMaxEventsOf, 1);
      failed = true;
    }
  }

  // Kept whole through a temporary file, so a kill never leaves the configuration half written.
  Event record;
  record.SetStringParameter(kJsonConfigKey, configText_);
  std::vector<std::uint8_t> payload;
  record.Serialize(payload);
  const StreamStatus written = FileIO::ReplaceStateRecord(store_.trackingConfigPath, payload);
  if (!written.Ok()) {
    VTOTv3::Log(written.message, 1);
    auto error = MakeErrorEvent(132784, msg::kDomraCannotWriteDomraTrackingConfigTo, kNotAvailable);
    if (manager_ != nullptr) {
      manager_->AddEvent(error, true);
    } else {
      store_.Push(error, true, false, true);
    }
  }
  return Finish(failed ? kFailed : kApplied);
}

void DomraConfigManager::SetDeactivatedEvents(const std::set<std::uint32_t>& types) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    deactivatedTypes_ = types;
  }
  std::string line = msg::kDomraDeactivatedEventsListUpdatedEventsTypes;
  if (types.empty()) line += "List empty for now !";
  for (const std::uint32_t type : types) line += std::to_string(type) + " ";
  VTOTv3::Log(line, 1);
}

bool DomraConfigManager::IsDeactivated(std::uint32_t type) const {
  std::lock_guard<std::mutex> hold(lock_);
  return deactivatedTypes_.count(type) != 0;
}

void DomraConfigManager::SetSendInterval(std::uint32_t seconds) {
  store_.sendInterval.store(seconds);
  store_.timerPeriod.store(EventStore::TimerPeriodFor(seconds));
  VTOTv3::Log(msg::kDomraValueNetworkSendIntervalUpdatedNew + std::to_string(seconds), 1);
}

void DomraConfigManager::SetPackagesLimit(std::uint32_t count) {
  store_.packagesLimit.store(count);
  VTOTv3::Log(msg::kDomraValueNetworkPackagesLimitUpdatedNew + std::to_string(count), 1);
}

std::string DomraConfigManager::ConfigText() const { return configText_; }

}  // namespace vtotv3
