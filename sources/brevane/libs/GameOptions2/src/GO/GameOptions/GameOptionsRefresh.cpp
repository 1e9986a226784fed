// The per-frame refresh of the remote game options: tracking events and the profile file's e-tag
// and download.
#include <json/json.h>

#include <cstdlib>
#include <utility>

#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/services/Nyra_Quen.h"
#include "stream/AtomicFile.h"
#include "vtwebtools/Json.h"

namespace {

enum RefreshState : std::int32_t {
  kWaitForStart = 0,
  kDeviceSpecs = 1,
  kSliders = 2,
  kStartEtag = 3,
  kWaitEtag = 4,
  kCompareEtag = 5,
  kStartDownload = 6,
  kWaitDownload = 7,
  kSave = 8,
  kSteady = 9,
};

// Members of the device-spec event: name, spec key, whether it is an integer.
struct SpecMember {
  const char* name;
  const char* key;
  bool integer;
};
constexpr SpecMember kSpecMembers[] = {
    {"architecture", "ARCHITECTURE", false},
    {"build_device", "BUILD_DEVICE", false},
    {"build_name", "BUILD_PRODUCT", false},
    {"chipset", "CHIPSET", false},
    {"device_id", "DEVICE_ID", false},
    {"gpu", "GPU", false},
    {"graphics_level", "GRAPHICS_FEATURE_LEVEL", false},
    {"height_px", "H", true},
    {"manufacturer", "MANUF", false},
    {"max_cpu_freq", "CPUFMAX", true},
    {"micro_architecture", "MICRO_ARCHITECTURE", false},
    {"model", "MODEL", false},
    {"no_cores", "CORES", true},
    {"other_gpus", "OTHER_GPUS", false},
    {"soc_name", "SOC", false},
    {"total_mem", "MEM_T", true},
    {"total_storage_size", "TOTAL_STORAGE_SIZE", true},
    {"width_px", "W", true},
};

// The completion reaches the options only while they still exist.
void AssetRequestDone(NyraRequest& request) {
  if (GameOptions* options = GameOptions::Instance()) options->OnAssetRequestDone(request);
}

}  // namespace

void GameOptions::SetNyra(const std::weak_ptr<Nyra>& nyra) { nyra_ = nyra; }

void GameOptions::SetTrackingCallback(TrackingCallback callback) {
  Log("[Update] Setting tracking callback");
  trackingCallback_ = callback;
}

void GameOptions::QueueEvent(QueuedEvent event) { pendingEvents_.push_back(std::move(event)); }

std::string GameOptions::DeviceSpecsEventBody() const {
  Json::Value body(Json::objectValue);
  for (const SpecMember& member : kSpecMembers) {
    const SpecValue value = specs_->GetEntry(member.key);
    if (member.integer) {
      body[member.name] = value.integer;
    } else {
      body[member.name] = value.text;
    }
  }
  return vtwebtools::JsonWriter::StyledText(body);
}

std::string GameOptions::SliderEventBody(const std::string& type) const {
  Json::Value body(Json::objectValue);
  body["client_id"] = specs_->GetEntry("CLIENT_ID").text;
  body["config_version"] = configurationVersion_;
  body["device_id"] = specs_->GetEntry("DEVICE_ID").text;
  body["manufacturer"] = specs_->GetEntry("MANUF").text;
  body["model"] = specs_->GetEntry("MODEL").text;
  body["profile_used"] = GetSelectedProfile(type);
  return vtwebtools::JsonWriter::StyledText(body);
}

void GameOptions::Update() {
  switch (refreshState_) {
    case kWaitForStart:
      if (IsInitialized()) refreshState_ = kDeviceSpecs;
      break;
    case kDeviceSpecs:
      if (UserDefaults::GetString(kDynamicSpecsKey).empty()) {
        Log("[Update] Registering Device Specs");
        QueueEvent({kDeviceSpecsEvent, DeviceSpecsEventBody()});
      }
      refreshState_ = kSliders;
      break;
    case kSliders:
      QueueSliderUpdates();
      refreshState_ = kStartEtag;
      break;
    case kStartEtag:
      StartAssetRequest(NyraOpCodes::kGetAssetETag);
      break;
    case kCompareEtag:
      Log("[Update] Checking GameOptions JSON etag version.");
      if (UserDefaults::GetString(kEtagKey) == serverEtag_) {
        Log("[Update] JSON etag up to date.");
        refreshState_ = kSteady;
      } else {
        Log("[Update] JSON etag NOT up to date.");
        refreshState_ = kStartDownload;
      }
      break;
    case kStartDownload:
      StartAssetRequest(NyraOpCodes::kGetAsset);
      break;
    case kSave:
      SaveDownload();
      [[fallthrough]];
    case kSteady:
      DeliverEvent();
      if (FpsTracker* tracker = FpsTracker::Instance()) {
        if (GameOptionsDebug::IsEnabled("enable_debug_performance")) {
          FpsStart(kInternalDebugLabel);
          const auto found = tracker->measurements.find(kInternalDebugLabel);
          if (found != tracker->measurements.end() && found->second->total >= 30000.0) {
            FpsStop(kInternalDebugLabel);
            FpsStart(kInternalDebugLabel);
          }
        }
        FpsTick();
      }
      break;
    default:  // waiting for a completion
      break;
  }
  ReadDebugJsonFromNetwork();
}

