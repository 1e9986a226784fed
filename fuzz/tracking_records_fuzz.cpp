// The session, game-time and device records from arbitrary bytes. The first byte picks the record
// (0 "Sessions.bin", 1 "Timer.bin", 2 "Device.bin"), the rest is its file. Whatever it held, the
// operation rewrites a good record: the next session number follows, the game time holds still
// while no session clock runs, and an unchanged device is not sent again.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tracking/EventStore.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking_fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ClearTrackingFuzzFolder();
  const std::string& folder = TrackingFuzzFolder();
  vtotv3::EventStore store(folder, folder);
  vtotv3::TrackingManagerImpl manager(store);
  store.manager = &manager;
  const int which = data[0] % 3;
  const std::string& path = which == 0 ? store.sessionsPath : which == 1 ? store.timerPath : store.devicePath;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fuzz::Check(fd >= 0);
  fuzz::Check(write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1));
  close(fd);

  if (which == 0) {
    const std::uint32_t first = store.NextSessionId();
    fuzz::Check(store.NextSessionId() == first + 1);
    vtotv3::TrackingManagerImpl restarted(store);
    store.manager = &restarted;
    fuzz::Check(store.NextSessionId() == first + 2);
  } else if (which == 1) {
    const double first = store.UpdateGameTime();
    fuzz::Check(store.UpdateGameTime() == first);
  } else {
    // The device is detected at a resume: the manager's gate lets its event through then.
    manager.launched = true;
    manager.sessionNumber = 1;
    manager.resumed = true;
    store.DetectDevice(false);
    const std::size_t queued = store.incomingQueue.size();
    fuzz::Check(queued <= 1);
    store.DetectDevice(false);
    fuzz::Check(store.incomingQueue.size() == queued);
  }
  return 0;
}
