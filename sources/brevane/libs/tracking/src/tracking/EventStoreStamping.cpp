// The event store's store-time parameters: what only the storing side knows of an event (session
// and game time, session number, connectivity, the running number, the game version and the access
// token), each added only when the event lacks it.
//
// The running number lives in "Token.bin", replaced whole on every number (a kill leaves the old
// number or the new one). The first time the file is missing, the number of the SDK's previous
// version is carried over from its markers file: exactly 4 bytes, little-endian.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/PlatformDeviceInfo.h"
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformLayer.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventStore.h"
#include "tracking/FileIO.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace {

constexpr char kMarkersFileName[] = "tracking_markers.dat";
constexpr std::int64_t kMarkersBytes = 4;
constexpr std::int32_t kUnknownConnectivity = 152148;
constexpr char kSesTimeKey[] = "ses_t";
constexpr char kGameTimeKey[] = "gt";
constexpr char kConnectivityKey[] = "connectivity";

void SetNumber(Event& event, const char* name, const Value& value) {
  Value copy(value);
  event.SetParameter(name, copy.ToJson());
}

enum class Markers { kNone, kUnreadable, kRead };

// The previous version's last number, when its markers file holds exactly one.
Markers ReadMarkers(const std::shared_ptr<PlatformLayer>& platform, std::uint32_t& number) {
  if (!platform || !platform->fileSystem) return Markers::kNone;
  PlatformFileSystem& files = *platform->fileSystem;
  std::int64_t size = -1;
  if (files.GetFileSize(kMarkersFileName, size) != 0) return Markers::kNone;
  if (size != kMarkersBytes) return Markers::kUnreadable;
  std::FILE* file = files.Open(kMarkersFileName, "rb");
  if (file == nullptr) return Markers::kUnreadable;
  unsigned char bytes[kMarkersBytes] = {};
  const bool read = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
  files.Close(file);
  if (!read) return Markers::kUnreadable;
  number = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return Markers::kRead;
}

}  // namespace

std::int32_t EventStore::ConnectivityValueId(std::int32_t code) {
  switch (code) {
    case 1:
      return 152141;
    case 2:
      return 152148;
    case 3:
      return 152145;
    case 4:
      return 152146;
    case 5:
      return 152147;
    case 6:
      return 152150;
    case 7:
      return 152143;
    case 8:
      return 160040;
    case 9:
      return 152142;
    case 10:
      return 152144;
    default:
      return kUnknownConnectivity;
  }
}

std::uint32_t EventStore::NextTokenNumber() {
  std::lock_guard<std::mutex> hold(markersLock);
  std::atomic<std::uint32_t> scratchNumber{0};
  std::atomic<std::uint32_t>& tokenNumber = manager != nullptr ? manager->tokenNumber : scratchNumber;
  Event scratch;
  std::vector<std::uint8_t> payload;
  const StreamStatus status = FileIO::ReadStateRecord(tokenPath, payload);
  if (status.code == kReaderNoData) {
    std::uint32_t previous = 0;
    const Markers markers = ReadMarkers(manager != nullptr ? manager->platform.lock() : nullptr, previous);
    if (markers == Markers::kRead) {
      tokenNumber.store(previous);
      VTOTv3::Log(msg::kManagerRecoveredPreviousV2TokenAs + std::to_string(previous), 1);
    } else if (markers == Markers::kNone) {
      VTOTv3::Log(msg::kManagerNoPreviousV2MarkersFound, 0);
    }
  } else {
    if (status.Ok()) scratch.Deserialize(payload);
    if (status.Ok() && scratch.parsedOk) {
      tokenNumber.store(scratch.GetIntParameter(kTokenKey));
    } else {
      if (!status.Ok()) VTOTv3::Log(status.message, 2);
      tokenNumber.store(0);
      Push(MakeErrorEvent(131756, msg::kManagerTokenWasResetDueToBroken, kNotAvailable), true, false, true);
    }
  }
  const std::uint32_t next = tokenNumber.fetch_add(1) + 1;
  SetNumber(scratch, kTokenKey, Value(next));
  std::vector<std::uint8_t> record;
  scratch.Serialize(record);
  const StreamStatus written = FileIO::ReplaceStateRecord(tokenPath, record);
  if (!written.Ok()) {
    VTOTv3::Log(written.message, 2);
    {
      std::lock_guard<std::mutex> files(FileSystemLock());
      if (std::remove(tokenPath.c_str()) != 0 && errno != ENOENT) VTOTv3::Log(msg::kFsFileFailedToRemove, 1);
    }
    Push(MakeErrorEvent(131760, msg::kManagerTokenCannotBeWrittenToFile, kNotAvailable), true, false, true);
  }
  return next;
}

void EventStore::StampStoreParameters(const std::shared_ptr<Event>& event) {
  std::int32_t connectivity = kUnknownConnectivity;
  const std::shared_ptr<PlatformLayer> platform = manager != nullptr ? manager->platform.lock() : nullptr;
  if (platform && platform->deviceInfo) {
    connectivity = ConnectivityValueId(static_cast<std::int32_t>(platform->deviceInfo->GetConnectionType()));
  }
  Event& e = *event;
  if (manager != nullptr) {
    TrackingManagerImpl& m = *manager;
    if (e.addedWhilePaused) {
      if (!e.HasParameter(kSesTimeKey)) SetNumber(e, kSesTimeKey, Value(m.pausedSessionTime.load()));
      if (!e.HasParameter(kGameTimeKey)) SetNumber(e, kGameTimeKey, Value(m.pausedGameTime.load()));
      if (!e.HasParameter(kSesIdKey)) SetNumber(e, kSesIdKey, Value(m.pausedSessionNumber.load()));
    } else {
      if (!e.HasParameter(kSesTimeKey)) SetNumber(e, kSesTimeKey, Value(m.SessionElapsed()));
      if (!e.HasParameter(kGameTimeKey)) SetNumber(e, kGameTimeKey, Value(UpdateGameTime()));
      if (!e.HasParameter(kSesIdKey)) SetNumber(e, kSesIdKey, Value(m.sessionNumber.load()));
    }
  }
  if (!e.HasParameter(kConnectivityKey)) SetNumber(e, kConnectivityKey, Value(connectivity));
  if (!e.HasMember(kTokenKey)) {
    Value number(NextTokenNumber());
    e.SetMember(kTokenKey, number.ToJson());
  }
  if (!e.HasParameter(kVerKey) && manager != nullptr) e.SetStringParameter(kVerKey, manager->gameVersion);
  if (!e.HasParameter(kFatKey)) e.SetStringParameter(kFatKey, GetTokenForEvents());
}

}  // namespace vtotv3
