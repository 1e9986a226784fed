#include "online-client/identity/GlobalDeviceIdManager.h"

#include <algorithm>
#include <vector>

#include "online-client/core/NyraContext.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/identity/NyraPlatform.h"
#include "online-client/identity/SecureStorageManager.h"
#include "sdkutils/Uuid.h"
#include "sdkutils/Xxtea.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr float kMaxBackOff = 300.0f;
constexpr float kBackOffStep = 5.0f;
constexpr float kOtherErrorDelay = 120.0f;

// The parameter names of the device list's entries, in the order they are sent; entry 10 (the
// received id) is not sent.
struct Sent {
  const char* name;
  std::size_t entry;
};
constexpr Sent kSentEntries[] = {{NyraParameterNames::kDeviceType, 0},
                                 {NyraParameterNames::kDeviceVersion, 1},
                                 {NyraParameterNames::kGlobalDeviceId, 14},
                                 {NyraParameterNames::kIdfa, 2},
                                 {NyraParameterNames::kIdfv, 3},
                                 {NyraParameterNames::kHdidfv, 4},
                                 {NyraParameterNames::kMac, 5},
                                 {NyraParameterNames::kMacw32, 6},
                                 {NyraParameterNames::kImei, 7},
                                 {NyraParameterNames::kSn, 8},
                                 {NyraParameterNames::kAid, 9},
                                 {NyraParameterNames::kPhid, 11},
                                 {NyraParameterNames::kGaid, 12},
                                 {NyraParameterNames::kWaid, 13}};

bool GlobalIdKey(std::uint32_t key[4]) {
  return sdkutils::UuidToWords(kiv::PlatformConfig::Instance().onlineGlobalIdKeyText, key) == sdkutils::kUuidDone;
}

}  // namespace

GlobalDeviceIdManager::GlobalDeviceIdManager(std::weak_ptr<NyraContext> client)
    : client_(std::move(client)), link_(std::make_shared<Link>()) {
  link_->owner = this;
  lastClockMs_ = NyraContext::GetClock().NowMs();
}

GlobalDeviceIdManager::~GlobalDeviceIdManager() {
  {
    // Waits for a completion that is running now; later ones find no owner.
    std::lock_guard<std::mutex> linkLock(link_->mutex);
    link_->owner = nullptr;
  }
  vtwebtools::MutexLock lock(lock_);
  CancelInFlightLocked();
}

void GlobalDeviceIdManager::CancelInFlightLocked() {
  if (!inFlight_) return;
  // The completion reports 606 for a cancelled request; it no longer belongs to this manager.
  request_.Cancel();
  request_ = NyraRequest();
  inFlight_ = false;
}

void GlobalDeviceIdManager::Reset() {
  vtwebtools::MutexLock lock(lock_);
  CancelInFlightLocked();
  enabled_ = false;
  FillDeviceInfo(deviceInfo_);
  enabled_ = true;
  state_ = kStarted;
  hasId_ = false;
  retryDelay_ = 0.0f;
}

void GlobalDeviceIdManager::CancelInFlight() {
  vtwebtools::MutexLock lock(lock_);
  CancelInFlightLocked();
}

void GlobalDeviceIdManager::Enable() {
  vtwebtools::MutexLock lock(lock_);
  FillDeviceInfo(deviceInfo_);
  enabled_ = true;
}

void GlobalDeviceIdManager::FillDeviceInfo(DeviceInfoList& list) {
  std::string stored;
  if (LoadGlobalDeviceId(stored) == 0) list[kStoredId] = stored;
  list[0] = "ios";
  list[1] = NyraPlatform::GetSystemVersion();
  list[2] = NyraPlatform::GetAdvertisingId();
  list[3] = NyraPlatform::GetIdentifierForVendor();
  list[5] = NyraPlatform::GetMacAddress();
}

void GlobalDeviceIdManager::CopyDeviceInfo(DeviceInfoList& list, std::int32_t* state, bool* hasId) {
  vtwebtools::MutexLock lock(lock_);
  list = deviceInfo_;
  if (state) *state = state_;
  if (hasId) *hasId = hasId_;
}

NyraRequest GlobalDeviceIdManager::MakeAssignRequest() {
  NyraRequest request;
  NyraRequestState& state = request.State();
  state.opCode = NyraOpCodes::kAssignGlobalId;
  state.params[NyraParameterNames::kSourceVersion] = sourceVersion_;
  for (const Sent& sent : kSentEntries) state.params[sent.name] = deviceInfo_[sent.entry];
  const std::shared_ptr<Link> link = link_;
  request.SetCallback(
      [link](NyraRequest& done) {
        std::lock_guard<std::mutex> linkLock(link->mutex);
        if (link->owner) link->owner->OnAssignDone(done);
      },
      nullptr, false);
  return request;
}

void GlobalDeviceIdManager::OnAssignDone(NyraRequest& request) {
  vtwebtools::MutexLock lock(lock_);
  if (!inFlight_ || !request.SharesStateWith(request_)) return;
  state_ = kAnswered;
  inFlight_ = false;
}

