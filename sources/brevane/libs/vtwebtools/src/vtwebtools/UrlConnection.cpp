#include "vtwebtools/UrlConnection.h"

#include <curl/curl.h>

#include <optional>
#include <utility>

#include "vtwebtools/DebugRecord.h"
#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/TaskGroup.h"
#include "vtwebtools/TransferHandler.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/VtWebTools.h"

namespace vtwebtools {
namespace {

constexpr char kUnit[] = "vtwebtools_urlconnection_curl";

// The only schemes a transfer or a redirect may use: addresses come whole from servers, and any
// other scheme (file, ftp, ...) would reach things no answer should name.
constexpr char kWebSchemes[] = "http,https";
// A transfer that starts on https stays on it: a redirect to plain http would send the request
// (after a 307 or 308 its body too) in clear.
constexpr char kSecureSchemes[] = "https";

}  // namespace

// ---- handle ----

UrlConnection::UrlConnection(UrlConnectionCore* core) : HandleObject(core) {}

UrlConnectionCore* UrlConnection::Core() const {
  return static_cast<UrlConnectionCore*>(Resolve(VtWebToolsCore::ConnectionKind()));
}

std::int32_t UrlConnection::StartRequest(const UrlRequest& request, bool callerCarries) {
  UrlConnectionCore* core = Core();
  if (!core) return kErrorInvalidHandle;
  UrlRequestCore* requestCore = request.Core();
  if (!requestCore) return kErrorInvalidArgument;
  const std::int32_t attached = core->AttachRequest(requestCore);
  if (attached != kSuccess) return attached;
  const std::int32_t started = core->StartRequest();
  // The transfer goes to an idle worker now, without waiting for the layer's next tick; without
  // one, the group asks for a tick when a worker is ready. A caller that carries it leaves it queued.
  if (started == kSuccess && !callerCarries) core->GetTaskGroup()->HandOver();
  return started;
}

bool UrlConnection::RunQueuedTransfer() {
  UrlConnectionCore* core = Core();
  return core && core->RunQueuedTransfer();
}

std::int32_t UrlConnection::CancelRequest() {
  UrlConnectionCore* core = Core();
  return core ? core->CancelRequest() : kErrorInvalidHandle;
}

UrlResponse UrlConnection::GetUrlResponse() const { return UrlResponse(Core()); }

bool UrlConnection::IsReady() const {
  const UrlConnectionCore* core = Core();
  return core && core->GetState() == UrlConnectionCore::kStateReady;
}

bool UrlConnection::IsRunning() const {
  const UrlConnectionCore* core = Core();
  if (!core) return false;
  const std::uint32_t state = core->GetState();
  return state == UrlConnectionCore::kStateRequestAttached || state == UrlConnectionCore::kStateRunning;
}

bool UrlConnection::IsCompleted() const {
  const UrlConnectionCore* core = Core();
  if (!core) return true;
  const std::uint32_t state = core->GetState();
  return state == UrlConnectionCore::kStateCompleted || state == UrlConnectionCore::kStateNoTransfer;
}

std::int32_t UrlConnection::GetLastError() const {
  const UrlConnectionCore* core = Core();
  return core ? core->GetLastError() : kErrorInvalidHandle;
}

bool UrlConnection::GetSettingsFlag() const {
  UrlConnectionCore* core = Core();
  return core && core->GetCreationSettings().eventStream;
}

std::int32_t UrlConnection::GetCreationSettings(CreationSettings* settings) const {
  UrlConnectionCore* core = Core();
  if (!core) return kErrorInvalidHandle;
  if (settings) *settings = core->GetCreationSettings();
  return kSuccess;
}

std::int32_t UrlConnection::TakeEvents(std::deque<ServerSideEvent>& events) {
  UrlConnectionCore* core = Core();
  return core ? core->TakeEvents(events) : kErrorInvalidHandle;
}

std::int32_t UrlConnection::TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& chunks) {
  UrlConnectionCore* core = Core();
  if (!core) return kErrorInvalidHandle;
  core->TakeChunks(chunks);
  return kSuccess;
}

std::int32_t MapCurlResult(int code) {
  switch (code) {
    case CURLE_OK:
      return kSuccess;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kErrorUnsupportedProtocol;
    case CURLE_URL_MALFORMAT:
      return kErrorMalformedUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
      return kErrorHostNotResolved;
    case CURLE_COULDNT_CONNECT:
      return kErrorConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
      return kErrorTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return kErrorTlsConnect;
    case CURLE_ABORTED_BY_CALLBACK:
      return kErrorAborted;
    case CURLE_TOO_MANY_REDIRECTS:
      return kErrorTooManyRedirects;
    default:
      return kErrorFailure;
  }
}

