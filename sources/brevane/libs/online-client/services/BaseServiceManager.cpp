#include "online-client/services/BaseServiceManager.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraResult.h"
#include "core/PlatformConfig.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/UrlResponse.h"

// ---- ServiceRequest ----

ServiceRequest::ServiceRequest(const NyraRequest* originRequest) {
  if (originRequest) {
    origin = std::make_unique<NyraRequest>(*originRequest);
    originOpCode = originRequest->State().opCode;
  }
}

std::string ServiceRequest::GetFullUrl(const std::string& baseUrl) const {
  if (!url.empty()) return url;
  return urlPrefix + baseUrl + path;
}

void ServiceRequest::FinishCancelled() {
  std::lock_guard<std::mutex> guard(requestLock);
  response = "606";
  resultCode = NyraResult::kCancelled;
  FinishLocked();
}

void ServiceRequest::FinishLocked() {
  state = kDone;
  done.notify_all();
}

// ---- BaseServiceManager ----

BaseServiceManager::BaseServiceManager(vtwebtools::VtWebTools& httpLayer, const std::string& service,
                                       const std::string& client, std::int32_t maxSlots)
    : serviceName(service), clientId(client), http_(&httpLayer) {
  lastRefreshTime_ = NowSeconds();
  maxSlots_ = maxSlots > 0 ? maxSlots : 1;
  active_.resize(static_cast<std::size_t>(maxSlots_));
  connections_.resize(static_cast<std::size_t>(maxSlots_));
  connections_[0] = http_->CreateUrlConnection();
  slotCount_ = 1;
}

BaseServiceManager::~BaseServiceManager() { Shutdown(); }

void BaseServiceManager::Shutdown() {
  {
    // Before the manager's lock: a waiter's collection holds this lock, then the manager's.
    std::lock_guard<std::mutex> hold(life_->lock);
    life_->alive = false;
  }
  vtwebtools::MutexLock guard(lock_);
  stopped_ = true;
  for (std::size_t slot = 0; slot < active_.size(); ++slot) {
    if (active_[slot]) {
      if (connections_[slot].IsHandleValid()) connections_[slot].CancelRequest();
      active_[slot]->FinishCancelled();
      active_[slot].reset();
    }
    connections_[slot] = vtwebtools::UrlConnection();
  }
  spares_.clear();
  for (const ServiceRequestPtr& request : pending_) request->FinishCancelled();
  pending_.clear();
  slotCount_ = 0;
}

std::uint64_t BaseServiceManager::NowSeconds() const { return NyraContext::GetClock().NowMs() / 1000; }

void BaseServiceManager::SetBaseUrl(const std::string& url) {
  vtwebtools::MutexLock guard(lock_);
  baseUrl_ = url;
}

std::string BaseServiceManager::GetBaseUrl() {
  vtwebtools::MutexLock guard(lock_);
  return baseUrl_;
}

void BaseServiceManager::ResetUrlRefresh() {
  vtwebtools::MutexLock guard(lock_);
  lastRefreshTime_ = NowSeconds();
  startedCount_ = 0;
  needsUrlRefresh_ = false;
}

bool BaseServiceManager::NeedsUrlRefresh() {
  vtwebtools::MutexLock guard(lock_);
  return needsUrlRefresh_;
}

void BaseServiceManager::SetServerDate(const std::string&) {}
std::string BaseServiceManager::GetServerDate() { return {}; }
void BaseServiceManager::ParseLocatorResponse(const std::string&, ServiceRequest&) {}
void BaseServiceManager::OnStreamData(vtwebtools::UrlConnection&) {}

std::int32_t BaseServiceManager::GetSlotCount() {
  vtwebtools::MutexLock guard(lock_);
  return slotCount_;
}

std::size_t BaseServiceManager::GetPendingCount() {
  vtwebtools::MutexLock guard(lock_);
  return pending_.size();
}

