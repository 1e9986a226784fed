#include "tracking/Batcher.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "sdkutils/Sha1.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr char kParamsKey[] = "params";
constexpr char kBatchSizeKey[] = "batch_size";
constexpr char kPointcutBatchSizeKey[] = "pointcut_batch_size";
constexpr char kPromotedBatchKey[] = "promoted_batch";
constexpr char kPointcutPromotedBatchKey[] = "pointcut_promoted_batch";
constexpr char kFlagOn[] = "yes";
constexpr int kSendTriggerType = 0;

std::uint32_t SaturatingSum(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t sum = std::uint64_t{a} + b;
  return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(sum);
}

void SetCounter(Event& event, const std::string& name, std::uint32_t value) {
  Value counter(value);
  event.SetParameter(name, counter.ToJson());
}

// What a merged event brings: its stored counter, 1 when it has none.
std::uint32_t OwnCount(const Event& event, const char* name) {
  return event.HasParameter(name) ? event.GetIntParameter(name) : 1;
}

// A parameter's value in a group key: its text when that is not empty, else its integer value.
std::string KeyValue(const Event& event, const std::string& name) {
  const std::string text = event.GetStringParameter(name);
  return !text.empty() ? text : std::to_string(event.GetIntParameter(name));
}

bool FlagIsOn(const JsonValue& param, const char* flag) {
  const JsonValue* value = FindMemberValue(param, flag);
  return value != nullptr && value->IsString() &&
         std::string_view(value->GetString(), value->GetStringLength()) == kFlagOn;
}

}  // namespace

std::deque<std::string> Batcher::GetEventSettings(const EventStore& store, int type, int mode) {
  std::deque<std::string> names;
  const JsonValue& entry = store.GetDescriptorEntry(type);
  const JsonValue* params = entry.IsObject() ? FindMemberValue(entry, kParamsKey) : nullptr;
  if (params == nullptr || !params->IsArray()) return names;
  for (const JsonValue& param : params->GetArray()) {
    const JsonValue* key = FindMemberValue(param, "k");
    if (key == nullptr || !key->IsString()) continue;
    if (mode == 1 && !FlagIsOn(param, "batching")) continue;
    if (mode == 2 && !FlagIsOn(param, "encrypt")) continue;
    names.emplace_back(key->GetString(), key->GetStringLength());
  }
  return names;
}

std::uint32_t Batcher::BatchSize(const EventStore& store, int type) {
  const JsonValue& entry = store.GetDescriptorEntry(type);
  const JsonValue* size = entry.IsObject() ? FindMemberValue(entry, kBatchSizeKey) : nullptr;
  if (size == nullptr || !size->IsUint() || size->GetUint() < 2) return 1;
  return size->GetUint();
}

std::string Batcher::GroupKey(const Event& event, bool pointcut) {
  std::string key = std::to_string(event.GetType()) + " # ";
  if (pointcut) {
    const JsonValue* data = FindMemberValue(event.GetRoot(), kDataKey);
    if (data != nullptr && data->IsObject()) {
      for (auto m = data->MemberBegin(); m != data->MemberEnd(); ++m) {
        const std::string name(m->name.GetString(), m->name.GetStringLength());
        if (name == kPointcutBatchSizeKey || name == kCountKey) continue;
        key += name + " # " + KeyValue(event, name) + " # ";
      }
    }
  } else {
    for (const std::string& name : event.paramKeys) {
      if (std::find(event.batchingParamKeys.begin(), event.batchingParamKeys.end(), name) !=
          event.batchingParamKeys.end()) {
        continue;
      }
      key += name + " # " + KeyValue(event, name) + " # ";
    }
  }
  key += event.GetVersion() + " # ver # ";
  key += std::to_string(event.GetSessionId()) + " # ses_id # ";
  key += event.GetTokenParameter() + " # fat # ";
  return key;
}

void Batcher::Merge(Event& representative, const Event& event, bool pointcut) {
  if (!pointcut && !event.batchingParamKeys.empty()) {
    SetCounter(representative, kCountSbKey,
               SaturatingSum(OwnCount(representative, kCountSbKey), OwnCount(event, kCountSbKey)));
    for (const std::string& name : event.batchingParamKeys) {
      SetCounter(representative, name,
                 SaturatingSum(representative.GetIntParameter(name), event.GetIntParameter(name)));
    }
    return;
  }
  SetCounter(representative, kCountKey, SaturatingSum(OwnCount(representative, kCountKey), OwnCount(event, kCountKey)));
}

