// The linked-token file from arbitrary bytes, as the sending side reads it: every link kept is a
// string pair, a second read gives the same links, and the file is left where it was.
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
  ClearTrackingFuzzFolder();
  const std::string& folder = TrackingFuzzFolder();
  vtotv3::EventStore store(folder, folder);
  vtotv3::TrackingManagerImpl manager(store);
  store.manager = &manager;
  const int fd = open(store.linkedAsyncPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fuzz::Check(fd >= 0);
  fuzz::Check(write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);

  const vtotv3::LinkedTokenMap links = store.ReadLinkedTokens(store.linkedAsyncPath);
  fuzz::Check(store.ReadLinkedTokens(store.linkedAsyncPath) == links);
  fuzz::Check(access(store.linkedAsyncPath.c_str(), F_OK) == 0);
  for (const auto& [temporary, token] : links) {
    const std::string resolved = vtotv3::EventStore::ResolveTemporaryToken(temporary, links, "fuzz");
    fuzz::Check(resolved == token);
  }
  return 0;
}