std::int32_t BaseServiceManager::WaitDone(const ServiceRequestPtr& request) {
  {
    vtwebtools::MutexLock guard(lock_);
    if (stopped_) {
      request->FinishCancelled();
    } else {
      pending_.push_back(request);
      // The worker loop's next pass starts it, and that pass begins now.
      NyraContext::WakeWorker();
    }
  }
  // The manager may be destroyed while this thread carries a transfer: the collection after it goes
  // through the manager's life, held here.
  const std::shared_ptr<Life> life = life_;
  std::unique_lock<std::mutex> requestLock(request->requestLock);
  for (;;) {
    request->done.wait(requestLock,
                       [&] { return request->state == ServiceRequest::kDone || request->carrier.IsHandleValid(); });
    if (request->state == ServiceRequest::kDone) break;
    vtwebtools::UrlConnection carrier = std::move(request->carrier);
    request->carrier = vtwebtools::UrlConnection();
    requestLock.unlock();
    // A worker that took the transfer first leaves it to the worker loop's collection.
    if (carrier.RunQueuedTransfer()) CollectCarried(life, *this, request);
    carrier = vtwebtools::UrlConnection();
    requestLock.lock();
  }
  // A transfer cancelled before this thread took it is not carried any more.
  request->carrier = vtwebtools::UrlConnection();
  request->waiterReturned.store(true);
  return request->resultCode;
}

void BaseServiceManager::CollectCarried(const std::shared_ptr<Life>& life, BaseServiceManager& manager,
                                        const ServiceRequestPtr& request) {
  std::lock_guard<std::mutex> hold(life->lock);
  if (!life->alive) return;
  vtwebtools::MutexLock guard(manager.lock_);
  for (std::int32_t s = 0; s < manager.slotCount_; ++s) {
    const std::size_t slot = static_cast<std::size_t>(s);
    if (manager.active_[slot] != request) continue;
    vtwebtools::UrlConnection& connection = manager.connections_[slot];
    const std::int32_t state = manager.GetConnectionState(connection);
    if (state == kIdle || state == kEnded) {
      manager.OnRequestComplete(connection, *request);
      manager.active_[slot].reset();
      // The freed slot is the worker loop's to fill: its next pass begins now.
      if (!manager.pending_.empty()) NyraContext::WakeWorker();
    }
    return;
  }
  // The pass collected it already, or a shutdown finished it.
}

std::int32_t BaseServiceManager::SendCompleteRequest(const ServiceRequestPtr& request) {
  const std::int32_t result = WaitDone(request);
  std::lock_guard<std::mutex> requestLock(request->requestLock);
  request->state = ServiceRequest::kTaken;
  return result;
}

std::int32_t BaseServiceManager::SendCompleteRequestString(const ServiceRequestPtr& request, std::string& text) {
  const std::int32_t result = WaitDone(request);
  std::lock_guard<std::mutex> requestLock(request->requestLock);
  text.assign(request->response.c_str());
  request->state = ServiceRequest::kTaken;
  return result;
}

std::int32_t BaseServiceManager::SendCompleteRequestData(const ServiceRequestPtr& request, std::uint8_t*& bytes,
                                                         std::int32_t& size) {
  bytes = nullptr;
  size = 0;
  const std::int32_t result = WaitDone(request);
  std::lock_guard<std::mutex> requestLock(request->requestLock);
  if (!request->response.empty()) {
    size = static_cast<std::int32_t>(request->response.size());
    bytes = new std::uint8_t[request->response.size()];
    std::memcpy(bytes, request->response.data(), request->response.size());
  }
  request->state = ServiceRequest::kTaken;
  return result;
}

