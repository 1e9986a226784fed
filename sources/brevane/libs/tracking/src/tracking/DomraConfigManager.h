#pragma once
// vtotv3::DomraConfigManager: the remote tracking configuration. The CRM hands the configuration
// service's JSON text to Apply; the manager parses it, applies its four settings to the event
// store and keeps the text in "Tracking.bin" (one stream record: an event whose string parameter
// "json_config" is the text), from which Load applies it again at every resume.
//
//   "disabled_events"                 array of u32   the types Push refuses (never the SDK's own 0-10)
//   "network_send_interval"           u32 seconds    sendInterval (below 31: 30) and timerPeriod
//   "network_max_events_per_package"  u32            packagesLimit (0 accepted, at most 1000)
//   "max_events_of_one_type"          u32            maxEventsOfOneType (kept when absent)
//
// Every apply starts from the defaults (nothing deactivated, 30 s, 100 events), so a key missing
// from a new text returns its setting to the default; a key of the wrong type is logged and leaves
// that default, and the rest still applies. A text that does not parse as an object changes
// nothing (and is not stored). Applies never overlap: one that starts while another runs is
// dropped with result 4.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "tracking/TrackingJson.h"

namespace vtotv3 {

class EventStore;
class TrackingManagerImpl;

class DomraConfigManager {
 public:
  enum ApplyResult : int { kApplied = 0, kFailed = 1, kUnchanged = 2, kBusy = 4 };

  explicit DomraConfigManager(EventStore& store, TrackingManagerImpl* manager = nullptr);
  DomraConfigManager(const DomraConfigManager&) = delete;
  DomraConfigManager& operator=(const DomraConfigManager&) = delete;

  // Applies the text kept in "Tracking.bin"; a damaged file is removed and reported (131764).
  void Load();
  // kBusy while another apply runs, kUnchanged for the text in force, else Store's result.
  int Apply(const std::string& text);
  // Parses the text in force, applies it and keeps it: kApplied, or kFailed when the text did not
  // parse or a key had the wrong type.
  int Store();

  // Replaces the set (logged with the types in ascending order).
  void SetDeactivatedEvents(const std::set<std::uint32_t>& types);
  bool IsDeactivated(std::uint32_t type) const;
  void SetSendInterval(std::uint32_t seconds);
  void SetPackagesLimit(std::uint32_t count);

  std::string ConfigText() const;

 private:
  // Ends an apply: clears busy and answers the result.
  int Finish(int result);

  EventStore& store_;
  TrackingManagerImpl* manager_;
  mutable std::mutex lock_;
  std::set<std::uint32_t> deactivatedTypes_;  // under lock_
  std::string configText_;                    // changed only while busy
  std::atomic<bool> changed_{false};
  std::atomic<bool> busy_{false};
  JsonDocument configDocument_;
};

}  // namespace vtotv3
