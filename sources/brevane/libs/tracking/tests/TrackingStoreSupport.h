#pragma once
// What the event store's tests share: a store on a fresh private data folder with the small
// descriptor of the tests loaded, events made by type and parameters, and the events a queue file
// holds.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TrackingTestSupport.h"
#include "testkit/TempDir.h"
#include "tracking/Descriptor.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/Value.h"

namespace trackingtest {

// A launch type with "prio", a batched type with a batching and an encrypted parameter, a type
// that is both, a plain one, the Errors event, the untyped value 7, and a null entry.
inline constexpr char kDescriptorText[] = R"({"version":3,"events":{
  "51856":{"prio":1,"params":[{"k":"launch_type"}]},
  "51885":{"prio":1,"params":[{"k":"error_tracker_id"},{"k":"error_reason"}]},
  "60010":{"batch_size":5,"params":[{"k":"coins","batching":1},{"k":"email","encrypt":"yes"}]},
  "60020":{"prio":1,"batch_size":2},
  "60030":{"params":[{"k":"screen"}]},
  "7":{"prio":1},
  "700":null}})";

inline constexpr std::uint32_t kPrioType = 51856;
inline constexpr std::uint32_t kBatchedType = 60010;
inline constexpr std::uint32_t kPrioBatchedType = 60020;
inline constexpr std::uint32_t kPlainType = 60030;

inline std::shared_ptr<vtotv3::Event> MakeEvent(std::uint32_t type, const std::vector<std::string>& flags = {}) {
  auto event = std::make_shared<vtotv3::Event>();
  event->SetType(static_cast<int>(type));
  for (const std::string& flag : flags) {
    vtotv3::Value one(std::uint32_t{1});
    event->SetParameter(flag, one.ToJson());
  }
  return event;
}

// The events of a stream file, parsed.
inline std::vector<std::shared_ptr<vtotv3::Event>> EventsIn(const std::string& path) {
  std::vector<std::shared_ptr<vtotv3::Event>> events;
  for (const std::string& payload : ReadStream(path).payloads) {
    auto event = std::make_shared<vtotv3::Event>();
    std::vector<std::uint8_t> bytes = Bytes(payload);
    event->Deserialize(bytes);
    events.push_back(event);
  }
  return events;
}

class StoreTest : public testkit::TempDirTest {
 protected:
  StoreTest() : dataDir_(dir_.Str() + "/gv3/"), auxDir_(dir_.Str() + "/") {}
  vtotv3::EventStore& Store() {
    if (!store_) {
      store_ = std::make_unique<vtotv3::EventStore>(dataDir_, auxDir_);
      EXPECT_TRUE(vtotv3::Descriptor::Load(*store_, kDescriptorText));
    }
    return *store_;
  }
  std::string PathOf(const std::string& name) const { return dataDir_ + name; }

  std::string dataDir_;
  std::string auxDir_;
  std::unique_ptr<vtotv3::EventStore> store_;
};

}  // namespace trackingtest
