/*
 * Turns what the online client knows into state and events for the tracking manager. Init comes
 * first, on a link owned by a shared_ptr: until then there is no client to ask, and the listener
 * and the request callbacks reach the link through weak pointers. Both requests end in one
 * completion, which sorts answers by operation code and hands them to the manager as a service
 * address or as control events. Identifiers are asked for directly, without a completion. lock_
 * guards only the cached texts and is released before calls into the client or the manager.
 */
#include "tracking/NyraManager.h"

#include <map>
#include <string>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraEventNotifier.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_Keld.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Uuid.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

constexpr char kHttp[] = "http://";
constexpr char kHttps[] = "https://";
constexpr std::int32_t kCredentialsChangedEvent = 0;
constexpr std::int32_t kForbidden = 403;
// These two types carry no data and go through AddControlEvent; a token travels in a
// TokenControlEvent built by SetHbrAccessToken.
constexpr std::uint32_t kLinkingStartedType = 9;
constexpr std::uint32_t kTokenRefusedType = 10;

// The notifier keeps a raw user pointer and never forgets it, so its listener finds the link
// through this table of live links: a link that is gone is no longer in it.
std::mutex& LiveLinksLock() {
  static std::mutex lock;
  return lock;
}
std::map<const void*, std::weak_ptr<NyraManager>>& LiveLinks() {
  // Allocated once and never deleted, so the table is not torn down at exit while a link may still
  // be destroyed or an event delivered.
  static auto* links = new std::map<const void*, std::weak_ptr<NyraManager>>();
  return *links;
}
// The address serves only as a key and is not dereferenced. The returned strong reference keeps
// the link alive for the whole callback, even if its last other owner lets go meanwhile.
std::shared_ptr<NyraManager> LiveLink(const void* userData) {
  std::lock_guard<std::mutex> hold(LiveLinksLock());
  const auto found = LiveLinks().find(userData);
  return found == LiveLinks().end() ? nullptr : found->second.lock();
}

void CredentialsListener(void* userData, std::uintptr_t) { NyraManager::OnCredentialsChanged(userData); }

void Strip(std::string& text, const char* scheme) {
  const std::size_t at = text.find(scheme);
  if (at != std::string::npos) text.erase(at, std::char_traits<char>::length(scheme));
}

}  // namespace

bool Url::ContainsHttp(const std::string& text) { return text.find(kHttp) != std::string::npos; }
void Url::StripHttp(std::string& text) { Strip(text, kHttp); }
bool Url::ContainsHttps(const std::string& text) { return text.find(kHttps) != std::string::npos; }
void Url::StripHttps(std::string& text) { Strip(text, kHttps); }

NyraManager::NyraManager() = default;

NyraManager::~NyraManager() {
  std::lock_guard<std::mutex> hold(LiveLinksLock());
  const auto found = LiveLinks().find(this);
  // The strong count is already zero here, so the link's own entry reads as expired; an entry that
  // can still be locked belongs to a live link and stays.
  if (found != LiveLinks().end() && found->second.expired()) LiveLinks().erase(found);
}

// Null before Init and once the client is gone. Callers keep the result in a local, so the client
// stays alive while they use a service pointer taken from it.
std::shared_ptr<Nyra> NyraManager::Client() const {
  return manager_ != nullptr ? manager_->onlineClient.lock() : nullptr;
}

void NyraManager::Init(TrackingManagerImpl* owner) {
  manager_ = owner;
  {
    std::lock_guard<std::mutex> hold(lock_);
    hbrAccessToken_.clear();
    dataCenterId_.clear();
    deviceId_.clear();
  }
  serviceUrlKnown = false;
  dataCenterIdKnown = false;
  tokenHeld = false;
  listenerRegistered = false;
  tokenRefused = false;
  tokenRequestTime = 0;
  // Comes last: Client() needs manager_, and a successful registration sets listenerRegistered,
  // which the resets above would clear again.
  RegisterListener();
}

void NyraManager::RegisterListener() {
  NyraEventNotifier* notifier = Client() ? NyraEventNotifier::GetInstance() : nullptr;
  if (notifier == nullptr) {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(LiveLinksLock());
    // Entered before AddListener, so an event delivered right after registration already finds the
    // link.
    LiveLinks()[this] = weak_from_this();
  }
  notifier->AddListener(kCredentialsChangedEvent, &CredentialsListener, this);
  listenerRegistered = true;
}

