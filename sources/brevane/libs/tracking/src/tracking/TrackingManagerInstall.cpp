// The manager's install identity: "InstallInfo.bin" (install time and a random id, stamped on every
// package) and the reinstall and identifier checks against the keychain, whose items outlive an
// uninstall.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformLayer.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/Porting.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Uuid.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

constexpr char kInstallInfoName[] = "InstallInfo.bin";
constexpr char kInstallTimestampKey[] = "install_timestamp";
constexpr char kInstallIdKey[] = "install_id";
constexpr int kInstallInfoBroken = 131769;
constexpr int kInstallInfoUnwritable = 131770;
constexpr int kInstallAttempts = 5;
constexpr std::uint32_t kReinstallType = 51933;

// An identifier as the keychain keeps it: "0" for none.
std::string Kept(const std::string& identifier) {
  // Mapping both an empty and an undefined identifier to "0" lets CheckReinstall compare a missing
  // keychain item with a missing identifier and find no change.
  return identifier.empty() || identifier == kUndefined ? std::string("0") : identifier;
}

}  // namespace

// Makes one attempt and returns whether the file was written; the caller does the retrying.
// attemptsLeft only decides whether a failure is reported.
bool TrackingManagerImpl::CreateInstallInfo(int attemptsLeft) {
  const std::string path = store.dataDir + kInstallInfoName;
  // Time and id go into the members before the write, so the run has an identity even if the file
  // cannot be written. A retry draws both afresh and replaces them.
  installTimestamp.store(static_cast<std::uint32_t>(WallClock::Current().NowSeconds()));
  installId.store(Uuid::DrawInstallId());
  Event record;
  Value stamp(installTimestamp.load());
  record.SetParameter(kInstallTimestampKey, stamp.ToJson());
  Value id(installId.load());
  record.SetParameter(kInstallIdKey, id.ToJson());
  std::vector<std::uint8_t> payload;
  record.Serialize(payload);
  const StreamStatus status = FileIO::ReplaceStateRecord(path, payload);
  if (status.Ok()) return true;
  VTOTv3::Log(status.message, 2);
  // Earlier failures are just logged; the error event is kept for the attempt with 0 left.
  if (attemptsLeft == 0) {
    store.Push(MakeErrorEvent(kInstallInfoUnwritable, msg::kManagerInstallInfoCannotBeWrittenTo, kNotAvailable), true,
               true, true);
  }
  return false;
}

void TrackingManagerImpl::LoadInstallInfo() {
  // A first launch does not read the file; if this write fails, control falls through to the loop
  // at the end.
  if (firstLaunch.load() && CreateInstallInfo(kInstallAttempts)) return;
  bool loaded = false;
  if (!firstLaunch.load()) {
    const std::string path = store.dataDir + kInstallInfoName;
    std::vector<std::uint8_t> payload;
    const StreamStatus status = FileIO::ReadStateRecord(path, payload);
    Event record;
    if (status.Ok()) record.Deserialize(payload);
    // Reading and parsing can fail separately, and either failure means the record is replaced.
    if (status.Ok() && record.parsedOk) {
      installTimestamp.store(record.GetIntParameter(kInstallTimestampKey));
      installId.store(record.GetIntParameter(kInstallIdKey));
      loaded = true;
    } else if (status.code != kReaderNoData) {
      if (!status.Ok()) VTOTv3::Log(status.message, 2);
      {
        // Held for the removal alone, so the push below runs without the file lock.
        std::lock_guard<std::mutex> hold(FileSystemLock());
        if (std::remove(path.c_str()) != 0) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
      }
      store.Push(MakeErrorEvent(kInstallInfoBroken, msg::kManagerInstallInfoWasResetDueTo, kNotAvailable), true, true,
                 true);
    }
  }
  if (loaded) return;
  // Runs with 4, 3, 2, 1 and 0 attempts left and stops at the first success.
  for (int attemptsLeft = kInstallAttempts - 1; attemptsLeft >= 0; --attemptsLeft) {
    if (CreateInstallInfo(attemptsLeft)) return;
  }
}

void TrackingManagerImpl::CheckReinstall() {
  // Read before the marker is written below; otherwise a new install would find its own marker and
  // report a reinstall.
  const bool marker = Porting::HasInstallMarker();
  const bool reinstall = firstLaunch.load() && marker;
  if (reinstall) {
    auto event = std::make_shared<Event>(true);
    event->SetType(static_cast<int>(kReinstallType));
    // OnResume calls this before it sets resumed, so the gate sees a pause; type 51933 is on its
    // accepted list and passes without a report.
    AddEvent(event, false);
  }
  // Tried at each resume that finds no marker, so a failed write is made up for later.
  if (!marker && !Porting::SetPersistentValue(Porting::kInstallMarkerKey, Porting::kInstallMarkerValue)) {
    VTOTv3::Log(msg::kManagerFailedToStoreApplicationUninstallPersistent, 0);
  }
  const std::shared_ptr<PlatformLayer> layer = platform.lock();
  const bool adTracking = layer && layer->deviceInfo && DeviceInfo::IsAdvertisingTrackingEnabled();
  const std::string idfv = Kept(Porting::GetIdentifierForVendor());
  const std::string idfvOld = Kept(Porting::GetPersistentValue(kIdfvOldKey));
  const std::string idfaOld = Kept(Porting::GetPersistentValue(kIdfaOldKey));
  // Without ad tracking the advertising identifier is not looked at: no change is reported for it.
  const std::string idfa = adTracking ? Kept(Porting::GetAdvertisingIdentifier()) : idfaOld;
  // On a new install the keychain gives "0" for both, so a vendor identifier "A" is reported as a
  // change from "0" to "A".
  if (idfaOld == idfa && idfvOld == idfv) return;
  AddEvent(std::make_shared<IdentifiersChangedEvent>(idfaOld, idfa, idfvOld, idfv, reinstall ? 1 : 0), false);
  const std::pair<const char*, const std::string*> kept[] = {{kIdfaOldKey, &idfa}, {kIdfvOldKey, &idfv}};
  for (const auto& [key, value] : kept) {
    // Both items are written even if one changed. When a write fails the old value stays, and the
    // next resume reports the change again.
    if (!Porting::SetPersistentValue(key, *value)) {
      VTOTv3::Log(std::string(msg::kManagerFailedToSetIdentifierPersistentAt) + key + " # " + *value, 3);
    }
  }
}

}  // namespace vtotv3