void Batcher::BatchingPass(EventStore& store, const LinkedTokenMap& links, const std::string& currentTemporaryToken) {
  Pass(store, false, links, currentTemporaryToken);
}

void Batcher::PointcutBatchingPass(EventStore& store, const LinkedTokenMap& links,
                                   const std::string& currentTemporaryToken) {
  Pass(store, true, links, currentTemporaryToken);
}

void Batcher::Pass(EventStore& store, bool pointcut, const LinkedTokenMap& links,
                   const std::string& currentTemporaryToken) {
  const std::string& path = pointcut ? store.pointcutBatchedAsyncPath : store.batchedAsyncPath;
  StreamReader reader(path);
  reader.Open();
  std::map<std::string, std::shared_ptr<Event>> groups;
  bool promoted = false;
  StreamStatus status;
  std::vector<std::uint8_t> bytes;
  for (;;) {
    status = reader.ReadNextWhole(bytes);
    if (!status.Ok()) break;
    auto event = std::make_shared<Event>();
    event->Deserialize(bytes);
    // A record that is not an event would group as an empty event of type 0: skipped.
    if (!event->parsedOk) continue;
    if (store.HoldBackOrResolve(event, currentTemporaryToken, links)) continue;
    const int type = static_cast<int>(event->GetType());
    if (!pointcut && !event->kindFixed) {
      event->paramKeys = GetEventSettings(store, type, 0);
      event->batchingParamKeys = GetEventSettings(store, type, 1);
    }
    const std::string id = sdkutils::Sha1Hex(GroupKey(*event, pointcut));
    auto found = groups.find(id);
    std::shared_ptr<Event> representative = event;
    if (found == groups.end()) {
      found = groups.emplace(id, event).first;
    } else {
      representative = found->second;
      Merge(*representative, *event, pointcut);
    }
    bool complete;
    if (pointcut) {
      complete = representative->GetCount() >= representative->GetIntParameter(kPointcutBatchSizeKey);
    } else {
      const std::uint32_t size = BatchSize(store, type);
      complete = representative->GetCount() >= size || representative->GetBatchMarker() >= size;
    }
    if (VTOTv3::IsNowSwitchOn() || complete) {
      store.PromoteBatch(representative);
      groups.erase(found);
      promoted = true;
    }
  }
  if (status.code != kReaderNoData) VTOTv3::Log(status.message + " " + path, 2);
  TrackingManagerImpl* manager = store.manager;
  for (auto& group : groups) {
    const std::shared_ptr<Event>& representative = group.second;
    const bool currentSession = manager != nullptr && representative->GetSessionId() == manager->sessionNumber.load();
    const bool active = manager != nullptr && manager->active.load();
    if (store.keepBatchesBack.load() || currentSession || !active) {
      store.Push(representative, true, false, true);
    } else {
      store.PromoteBatch(representative);
      promoted = true;
    }
  }
  groups.clear();
  if (promoted) {
    VTOTv3::Log(msg::kNetworkTimerHasFiredForCompaction, pointcut ? 1 : 0);
    auto trigger = std::make_shared<Event>(true);
    trigger->SetType(kSendTriggerType);
    store.Push(trigger, true, true, false);
  }
  reader.Close();
  // Records a stopped reading left unread stay on disk for the recovery to salvage.
  if (reader.Exhausted()) {
    FileIO::Remove(path);
  } else {
    FileIO::KeepAside(path);
  }
  if (pointcut) store.keepBatchesBack.store(true);
}

void EventStore::PromoteBatch(const std::shared_ptr<Event>& event) {
  const std::string uuid = event->GetUUID();
  event->SetTimestamps();
  Value kept = Value::FromString(uuid);
  event->SetMember(kUuidKey, kept.ToJson());
  Value on(true);
  if (event->HasParameter(kPointcutBatchSizeKey)) {
    VTOTv3::Log(std::string(msg::kNetworkPointcutBatchingUUID) + event->GetUUID() + " based on UUID: " + uuid, 1);
    event->RemoveParameter(kPointcutBatchSizeKey);
    event->RemoveParameter(kSesIdKey);
    event->SetParameter(kPointcutPromotedBatchKey, on.ToJson());
  } else {
    VTOTv3::Log(std::string(msg::kNetworkBatchingUUID) + event->GetUUID() + " based on UUID: " + uuid, 1);
    event->SetParameter(kPromotedBatchKey, on.ToJson());
  }
  if (manager != nullptr && manager->active.load()) {
    manager->AddEvent(event, false);
  } else {
    Push(event, true, true, false);
  }
}

}  // namespace vtotv3