bool BaseServiceManager::CarriesSecret(const ServiceRequest& request) {
  const auto secretName = [](std::string_view name) {
    static constexpr std::string_view kNames[] = {NyraParameterNames::kAccessToken,
                                                  "refresh_token",
                                                  NyraParameterNames::kPassword,
                                                  "transfer_code",
                                                  "secret",
                                                  "token"};
    for (std::string_view secret : kNames) {
      if (name == secret) return true;
    }
    return name.size() > 9 && name.substr(name.size() - 9) == "_password";
  };
  const auto fieldsCarry = [&](std::string_view text) {
    std::size_t at = 0;
    while (at <= text.size()) {
      const std::size_t end = std::min(text.find('&', at), text.size());
      const std::string_view field = text.substr(at, end - at);
      if (secretName(field.substr(0, field.find('=')))) return true;
      at = end + 1;
    }
    return false;
  };
  if (fieldsCarry(request.data)) return true;
  for (const std::string* address : {&request.url, &request.path}) {
    const std::size_t question = address->find('?');
    if (question != std::string::npos && fieldsCarry(std::string_view(*address).substr(question + 1))) return true;
  }
  for (const auto& [name, value] : request.requestHeaders) {
    if (strcasecmp(name.c_str(), "Authorization") == 0) return true;
  }
  return false;
}

std::uint64_t BaseServiceManager::AnswerCap() const { return kiv::PlatformConfig::Instance().online_max_answer_bytes; }

vtwebtools::UrlConnection::CreationSettings BaseServiceManager::SettingsFor(const ServiceRequest& request) const {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  vtwebtools::UrlConnection::CreationSettings settings;
  settings.followRedirects = request.followRedirects;
  settings.eventStream = request.eventStream;
  settings.redirectsToOtherHosts = !CarriesSecret(request);
  settings.maxBodyBytes = request.maxAnswerBytes != 0 ? request.maxAnswerBytes : AnswerCap();
  // A server that drips or stalls its answer does not hold the request's waiter for long.
  settings.lowSpeedLimit = config.onlineLowSpeedBytes;
  settings.lowSpeedTime = config.onlineLowSpeedSeconds;
  settings.transferDeadline = config.onlineRequestDeadlineSeconds;
  return settings;
}

vtwebtools::UrlConnection BaseServiceManager::NewConnection(const ServiceRequest& request) {
  return http_->CreateUrlConnectionWithSettings(SettingsFor(request));
}

bool BaseServiceManager::Fits(const vtwebtools::UrlConnection& connection,
                              const vtwebtools::UrlConnection::CreationSettings& wanted) {
  vtwebtools::UrlConnection::CreationSettings settings;
  return connection.IsHandleValid() && connection.GetCreationSettings(&settings) == 0 &&
         settings.eventStream == wanted.eventStream && settings.followRedirects == wanted.followRedirects &&
         settings.redirectsToOtherHosts == wanted.redirectsToOtherHosts &&
         settings.maxBodyBytes == wanted.maxBodyBytes && settings.lowSpeedLimit == wanted.lowSpeedLimit &&
         settings.lowSpeedTime == wanted.lowSpeedTime && settings.transferDeadline == wanted.transferDeadline;
}

void BaseServiceManager::KeepSpare(vtwebtools::UrlConnection&& connection) {
  // An event stream's connection is not kept: its transfer is long and its settings unlike others'.
  vtwebtools::UrlConnection::CreationSettings settings;
  if (!connection.IsHandleValid() || !connection.IsReady() || connection.GetCreationSettings(&settings) != 0 ||
      settings.eventStream)
    return;
  if (spares_.size() >= kMaxSpares) spares_.erase(spares_.begin());
  spares_.push_back(std::move(connection));
}

void BaseServiceManager::PrepareConnection(std::size_t slot, const ServiceRequest& request) {
  vtwebtools::UrlConnection& connection = connections_[slot];
  const vtwebtools::UrlConnection::CreationSettings wanted = SettingsFor(request);
  if (Fits(connection, wanted)) return;
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    if (!it->IsReady() || !Fits(*it, wanted)) continue;
    vtwebtools::UrlConnection spare = std::move(*it);
    spares_.erase(it);
    KeepSpare(std::move(connection));
    connection = std::move(spare);
    return;
  }
  KeepSpare(std::move(connection));
  connection = NewConnection(request);
}

bool BaseServiceManager::IsFinished(ServiceRequest& request) {
  std::lock_guard<std::mutex> requestLock(request.requestLock);
  return request.state == ServiceRequest::kDone;
}

