#pragma once
// vtotv3::DomraConfigManager: the remote tracking configuration. For now its least form: the set
// of event types the configuration deactivated, which the store consults for every added event.
// The set exists only once a configuration supplied one; until then nothing is deactivated.
//
// Of the configuration's keys ("disabled_events", "network_send_interval",
// "network_max_events_per_package", "max_events_of_one_type"), "network_max_events_per_package"
// is the one that sets the store's packagesLimit.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

namespace vtotv3 {

class DomraConfigManager {
 public:
  // Replaces the set (logged with the types in ascending order).
  void SetDeactivatedEvents(const std::set<std::uint32_t>& types);
  bool IsDeactivated(std::uint32_t type) const;

 private:
  mutable std::mutex lock_;
  std::optional<std::set<std::uint32_t>> deactivatedTypes_;
};

}  // namespace vtotv3