void GameOptions::QueueSliderUpdates() {
  const auto slider = [this](const std::string& type) {
    const auto found = sliders_.find(type);
    return found == sliders_.end() ? 0 : found->second;
  };
  std::vector<std::string> changed;
  const std::string stored = UserDefaults::GetString(kSliderUpdatesKey);
  if (stored.empty()) {
    for (const std::string& type : profileTypes_) {
      if (slider(type) != 0) changed.push_back(type);
    }
  } else {
    Log("[Update] Saved slider update %s", stored.c_str());
    // One number per profile type, in their order; a missing number reads as 0.
    const char* at = stored.c_str();
    for (const std::string& type : profileTypes_) {
      char* end = nullptr;
      const long value = std::strtol(at, &end, 10);
      const bool read = end != at;
      if (read) at = end;
      if ((read ? value : 0) != slider(type)) changed.push_back(type);
    }
  }
  if (changed.empty()) return;
  for (const std::string& type : changed) {
    const std::string profile = GetSelectedProfile(type);
    Log("[Update] Registering slider update tracker for %s -> %s", type.c_str(), profile.c_str());
    QueueEvent({kSliderUpdateEvent, SliderEventBody(type)});
  }
  std::string text;
  for (const std::string& type : profileTypes_) text += std::to_string(slider(type)) + " ";
  UserDefaults::SetString(kSliderUpdatesKey, text);
  Log("[Update] Saving slider update %s", text.c_str());
}

bool GameOptions::StartAssetRequest(std::int32_t opCode) {
  const std::shared_ptr<Nyra> nyra = nyra_.lock();
  if (!nyra || !Nyra::IsInitialized()) return false;
  Nyra_Quen* quen = nyra->GetServices().Get<Nyra_Quen>();
  if (!quen) return false;
  const bool etag = opCode == NyraOpCodes::kGetAssetETag;
  Log(etag ? "[Update] Downloading latest GameOptions JSON etag." : "[Update] Downloading latest GameOptions JSON.");
  NyraRequest request;
  request.State().params[Nyra_Quen::kAssetNameKey] = kAssetName;
  request.SetCallback(&AssetRequestDone, this, false);
  const std::int32_t result = etag ? quen->HandleGetAssetETag(request) : quen->HandleGetAsset(request);
  if (result != 0) {
    LogError(etag ? "[Update] Error starting GetAssetETag task for %s" : "[Update] Error starting GetAsset task for %s",
             kAssetName);
    refreshState_ = kSteady;
    return true;
  }
  refreshState_ = etag ? kWaitEtag : kWaitDownload;
  return true;
}

void GameOptions::OnAssetRequestDone(NyraRequest& request) {
  const std::int32_t opCode = request.State().opCode;
  const std::int32_t error = request.State().error;
  std::string text;
  if (opCode == NyraOpCodes::kGetAssetETag && refreshState_ == kWaitEtag) {
    if (error != 0 || request.GetResponseAsString(text) != 0) {
      LogError("[Update] Problem obtaining ETag for '%s'", kAssetName);
      refreshState_ = kSteady;
      return;
    }
    serverEtag_ = std::move(text);
    refreshState_ = kCompareEtag;
  } else if (opCode == NyraOpCodes::kGetAsset && refreshState_ == kWaitDownload) {
    // A download that is no profile file is not kept: the saved copy and its e-tag stay.
    Json::Value document;
    if (error != 0 || request.GetResponseAsString(text) != 0 || text.size() > File::kMaxReadBytes ||
        !ParseProfileJson(text, document)) {
      LogError("[Update] Problem downloading asset for '%s'", kAssetName);
      refreshState_ = kSteady;
      return;
    }
    downloadedText_ = std::move(text);
    refreshState_ = kSave;
  }
}

void GameOptions::SaveDownload() {
  Log("[Update] Saving new GameOptions JSON file.");
  const std::string path = userFolder_ + "/" + kSavedFile;
  // Written whole or not at all: a crash never leaves half a file for the next start.
  if (kiv::stream::WriteFileAtomically(path, downloadedText_.data(), downloadedText_.size())) {
    UserDefaults::SetString(kEtagKey, serverEtag_);
  } else {
    LogError("[Update] Error saving %s", path.c_str());
  }
  downloadedText_.clear();
  serverEtag_.clear();
  refreshState_ = kSteady;
}

void GameOptions::DeliverEvent() {
  if (!trackingCallback_ || pendingEvents_.empty()) return;
  const QueuedEvent event = std::move(pendingEvents_.front());
  pendingEvents_.pop_front();
  Log("[Update] Dumping event: %i", event.id);
  Log("[Update] Event body: %s", event.body.c_str());
  trackingCallback_(event.id, event.body.c_str());
  if (event.id == kDeviceSpecsEvent) UserDefaults::SetString(kDynamicSpecsKey, "sent");
}