ServiceRequestPtr BaseServiceManager::LiveHeadLocked() {
  while (!pending_.empty()) {
    ServiceRequestPtr head = pending_.front();
    if (head->origin && head->origin->IsCancelled()) {
      // Cancelled while it waited: finished without a transfer.
      pending_.pop_front();
      head->FinishCancelled();
      continue;
    }
    return head;
  }
  return nullptr;
}

bool BaseServiceManager::StartRequest(vtwebtools::UrlConnection& connection, ServiceRequest& request) {
  if (!connection.IsHandleValid() || !connection.IsReady()) connection = NewConnection(request);
  if (!connection.IsHandleValid() || !connection.IsReady()) return false;
  vtwebtools::UrlRequest urlRequest = http_->CreateUrlRequest();
  if (!urlRequest.IsHandleValid()) return false;
  // A header the layer does not take (a line break in an e-tag, say) would leave the request
  // without it: a conditional write would go out unconditionally. It is not sent at all.
  for (const auto& [name, value] : request.requestHeaders) {
    const std::int32_t added = urlRequest.AddHeader(name, value);
    if (added != 0) {
      urlRequest.Release();
      std::lock_guard<std::mutex> requestLock(request.requestLock);
      request.resultCode = added;
      request.response = std::to_string(added);
      request.FinishLocked();
      return false;
    }
  }
  switch (request.method) {
    case ServiceRequest::kGet:
      urlRequest.SetMethod(vtwebtools::UrlRequest::kMethodGet);
      break;
    case ServiceRequest::kPost:
      urlRequest.SetMethod(vtwebtools::UrlRequest::kMethodPost);
      break;
    case ServiceRequest::kDelete:
      urlRequest.SetMethod(vtwebtools::UrlRequest::kMethodDelete);
      break;
    case ServiceRequest::kHead:
      urlRequest.SetMethod(vtwebtools::UrlRequest::kMethodHead);
      break;
    default:
      break;
  }
  urlRequest.SetUrl(request.GetFullUrl(baseUrl_).c_str(), 0);
  if (!request.data.empty()) urlRequest.SetData(request.data);
  // A start that fails shows as an ended connection on the next tick, which completes the request
  // with the connection's last error.
  // The waiting thread carries a request's transfer itself: the answer is in its hands when the
  // transfer ends. An event stream's transfer outlives its waiter and goes to a worker.
  const bool carried = !request.eventStream;
  const bool started = connection.StartRequest(urlRequest, carried) == 0;
  ++startedCount_;
  urlRequest.Release();
  std::lock_guard<std::mutex> requestLock(request.requestLock);
  request.state = ServiceRequest::kStarted;
  if (started && carried) {
    request.carrier = connection;
    request.done.notify_all();
  }
  return true;
}

std::int32_t BaseServiceManager::GetConnectionState(const vtwebtools::UrlConnection& connection) {
  if (!connection.IsHandleValid() || connection.IsCompleted()) return kEnded;
  return connection.IsRunning() ? kRunning : kIdle;
}