// ---- core ----

UrlConnectionCore::UrlConnectionCore(const UrlConnection::CreationSettings& settings, TaskGroup* taskGroup,
                                     Clock* clock)
    : settings_(settings), taskGroup_(taskGroup), clock_(clock) {}

UrlConnectionCore::~UrlConnectionCore() {
  transfer_.reset();
  if (request_) ReleaseRegistered(request_);
}

bool UrlConnectionCore::CanBeReleased() {
  MutexLock lock(lock_);
  const std::uint32_t state = state_.load();
  return ReferenceCount() <= 0 && state != kStateRequestAttached && state != kStateRunning;
}

std::int32_t UrlConnectionCore::AttachRequest(UrlRequestCore* request) {
  MutexLock lock(lock_);
  const std::uint32_t state = state_.load();
  if (state == kStateRequestAttached || state == kStateRunning) return kErrorWrongState;
  if (request_ || !request) return kErrorInvalidArgument;
  request->AddRef();
  request_ = request;
  response_.reset();
  state_.store(kStateRequestAttached);
  return kSuccess;
}

void UrlConnectionCore::FinishRequest(std::uint32_t requestState) {
  if (!request_) return;
  request_->SetState(requestState);
  ReleaseRegistered(std::exchange(request_, nullptr));
}

std::int32_t UrlConnectionCore::FailStart(std::int32_t code, bool requestClaimed) {
  if (request_ && !requestClaimed) {
    // While another connection sends it, its state is that transfer's.
    request_->SetStateUnlessSending(UrlRequestCore::kStateDone);
    ReleaseRegistered(std::exchange(request_, nullptr));
  }
  FinishRequest(UrlRequestCore::kStateDone);
  response_.reset();
  if (transfer_) {
    if (TransferHandler* handler = transfer_->Handler()) handler->CloseDownloadFile();
    if (transfer_->jobId != 0) taskGroup_->RemoveJob(transfer_->jobId);
    transfer_->jobId = 0;
  }
  queuedMs_ = 0;
  // A caller that polls the connection sees the start's failure, not the previous transfer's result.
  lastError_.store(code);
  state_.store(kStateCompleted);
  transferEnded_();
  return code;
}

std::int32_t UrlConnectionCore::StartRequest() {
  MutexLock lock(lock_);
  if (!transfer_) {
    if (settings_.eventStream) {
      transfer_ = std::make_unique<EventStreamTransfer>(clock_);
    } else {
      transfer_ = std::make_unique<UrlTransfer>(clock_);
    }
  }
  // Another thread's start, or a running transfer, is left alone.
  if (state_.load() != kStateRequestAttached || !request_) return kErrorWrongState;
  // While the layer cancels nothing new starts; the failed start shows as a completed connection.
  if (refusingStarts_) return FailStart(kErrorWrongState, false);

  CURL* easy = transfer_->Easy();
  TransferHandler* handler = transfer_->Handler();
  if (handler) {
    handler->Reset();
  } else {
    handler = transfer_->EnsureHandler();
  }
  if (!handler || !easy) return FailStart(kErrorOutOfMemory, false);
  response_ = std::make_unique<UrlResponseCore>();

  const std::string& downloadPath = request_->GetDownloadPath();
  const bool download = !downloadPath.empty() && handler->OpenDownloadFile(downloadPath);
  handler->SetChunkMode(settings_.chunkedDelivery);
  request_->SetUserAgent(settings_.userAgent);
  // Nothing a previous request set stays on the easy handle; its caches do.
  curl_easy_reset(easy);
  // Preparing claims the request for this transfer (it is then being sent), so no other connection
  // can send it at the same time.
  if (!request_->Prepare(easy)) return FailStart(kErrorMissingPart, false);
  if (!downloadPath.empty() && !download) return FailStart(kErrorFailure, true);

  response_->body->SetSizeLimit(settings_.maxBodyBytes);
  if (!download && !settings_.chunkedDelivery) handler->SetBodyTarget(response_->body.get());
  handler->SetStallTimeout(static_cast<std::uint64_t>(settings_.stallTimeout) * 1000);
  if (!settings_.eventStream) {
    handler->SetSpeedLimits(settings_.lowSpeedLimit, static_cast<std::uint64_t>(settings_.lowSpeedTime) * 1000,
                            static_cast<std::uint64_t>(settings_.transferDeadline) * 1000);
  }
  if (settings_.followRedirects && !settings_.redirectsToOtherHosts)
    handler->KeepRedirectsOn(request_->GetTransferUrl());
  handler->SetLimits(TransferLimits{settings_.maxBodyBytes, settings_.maxChunkQueueBytes, settings_.maxEventLineBytes,
                                    settings_.maxQueuedEvents});
  ApplyOptions(request_->IsHttps());

  state_.store(kStateRunning);
  transfer_->jobId = 0;
  queuedMs_ = 0;
  Job job;
  job.function = &UrlConnectionCore::TransferJobEntry;
  job.userData = this;
  const std::int32_t pushed =
      taskGroup_->PushJob(&transfer_->jobId, job, static_cast<std::int32_t>(request_->GetPriority()));
  // A job that cannot be queued would leave the connection running for good.
  if (pushed != kSuccess) return FailStart(pushed, true);
  return kSuccess;
}

