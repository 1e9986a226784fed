// The remote tracking configuration from arbitrary bytes. The first byte picks the path: even, the
// rest is a configuration text handed to Apply; odd, the rest is "Tracking.bin" and is loaded. The
// store's settings stay within their rules, an applied text is unchanged the second time, and what
// was kept in "Tracking.bin" loads into a new store with the same settings.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tracking/DomraConfigManager.h"
#include "tracking/EventStore.h"
#include "tracking_fuzz_folder.h"

namespace {

void CheckSettings(const vtotv3::EventStore& store) {
  fuzz::Check(store.sendInterval.load() >= 30);
  fuzz::Check(store.timerPeriod.load() == vtotv3::EventStore::TimerPeriodFor(store.sendInterval.load()));
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ClearTrackingFuzzFolder();
  const std::string& folder = TrackingFuzzFolder();
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  vtotv3::EventStore store(folder, folder);
  vtotv3::DomraConfigManager config(store);
  if ((data[0] & 1) == 0) {
    const int result = config.Apply(rest);
    fuzz::Check(result == 0 || result == 1 || (result == 2 && rest.empty()));
    CheckSettings(store);
    if (config.ConfigText() == rest && !rest.empty()) {
      fuzz::Check(config.Apply(rest) == vtotv3::DomraConfigManager::kUnchanged);
      fuzz::Check(Exists(store.trackingConfigPath));
    }
  } else {
    const int fd = open(store.trackingConfigPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    fuzz::Check(fd >= 0);
    fuzz::Check(write(fd, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size()));
    close(fd);
    config.Load();
    CheckSettings(store);
  }
  // Whatever is kept now loads into a new store with the same settings.
  if (Exists(store.trackingConfigPath)) {
    vtotv3::EventStore again(folder, folder);
    vtotv3::DomraConfigManager reloaded(again);
    reloaded.Load();
    fuzz::Check(Exists(again.trackingConfigPath));
    fuzz::Check(again.sendInterval.load() == store.sendInterval.load());
    fuzz::Check(again.packagesLimit.load() == store.packagesLimit.load());
    fuzz::Check(again.maxEventsOfOneType.load() == store.maxEventsOfOneType.load());
    for (std::uint32_t type : {7u, 51856u, 60001u})
      fuzz::Check(reloaded.IsDeactivated(type) == config.IsDeactivated(type));
  }
  return 0;
}