void BaseServiceManager::OnRequestComplete(vtwebtools::UrlConnection& connection, ServiceRequest& request) {
  {
    std::lock_guard<std::mutex> requestLock(request.requestLock);
    if (request.resultCode == NyraResult::kCancelled) {
      request.response = "606";
      request.FinishLocked();
      return;
    }
  }
  std::string body;
  connection.GetUrlResponse().GetData(body);
  if (request.origin) {
    vtwebtools::MutexLock originLock(request.origin->Lock());
    NyraRawResponse& raw = request.origin->RawResponse();
    // The raw text (up to its first zero byte) is copied only for a request that keeps it.
    if (raw.keepRaw) raw.text.assign(body.c_str());
  }
  std::int32_t result = NyraResult::kNoService;
  std::string response = request.response;
  if (connection.IsHandleValid()) {
    const vtwebtools::UrlResponse answer = connection.GetUrlResponse();
    if (connection.IsCompleted()) {
      result = connection.GetLastError();
    } else if (answer.IsHandleValid()) {
      for (auto& [name, value] : request.responseHeaders) {
        if (const char* found = answer.GetHeaderField(name.c_str())) value = found;
      }
      const std::int64_t status = answer.GetResponseCode();
      if (answer.IsHTTPError()) {
        result = static_cast<std::int32_t>(status);
        if (status != 0) {
          response += std::to_string(status);
        } else {
          result = NyraResult::kNoStatus;
        }
        if (request.origin) {
          vtwebtools::MutexLock originLock(request.origin->Lock());
          request.origin->RawResponse().errorText = body;
        }
      } else {
        if (const char* date = answer.GetHeaderField("Date")) SetServerDate(date);
        result = (status == 200 || status == 202) ? 0 : static_cast<std::int32_t>(status);
        // The locator's hook reads the body after the result is in; every other answer moves.
        if (request.opCode == NyraOpCodes::kGetServiceUrls) {
          response = body;
        } else {
          response = std::move(body);
        }
      }
    }
  } else {
    // The layer released the connection: the body's leading number is the result.
    std::int64_t number = 0;
    std::size_t i = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9' && number < 100000000)
      number = number * 10 + (body[i++] - '0');
    result = static_cast<std::int32_t>(number);
    response += body;
  }
  {
    std::lock_guard<std::mutex> requestLock(request.requestLock);
    request.resultCode = result;
    request.response = std::move(response);
  }
  // The locator's hook sees the final result; the waiter wakes after it.
  if (request.opCode == NyraOpCodes::kGetServiceUrls) ParseLocatorResponse(body, request);
  std::lock_guard<std::mutex> requestLock(request.requestLock);
  request.FinishLocked();
}

void BaseServiceManager::Update() {
  vtwebtools::MutexLock guard(lock_);
  const std::uint64_t now = NowSeconds();
  if (startedCount_ > 14 || (now - lastRefreshTime_ >= 16 && startedCount_ != 0)) needsUrlRefresh_ = true;

  // Running slots.
  for (std::int32_t s = 0; s < slotCount_; ++s) {
    const std::size_t slot = static_cast<std::size_t>(s);
    const ServiceRequestPtr request = active_[slot];
    if (!request) continue;
    vtwebtools::UrlConnection& connection = connections_[slot];
    if (request->origin && request->origin->IsCancelled()) connection.CancelRequest();
    const std::int32_t state = GetConnectionState(connection);
    if (state == kIdle || state == kEnded) {
      if (request->eventStream) OnStreamData(connection);
      OnRequestComplete(connection, *request);
      active_[slot].reset();
    } else if (state == kRunning && request->eventStream) {
      if (request->waiterReturned.load()) {
        OnStreamData(connection);
      } else {
        // The waiter returns while the stream keeps running.
        std::lock_guard<std::mutex> requestLock(request->requestLock);
        if (request->state != ServiceRequest::kDone) {
          request->resultCode = 0;
          request->FinishLocked();
        }
      }
    }
  }

  // Free slots take queued requests.
  for (std::int32_t s = 0; s < slotCount_ && !pending_.empty(); ++s) {
    const std::size_t slot = static_cast<std::size_t>(s);
    if (active_[slot]) continue;
    const ServiceRequestPtr head = LiveHeadLocked();
    if (!head) break;
    PrepareConnection(slot, *head);
    if (StartRequest(connections_[slot], *head)) {
      active_[slot] = head;
      pending_.pop_front();
    } else if (IsFinished(*head)) {
      pending_.pop_front();
    }
  }

  // More slots while requests wait.
  while (!pending_.empty() && slotCount_ < maxSlots_) {
    const ServiceRequestPtr head = LiveHeadLocked();
    if (!head) break;
    const std::size_t slot = static_cast<std::size_t>(slotCount_++);
    // An idle connection kept from an earlier slot keeps its open connection and TLS session; a new
    // one would shake hands again.
    connections_[slot] = vtwebtools::UrlConnection();
    PrepareConnection(slot, *head);
    active_[slot].reset();
    if (!StartRequest(connections_[slot], *head)) {
      if (!IsFinished(*head)) break;
      pending_.pop_front();
      continue;
    }
    active_[slot] = head;
    pending_.pop_front();
  }

  // Busy slots move to the front; idle connections go to the spares.
  std::int32_t busy = 0;
  for (std::int32_t s = 0; s < slotCount_; ++s) {
    const std::size_t slot = static_cast<std::size_t>(s);
    if (!active_[slot]) continue;
    if (s != busy) {
      std::swap(active_[static_cast<std::size_t>(busy)], active_[slot]);
      std::swap(connections_[static_cast<std::size_t>(busy)], connections_[slot]);
    }
    ++busy;
  }
  const std::int32_t keep = busy > 0 ? busy : 1;
  for (std::int32_t s = keep; s < slotCount_; ++s) {
    vtwebtools::UrlConnection& connection = connections_[static_cast<std::size_t>(s)];
    KeepSpare(std::move(connection));
    connection = vtwebtools::UrlConnection();
  }
  slotCount_ = keep;
}