bool GlobalDeviceIdManager::TakeAnswerLocked(std::string& received) {
  const std::int32_t error = request_.State().error;
  if (error == 0) {
    std::string id;
    if (request_.GetResponseAsString(id) != 0) id.clear();
    deviceInfo_[kReceivedId] = id;
    {
      vtwebtools::MutexLock storeLock(storeLock_);
      const std::string stored = EncodeStoredGlobalDeviceId(id);
      // A failure leaves the store as it was; the id is still reported for this run.
      if (!stored.empty()) SecureStorageManager::GetInstance().SetValue(kStoreKey, stored.c_str(), false);
    }
    received = id;
    hasId_ = true;
    state_ = kFinished;
    return true;
  }
  if (error >= 400 && error <= 499) {
    state_ = kFinished;
  } else if (error == NyraResult::kCancelled || error == NyraResult::kNoClient) {
    hasId_ = false;
    state_ = kFinished;
  } else if (error >= 500 && error <= 599) {
    retryDelay_ = backOff_;
    backOff_ = std::min(backOff_ + kBackOffStep, kMaxBackOff);
    state_ = kWaiting;
  } else {
    retryDelay_ = kOtherErrorDelay;
    state_ = kWaiting;
  }
  return false;
}

void GlobalDeviceIdManager::Update() {
  NyraRequest sending;
  bool send = false;
  std::string received;
  bool report = false;
  {
    vtwebtools::MutexLock lock(lock_);
    if (!enabled_) return;
    const std::uint64_t now = NyraContext::GetClock().NowMs();
    const std::uint64_t elapsed = now > lastClockMs_ ? now - lastClockMs_ : 0;
    const float step = std::clamp(static_cast<float>(elapsed) / 1000.0f, 0.001f, 1.0f);
    lastClockMs_ = now;
    switch (state_) {
      case kStarted:
        state_ = kReady;
        break;
      case kReady:
        request_ = MakeAssignRequest();
        sending = request_;
        // Marked in flight before the hand-over, so a completion that comes at once is not lost.
        inFlight_ = true;
        state_ = kInFlight;
        send = true;
        break;
      case kAnswered:
        report = TakeAnswerLocked(received);
        break;
      case kWaiting:
        retryDelay_ -= step;
        if (retryDelay_ <= 0.0f) state_ = kReady;
        break;
      default:
        break;
    }
  }
  // The front-end and the client are called without the manager's lock: their locks come first.
  if (!report && !send) return;
  const std::shared_ptr<NyraContext> client = client_.lock();
  if (report && client) client->SetReceivedGlobalDeviceId(received);
  if (!send) return;
  std::int32_t result = NyraResult::kNoService;
  Nyra_GlobalDeviceID* frontEnd = client ? client->GetServices().Get<Nyra_GlobalDeviceID>() : nullptr;
  if (frontEnd) result = frontEnd->HandleAssignGlobalId(sending);
  if (result == 0) return;
  vtwebtools::MutexLock lock(lock_);
  if (inFlight_ && sending.SharesStateWith(request_) && state_ == kInFlight) {
    inFlight_ = false;
    request_ = NyraRequest();
    retryDelay_ = backOff_;
    state_ = kWaiting;
  }
}

std::string GlobalDeviceIdManager::EncodeStoredGlobalDeviceId(const std::string& id) {
  std::uint32_t key[4];
  if (id.empty() || !GlobalIdKey(key)) return {};
  std::string enciphered;
  if (sdkutils::XxteaEncrypt(id, enciphered, key) != sdkutils::kXxteaDone) return {};
  std::string text;
  if (!vtwebtools::Codec::EncodeBase64Core(enciphered.data(), enciphered.size(), text, 0)) return {};
  return text;
}

bool GlobalDeviceIdManager::DecodeStoredGlobalDeviceId(std::string_view text, std::string& id) {
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(text, false);
  if (size == 0) return false;
  std::string decoded(static_cast<std::size_t>(size), '\0');
  if (vtwebtools::Codec::DecodeBase64(text, reinterpret_cast<std::uint8_t*>(decoded.data()), size, false) != size)
    return false;
  std::uint32_t key[4];
  if (!GlobalIdKey(key)) return false;
  std::string deciphered;
  if (sdkutils::XxteaDecrypt(decoded, deciphered, key) != sdkutils::kXxteaDone) return false;
  const std::string digits = deciphered.substr(0, deciphered.find('\0'));
  if (digits.empty() || digits.size() >= 20) return false;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits fit in 64 bits
  }
  if (value <= 100000000u) return false;
  id = digits;
  return true;
}

std::int32_t GlobalDeviceIdManager::LoadGlobalDeviceId(std::string& out) {
  vtwebtools::MutexLock storeLock(storeLock_);
  const std::string text = SecureStorageManager::GetInstance().GetValue(kStoreKey, false);
  std::string id;
  if (text.empty() || !DecodeStoredGlobalDeviceId(text, id)) return NyraResult::kNoGlobalDeviceId;
  out = id;
  return 0;
}

std::int32_t GlobalDeviceIdManager::GetState() {
  vtwebtools::MutexLock lock(lock_);
  return state_;
}
bool GlobalDeviceIdManager::IsEnabled() {
  vtwebtools::MutexLock lock(lock_);
  return enabled_;
}
bool GlobalDeviceIdManager::HasId() {
  vtwebtools::MutexLock lock(lock_);
  return hasId_;
}
bool GlobalDeviceIdManager::IsInFlight() {
  vtwebtools::MutexLock lock(lock_);
  return inFlight_;
}
float GlobalDeviceIdManager::GetBackOff() {
  vtwebtools::MutexLock lock(lock_);
  return backOff_;
}
