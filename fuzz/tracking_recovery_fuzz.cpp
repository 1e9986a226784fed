// Crash backups and hand-over files from arbitrary bytes, through the recovery of unsent events
// and package building. The first byte picks the file: even, a crash backup for the recovery; odd,
// the Stream hand-over file, read by the recovery or, for a multiple of 3, by package building
// (whose packages, with no upload client, go back to the queue files). Whatever the bytes, the file
// is gone afterwards (or, for the recovery, kept aside whole), and every event written back to a
// queue file reads back as an event.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "tracking/EventStore.h"
#include "tracking/Stream.h"
#include "tracking_fuzz_folder.h"

namespace {

void CheckQueueReadsBack(const std::string& path) {
  // A queue file nothing was written to is empty: its header comes with its first record.
  if (std::filesystem::file_size(path) == 0) return;
  vtotv3::StreamReader reader(path);
  reader.Open();
  for (;;) {
    std::vector<std::uint8_t> bytes;
    const vtotv3::StreamStatus status = reader.Read(bytes);
    if (!status.Ok()) {
      fuzz::Check(status.code == vtotv3::kReaderNoData);
      return;
    }
    vtotv3::Event event;
    event.Deserialize(bytes);
    fuzz::Check(event.parsedOk);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ClearTrackingFuzzFolder();
  const std::string& folder = TrackingFuzzFolder();
  vtotv3::EventStore store(folder, folder);
  const bool backup = data[0] % 2 == 0;
  const bool build = !backup && data[0] % 3 == 0;
  const std::string path = backup ? folder + std::string(40, 'e') + ".sha1" : store.streamAsyncPath;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fuzz::Check(fd >= 0);
  fuzz::Check(write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1));
  close(fd);

  if (build) {
    vtotv3::PackageMap packages;
    store.BuildPackage(vtotv3::kQueueNormal, std::make_shared<vtotv3::Event>(), {}, "", packages);
    fuzz::Check(!std::filesystem::exists(path));
  } else {
    store.RecoverUnsent();
    fuzz::Check(!std::filesystem::exists(path));
    store.RecoverUnsent();
    fuzz::Check(store.recoveryStarted && !store.recoveryRunning);
  }
  for (const std::string* queue :
       {&store.priorityPath, &store.streamPath, &store.batchedPath, &store.pointcutPriorityPath,
        &store.pointcutBatchedPath, &store.pointcutStreamPath}) {
    CheckQueueReadsBack(*queue);
  }
  return 0;
}