void UrlConnectionCore::ApplyOptions(bool secure) {
  CURL* easy = transfer_->Easy();
  TransferHandler* handler = transfer_->Handler();
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, handler);
  // Both are always set: an empty text tells libcurl that there is no proxy and no host list, so the
  // environment's proxy variables never reroute a transfer.
  curl_easy_setopt(easy, CURLOPT_PROXY, settings_.proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, settings_.noProxy.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kWebSchemes);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? kSecureSchemes : kWebSchemes);
  if (settings_.followRedirects) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteCallback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, handler);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HeaderCallback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, handler);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caCertificatePath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.caCertificatePath.c_str());
  if (settings_.acceptEncodingEnabled) {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, settings_.acceptEncoding.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, static_cast<long>(settings_.maxConnections));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeout));
  // The low-speed limit and the deadline are the handler's, on the layer's clock: libcurl's own
  // would measure real time, which no test could drive.
}

bool UrlConnectionCore::RunQueuedTransfer() {
  {
    MutexLock lock(lock_);
    // Taken out under the group's lock: a worker's dispatch and this removal never both get it.
    if (state_.load() != kStateRunning || !transfer_ || transfer_->jobId == 0 ||
        !taskGroup_->RemoveJob(transfer_->jobId))
      return false;
    transfer_->jobId = 0;
    queuedMs_ = 0;
  }
  // As on a worker: the state stays 3 until the job publishes the end, so nothing else touches the
  // transfer meanwhile, and a cancellation reaches it through its handler. The end is in the
  // caller's hands when this returns, so no listener is called for it.
  Update(false);
  return true;
}

void UrlConnectionCore::TransferJobEntry(void* connection, void*) {
  static_cast<UrlConnectionCore*>(connection)->Update(true);
}

void UrlConnectionCore::Update(bool announceEnd) {
  if (!transfer_) {
    const WakeListener ended = announceEnd ? transferEnded_ : WakeListener{};
    lastError_.store(kErrorWrongState);
    state_.store(kStateNoTransfer);
    ended();
    return;
  }
  CURL* easy = transfer_->Easy();
  TransferHandler* handler = transfer_->Handler();
  // Copied out: once the end is published, the core may destroy this connection.
  const WakeListener ended = announceEnd ? transferEnded_ : WakeListener{};
  const CURLcode code = curl_easy_perform(easy);
  const bool fileWritten = handler->CloseDownloadFile();

  DebugRecordSink* const recordSink = GetDebugRecordSink();
  std::optional<TransferDebugRecord> record;
  if (settings_.debugRecord || recordSink) {
    record.emplace();
    record->Begin(easy, instanceName_, request_->GetMethod(), request_->GetData());
  }
  const auto publishRecord = [&] {
    if (!record) return;
    std::string text = record->Text();
    if (recordSink) recordSink->Write(text);
    if (settings_.debugRecord) debugText_ = std::move(text);
  };

  const bool stoppedAtRedirect = handler->StoppedAtRedirect() && !handler->IsCancelled();
  const std::int32_t error = stoppedAtRedirect ? kSuccess : TransferError(code, fileWritten);
  if (error != kSuccess) {
    publishRecord();
    response_.reset();
    FinishRequest(UrlRequestCore::kStateDone);
    lastError_.store(error);
    // The last touch of this object: once the state is out, the core may destroy it.
    state_.store(kStateCompleted);
    ended();
    return;
  }

  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (stoppedAtRedirect) status = handler->RedirectStatus();
  response_->status = status;
  std::string name, value;
  const bool logged = LogListened();
  for (const std::string& line : handler->HeaderLines()) {
    if (!SplitHeaderLine(line, name, value)) continue;
    if (logged)
      Log(kLogRequest, kUnit, __LINE__,
          FormatArgs_CStrCStr(VTWT_TEXT("header {}: {}"), name.c_str(), RedactHeaderValue(name, value).c_str()));
    response_->SetHeaders(name.c_str(), value.c_str());
    if (record) record->AddHeader(name, value);
  }
  if (record) record->AddResponse(*response_);
  publishRecord();
  FinishRequest(status < 400 ? UrlRequestCore::kStateReady : UrlRequestCore::kStateDone);
  lastError_.store(kSuccess);
  state_.store(kStateReady);
  ended();
}