bool NyraManager::OnCredentialsChanged(void* userData) {
  if (userData == nullptr) return false;
  const std::shared_ptr<NyraManager> link = LiveLink(userData);
  if (!link) return false;
  // The empty token goes first, so the type-9 event is handed over before the new request can
  // bring a type-8 one.
  link->SetHbrAccessToken(std::string());
  link->RequestHbrAccessToken();
  return true;
}

void NyraManager::AddControlEvent(std::uint32_t type) {
  if (manager_ == nullptr) return;
  auto event = std::make_shared<Event>(true);
  event->SetType(static_cast<int>(type));
  manager_->AddEvent(event, false);
}

void NyraManager::SetHbrAccessToken(const std::string& token) {
  // One lock for all links, held over both the store and the event. Otherwise two threads could
  // store A then B but announce B then A, leaving the storing side with a token that is no longer
  // the cached one. It is not recursive, so AddEvent must not lead back here on the same thread.
  static std::mutex tokenLock;
  std::lock_guard<std::mutex> hold(tokenLock);
  {
    std::lock_guard<std::mutex> texts(lock_);
    hbrAccessToken_ = token;
  }
  if (token.empty()) {
    AddControlEvent(kLinkingStartedType);
  } else if (manager_ != nullptr) {
    auto event = std::make_shared<TokenControlEvent>(token);
    event->isInternal = true;
    manager_->AddEvent(event, false);
  }
}

void NyraManager::RequestServiceUrl() {
  const std::shared_ptr<Nyra> client = Client();
  Nyra_Dressin* locator = client ? client->GetServices().Get<Nyra_Dressin>() : nullptr;
  if (locator == nullptr || !Nyra::IsInitialized()) {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
    return;
  }
  // Set only once an address has been published, so after a failed or rejected answer the next
  // call asks again.
  if (serviceUrlKnown) return;
  NyraRequest request;
  request.State().params["serviceName"] = kServiceName;
  // Held weakly, so a completion that comes after the link is gone does nothing. The bare this
  // goes along as user data, which OnRequestComplete only compares with null.
  const std::weak_ptr<NyraManager> weak = weak_from_this();
  request.SetCallback(
      [weak](NyraRequest& done) {
        if (const std::shared_ptr<NyraManager> link = weak.lock()) link->OnRequestComplete(done);
      },
      this, false);
  locator->HandleGetServiceUrl(request);
}

void NyraManager::RequestHbrAccessToken() {
  // Stays set until Init or a token answer clears it.
  if (tokenRefused) return;
  const std::shared_ptr<Nyra> client = Client();
  Nyra_Keld* keld = client ? client->GetServices().Get<Nyra_Keld>() : nullptr;
  if (keld == nullptr || !Nyra::IsInitialized()) {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
    return;
  }
  NyraRequest request;
  request.State().params["accountType"] = kAnonymousAccountType;
  request.State().params["scope"] = kTokenScope;
  const std::weak_ptr<NyraManager> weak = weak_from_this();
  request.SetCallback(
      [weak](NyraRequest& done) {
        if (const std::shared_ptr<NyraManager> link = weak.lock()) link->OnRequestComplete(done);
      },
      this, false);
  const std::int32_t started = keld->HandleRequestAccessToken(request);
  if (started != 0) {
    VTOTv3::Log(msg::kNyraNyraHbrAccessTokenRequestCannot + std::to_string(started), 2);
    return;
  }
  // True from the start of the request, not from the token's arrival; a failure or an answer that
  // is not text sets it back.
  tokenHeld = true;
  tokenRequestTime = static_cast<std::uint32_t>(WallClock::Current().NowSeconds());
}