std::int32_t BaseServiceManager::CancelAllRequests(std::int32_t opCode) {
  // A request belongs to the operation by its own code or by its origin's: a profile operation's
  // requests carry the storage service's codes.
  auto belongs = [opCode](const ServiceRequest& request) {
    return request.opCode == opCode || (request.origin && request.originOpCode == opCode);
  };
  vtwebtools::MutexLock guard(lock_);
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (belongs(**it)) {
      (*it)->FinishCancelled();
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::int32_t s = 0; s < slotCount_; ++s) {
    const std::size_t slot = static_cast<std::size_t>(s);
    if (!active_[slot] || !belongs(*active_[slot])) continue;
    {
      std::lock_guard<std::mutex> requestLock(active_[slot]->requestLock);
      active_[slot]->resultCode = NyraResult::kCancelled;
    }
    connections_[slot].CancelRequest();
  }
  return 0;
}

std::int32_t BaseServiceManager::ParseResponse(const char* text, std::size_t length, std::vector<NyraResponse>& records,
                                               std::int32_t tag) {
  if (!text) return NyraResult::kBadParameter;
  Json::Value document;
  if (vtwebtools::JsonReader::ParseStrict(document, std::string_view(text, length)) != 0) return NyraResult::kBadAnswer;
  if (document.isNull()) return 0;
  if (document.isArray()) {
    records.reserve(records.size() + document.size());
    for (const Json::Value& element : document) records.push_back(NyraResponse{element, tag});
    return 0;
  }
  records.push_back(NyraResponse{document, tag});
  return 0;
}

void BaseServiceManager::AppendEncodedParam(std::string& text, const std::string& prefix, const std::string& value) {
  if (prefix.empty() || value.empty()) return;
  text += prefix;
  vtwebtools::Codec::EncodeUrlRFC3986(value, text);
}

void BaseServiceManager::AppendEncodedIntParam(std::string& text, const std::string& name, std::int32_t value,
                                               bool allowZero) {
  if (name.empty() || value < 0 || (value == 0 && !allowZero)) return;
  text += name;
  vtwebtools::Codec::EncodeUrlRFC3986(std::to_string(value), text);
}

void BaseServiceManager::AppendEncodedUIntParam(std::string& text, const std::string& name, std::uint32_t value,
                                                bool allowZero) {
  if (name.empty() || (value == 0 && !allowZero)) return;
  text += name;
  vtwebtools::Codec::EncodeUrlRFC3986(std::to_string(value), text);
}

namespace NyraUtils {

std::string CopyString(const std::string& text, std::int32_t n) {
  std::string out = text;
  for (char& c : out) {
    for (std::int32_t step = 0; step < n; ++step) {
      if (c == '9')
        c = '0';
      else if (c == 'z')
        c = 'a';
      else if (c == 'Z')
        c = 'A';
      else
        c = static_cast<char>(c + 1);
    }
  }
  return out;
}

}  // namespace NyraUtils