std::int32_t UrlConnectionCore::TransferError(int code, bool fileWritten) {
  const TransferHandler& handler = *transfer_->Handler();
  if (code != CURLE_OK) {
    // A cancelled transfer reports its cancellation, and one the handler refused its reason,
    // whichever handler function refused the bytes.
    if (handler.IsCancelled()) return kErrorAborted;
    if (handler.Failure() != kSuccess) return handler.Failure();
    return MapCurlResult(code);
  }
  // libcurl reports success for a download whose last bytes could not be written when the file
  // was closed, and for an answer cut short inside its header block.
  if (!fileWritten) return kErrorFailure;
  if (!handler.HeaderBlockEnded()) {
    Log(kLogFailure, kUnit, __LINE__, VTWT_TEXT("header block cut short"));
    return MapCurlResult(CURLE_GOT_NOTHING);
  }
  return kSuccess;
}

void UrlConnectionCore::CompleteUnrun(std::int32_t error) {
  transfer_->jobId = 0;
  queuedMs_ = 0;
  response_.reset();
  FinishRequest(UrlRequestCore::kStateDone);
  lastError_.store(error);
  state_.store(kStateCompleted);
  transferEnded_();
}

std::int32_t UrlConnectionCore::CancelRequest() {
  MutexLock lock(lock_);
  if (state_.load() != kStateRunning || !transfer_) return kErrorWrongState;
  if (taskGroup_->RemoveJob(transfer_->jobId)) {
    CompleteUnrun(kErrorAborted);
    return kSuccess;
  }
  // A worker runs it: the transfer stops at libcurl's next call of a handler function.
  TransferHandler* handler = transfer_->Handler();
  if (!handler) return kErrorMissingPart;
  handler->Cancel();
  return kSuccess;
}

void UrlConnectionCore::CheckQueueTimeout(std::uint64_t elapsedMs) {
  MutexLock lock(lock_);
  if (state_.load() != kStateRunning || !transfer_ || !taskGroup_->IsJobQueued(transfer_->jobId)) return;
  if (taskGroup_->CountLiveWorkers() != 0) return;
  if (queuedMs_ == 0) {
    queuedMs_ = elapsedMs;
    return;
  }
  queuedMs_ += elapsedMs;
  if (queuedMs_ > settings_.queueTimeout && taskGroup_->RemoveJob(transfer_->jobId)) {
    CompleteUnrun(kErrorNoLiveWorker);
  }
}

const UrlResponseCore* UrlConnectionCore::GetResponseRecord() {
  MutexLock lock(lock_);
  return state_.load() == kStateRunning ? nullptr : response_.get();
}

std::int32_t UrlConnectionCore::TakeEvents(std::deque<ServerSideEvent>& events) {
  MutexLock lock(lock_);
  if (!settings_.eventStream) return kErrorWrongState;
  if (transfer_ && transfer_->Handler()) transfer_->Handler()->TakeEvents(events);
  return kSuccess;
}

void UrlConnectionCore::TakeChunks(std::vector<std::unique_ptr<DataBuffer>>& chunks) {
  MutexLock lock(lock_);
  if (transfer_ && transfer_->Handler()) transfer_->Handler()->TakeChunks(chunks);
}

void UrlConnectionCore::RefuseStarts() {
  MutexLock lock(lock_);
  refusingStarts_ = true;
}

void UrlConnectionCore::SetTransferListener(WakeListener listener) {
  MutexLock lock(lock_);
  transferEnded_ = listener;
}

void UrlConnectionCore::SetInstanceName(const std::string& name) {
  MutexLock lock(lock_);
  instanceName_ = name;
}

UrlConnection::CreationSettings UrlConnectionCore::GetCreationSettings() { return settings_; }

std::string UrlConnectionCore::GetDebugText() {
  MutexLock lock(lock_);
  return state_.load() == kStateRunning ? std::string() : debugText_;
}

}  // namespace vtwebtools