// Without user data an answer is only logged and changes no state.
void NyraManager::OnRequestComplete(NyraRequest& request) {
  const NyraRequestState& state = request.State();
  const std::int32_t error = state.error;
  const std::int32_t opCode = state.opCode;
  const bool mine = state.userData != nullptr;
  if (error != 0) {
    if (opCode == NyraOpCodes::kRequestAccessToken) {
      // Only a 403 blocks further requests; another error, say 500, just clears tokenHeld. Either
      // way the general message below is logged as well.
      if (error == kForbidden && mine) {
        tokenRefused = true;
        AddControlEvent(kTokenRefusedType);
      }
      if (mine) tokenHeld = false;
      VTOTv3::Log(msg::kNyraNyraHbrAccessTokenReqestFailed + std::to_string(error), 2);
    }
    VTOTv3::Log(msg::kNyraNyraRequestFailedOperationCodeAnd + std::to_string(opCode) + " # " + std::to_string(error),
                2);
    return;
  }
  if (opCode == NyraOpCodes::kRequestAccessToken) {
    if (request.GetResultKind() != NyraRequest::kResultText) {
      VTOTv3::Log(msg::kNyraNyraTRSRequestInvalidResponseType + std::to_string(request.GetResultKind()), 2);
      if (mine) tokenHeld = false;
      return;
    }
    std::string token;
    request.GetResponseAsString(token);
    if (mine) {
      SetHbrAccessToken(token);
      tokenRefused = false;
    }
    VTOTv3::Log(msg::kNyraRetrievedHbrAccessTokenFromNYRA, 1);
    return;
  }
  if (opCode != NyraOpCodes::kGetServiceUrl) return;
  if (request.GetResultKind() != NyraRequest::kResultText) {
    VTOTv3::Log(msg::kNyraNyraTRSRequestInvalidResponseType + std::to_string(request.GetResultKind()), 2);
    return;
  }
  std::string url;
  const std::int32_t taken = request.GetResponseAsString(url);
  if (taken != 0) {
    VTOTv3::Log(msg::kNyraNyraTRSRequestHasFailedWith + std::to_string(taken), 2);
    return;
  }
  if (url.empty()) return;
  // Uploads speak HTTP or HTTPS only; any other scheme names nothing they could reach.
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd != std::string::npos && url.compare(0, schemeEnd + 3, kHttp) != 0 &&
      url.compare(0, schemeEnd + 3, kHttps) != 0) {
    VTOTv3::Log(msg::kNyraUnsupportedSchemeInTRSUrl + url, 2);
    return;
  }
  // Only a warning: an address without the service name is still published.
  if (url.find(kServiceName) == std::string::npos) VTOTv3::Log(msg::kNyraUsingTRSv2ButRetrievedNonTRSv2 + url, 2);
  VTOTv3::Log(msg::kNyraRetrievedTRSFromNYRAAs + url, 1);
  if (!mine || manager_ == nullptr) return;
  bool useTls = false;
  bool schemeSeen = false;
  if (Url::ContainsHttp(url)) {
    Url::StripHttp(url);
    schemeSeen = true;
  } else if (Url::ContainsHttps(url)) {
    Url::StripHttps(url);
    useTls = true;
    schemeSeen = true;
  }
  manager_->SetTrackingService(url, schemeSeen ? &useTls : nullptr);
  serviceUrlKnown = true;
}

void NyraManager::GetDataCenterId() {
  const std::shared_ptr<Nyra> client = Client();
  if (!client) {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
    return;
  }
  const std::string id = client->GetSelectedDataCenterId();
  // An empty answer leaves an id cached earlier, and its flag, as they are.
  if (id.empty()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    dataCenterId_ = id;
  }
  // Raised after the text is stored, so a thread that sees the flag finds the id in place.
  dataCenterIdKnown = true;
  VTOTv3::Log(msg::kNyraRetrievedDataCenterIdFromNYRA + id, 1);
}

std::string NyraManager::DataCenterId() const {
  std::lock_guard<std::mutex> hold(lock_);
  return dataCenterId_;
}

void NyraManager::ForgetDeviceId() {
  std::lock_guard<std::mutex> hold(lock_);
  deviceId_.clear();
}

std::string NyraManager::GetDeviceId() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!deviceId_.empty()) return deviceId_;
  }
  // The fallback is cached like a real credential: it stays until ForgetDeviceId or Init, even if
  // the client becomes ready sooner.
  std::string id = Uuid::Generate();
  const std::shared_ptr<Nyra> client = Client();
  if (client && Nyra::IsInitialized()) {
    // "anonymous:" and the user name; the result code is not needed, the UUID stays otherwise.
    client->GetCredentialInfo(kAnonymousAccountType, NyraContext::kCredentialText, id);
  } else {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
  }
  std::lock_guard<std::mutex> hold(lock_);
  // Another thread may have stored an id while lock_ was free. The first one stored wins: with A
  // stored before B, both callers return A.
  if (deviceId_.empty()) deviceId_ = id;
  return deviceId_;
}

std::string NyraManager::GetGlobalDeviceId() {
  std::string id = kNoGlobalDeviceId;
  const std::shared_ptr<Nyra> client = Client();
  if (!client) {
    VTOTv3::Log(msg::kNyraNyraIsNotInitialized, 2);
    return id;
  }
  // Puts the zeros back whatever a failed call left in id.
  if (client->GetGlobalDeviceId(id) != 0) id = kNoGlobalDeviceId;
  return id;
}

}  // namespace vtotv3
