// Events descriptors from arbitrary text: Load answers whether it indexed an "events" object; its
// index holds only non-null entries, every look-up agrees with it, and the queue an event of a
// listed type gets follows the entry's "prio" and "batch_size".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "tracking/Descriptor.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"

namespace {

vtotv3::EventStore& Store() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/tracking_descriptor_fuzz.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) __builtin_trap();
    static const std::string removed = made;
    std::atexit([] { std::filesystem::remove_all(removed); });
    return std::string(made) + "/";
  }();
  static vtotv3::EventStore store(folder, folder);
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vtotv3::EventStore& store = Store();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool loaded = vtotv3::Descriptor::Load(store, text);
  if (!loaded) fuzz::Check(store.descriptorIndex.empty());
  for (const auto& [key, entry] : store.descriptorIndex) {
    fuzz::Check(entry != nullptr && !entry->IsNull());
    char* end = nullptr;
    const long type = std::strtol(key.c_str(), &end, 10);
    if (key.empty() || *end != '\0' || std::to_string(type) != key || type < 0 || type > 0x7fffffff) continue;
    fuzz::Check(&store.GetDescriptorEntry(static_cast<int>(type)) == entry);
    const bool batched = entry->IsObject() && entry->HasMember("batch_size");
    fuzz::Check(store.HasBatchSize(static_cast<int>(type)) == batched);
    vtotv3::Event event;
    event.SetType(static_cast<int>(type));
    const std::uint32_t kind = store.ChooseQueueKind(event);
    if (batched) {
      fuzz::Check(kind == vtotv3::kQueueBatching);
    } else if (entry->IsObject() && entry->HasMember("prio")) {
      fuzz::Check(kind == vtotv3::kQueuePriority);
    } else {
      fuzz::Check(kind == vtotv3::kQueueNormal);
    }
  }
  return 0;
}
