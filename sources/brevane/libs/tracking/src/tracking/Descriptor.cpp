#include "tracking/Descriptor.h"

#include <string>

#include "tracking/EventStore.h"
#include "tracking/Log.h"

namespace vtotv3 {

bool Descriptor::Load(EventStore& store, std::string_view text) {
  store.descriptorIndex.clear();
  store.descriptorEvents.SetNull();
  store.descriptor.SetNull();
  if (kiv::json::NestsDeeperThan(text, kiv::json::kMaxDepth)) {
    VTOTv3::Log("[Manager]: (!) Events descriptor nests too deep", 2);
    return false;
  }
  store.descriptor.Parse(text.data(), text.size());
  if (store.descriptor.HasParseError() || !store.descriptor.IsObject()) return false;
  JsonValue* found = FindMemberValue(store.descriptor, "events");
  if (found == nullptr) return false;
  // The entries move next to the index, which refers into them for the life of the store.
  store.descriptorEvents = std::move(*found);
  if (!store.descriptorEvents.IsObject()) return false;
  const JsonValue& events = store.descriptorEvents;
  for (JsonValue::ConstMemberIterator member = events.MemberBegin(); member != events.MemberEnd(); ++member) {
    if (member->value.IsNull()) continue;
    store.descriptorIndex[std::string(member->name.GetString(), member->name.GetStringLength())] = &member->value;
  }
  return true;
}

}  // namespace vtotv3
