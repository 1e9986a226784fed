// The QA switch file and the install record from arbitrary bytes. The first byte picks: 0 the
// switch file (a switch turns on only where the text holds a 1), 1 the install record (whatever it
// held, the load leaves a good record: a second launch reads the same install id back, in range).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tracking/EventStore.h"
#include "tracking/QaSwitches.h"
#include "tracking/Log.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking_fuzz_folder.h"

namespace {

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  fuzz::Check(fd >= 0);
  fuzz::Check(write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ClearTrackingFuzzFolder();
  const std::string& folder = TrackingFuzzFolder();
  if (data[0] % 2 == 0) {
    const std::string path = folder + "QADEBUG.txt";
    WriteFile(path, data + 1, size - 1);
    VTOTv3::SetNowSwitch(false);
    VTOTv3::SetTcpSwitch(false);
    vtotv3::TrackingManagerImpl::ReadQaSwitches(path);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (VTOTv3::IsNowSwitchOn() || VTOTv3::IsTcpSwitchOn()) fuzz::Check(text.find('1') != std::string::npos);
    VTOTv3::SetNowSwitch(false);
    VTOTv3::SetTcpSwitch(false);
    VTOTv3::SetLogSwitch(false);
    return 0;
  }
  vtotv3::EventStore store(folder, folder);
  WriteFile(folder + "InstallInfo.bin", data + 1, size - 1);
  std::uint32_t first = 0;
  {
    vtotv3::TrackingManagerImpl manager(store);
    store.manager = &manager;
    manager.firstLaunch = false;
    manager.LoadInstallInfo();
    first = manager.installId;
  }
  vtotv3::TrackingManagerImpl again(store);
  store.manager = &again;
  again.firstLaunch = false;
  again.LoadInstallInfo();
  fuzz::Check(again.installId.load() == first);
  store.manager = nullptr;
  return 0;
}
