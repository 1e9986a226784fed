/*
 * Gathers the parts of one HTTP request and turns them into libcurl options. Each handle method
 * resolves its core anew and forwards to it, so a handle whose object is gone yields an error code
 * rather than a stale pointer. The core's setters store their input under one lock and refuse it
 * during a transfer. Prepare then consumes the ready state, builds the final URL and header list
 * and enters the sending state; a later state change has to end that before the setters work
 * again.
 */
#include "vtwebtools/UrlRequest.h"

#include <strings.h>

#include <utility>

#include "vtwebtools/Format.h"
#include "vtwebtools/Log.h"
#include "vtwebtools/Redaction.h"
#include "vtwebtools/Result.h"
#include "vtwebtools/VtWebTools.h"

namespace vtwebtools {
namespace {

constexpr char kUnit[] = "vtwebtools_urlrequest_curl";

}  // namespace

// A name is a run of visible characters without ':'; blanks, line breaks, NUL and other control
// bytes would let it end the line early or start another header.
bool IsHeaderName(std::string_view name) {
  // The loop below would accept an empty name, so it is refused here.
  if (name.empty()) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 33 || byte > 126 || c == ':') return false;
  }
  return true;
}

// A value may hold anything but CR, LF and NUL, which would end the line or the text early; values
// often come from server answers (tokens, entity tags), so they must not inject lines.
bool IsHeaderValue(std::string_view value) {
  // The length 3 is needed: built from the bare literal, the view would stop at the NUL and search
  // for CR and LF only.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

UrlRequest::UrlRequest(UrlRequestCore* core) : HandleObject(core) {}

UrlRequestCore* UrlRequest::Core() const {
  // The downcast holds because objects registered under the request kind are UrlRequestCore
  // objects, as CreateUrlRequest makes them.
  return static_cast<UrlRequestCore*>(Resolve(VtWebToolsCore::RequestKind()));
}

std::int32_t UrlRequest::SetUrl(const char* url, std::uint32_t port) {
  UrlRequestCore* core = Core();
  return core ? core->SetUrl(url, port) : kErrorInvalidHandle;
}

std::int32_t UrlRequest::SetData(const std::string& data) {
  UrlRequestCore* core = Core();
  return core ? core->SetData(data) : kErrorInvalidHandle;
}

std::int32_t UrlRequest::SetMethod(std::int32_t method) {
  UrlRequestCore* core = Core();
  return core ? core->SetMethod(method) : kErrorInvalidHandle;
}

std::int32_t UrlRequest::AddHeader(const char* name, const char* value) {
  UrlRequestCore* core = Core();
  if (!core) return kErrorInvalidHandle;
  // Null must be caught before the call, since building a string_view from a null pointer is
  // undefined. An unresolved handle is reported ahead of a null argument.
  if (!name || !value) return kErrorInvalidArgument;
  return core->AddHeader(name, value);
}

std::int32_t UrlRequest::AddHeader(const char* name, const std::string& value) {
  UrlRequestCore* core = Core();
  if (!core) return kErrorInvalidHandle;
  if (!name) return kErrorInvalidArgument;
  return core->AddHeader(name, value);
}

std::int32_t UrlRequest::AddHeader(const std::string& name, const std::string& value) {
  UrlRequestCore* core = Core();
  return core ? core->AddHeader(name, value) : kErrorInvalidHandle;
}

std::int32_t UrlRequest::AddParameter(const char* name, const std::string& value) {
  UrlRequestCore* core = Core();
  return core ? core->AddParameter(name, value) : kErrorInvalidHandle;
}

std::int32_t UrlRequest::AddParameter(const std::string& name, const std::string& value) {
  return AddParameter(name.c_str(), value);
}

UrlRequestCore::UrlRequestCore(const UrlRequest::CreationSettings& settings)
    : downloadPath_(settings.downloadPath), priority_(settings.priority) {}

// libcurl does not copy the header list it is given, so the list lives as long as the request or
// until the next Prepare replaces it. Freeing a null list does nothing.
UrlRequestCore::~UrlRequestCore() { curl_slist_free_all(preparedHeaders_); }

std::int32_t UrlRequestCore::SetUrl(const char* url, std::uint32_t port) {
  MutexLock lock(lock_);
  if (Sending()) return kErrorBusySending;
  if (!url) return kErrorInvalidArgument;
  url_ = url;
  port_ = port;
  // Makes a finished request sendable again too, as Prepare accepts no state but ready; data,
  // method and headers stay as they were.
  state_ = kStateReady;
  return kSuccess;
}

std::int32_t UrlRequestCore::SetData(const std::string& data) {
  MutexLock lock(lock_);
  if (Sending()) return kErrorBusySending;
  // Replaces the whole string, including parameters added before. SetData("a=1") followed by
  // AddParameter("b", "2") leaves "a=1&b=2"; in the reverse order only "a=1" remains.
  data_ = data;
  return kSuccess;
}

std::int32_t UrlRequestCore::SetMethod(std::int32_t method) {
  MutexLock lock(lock_);
  if (Sending()) return kErrorBusySending;
  method_ = method;
  return kSuccess;
}

std::int32_t UrlRequestCore::AddHeader(std::string_view name, std::string_view value) {
  MutexLock lock(lock_);
  // Checked ahead of the state, so a malformed header is reported as such even during a transfer.
  if (!IsHeaderName(name) || !IsHeaderValue(value)) return kErrorInvalidArgument;
  if (Sending()) return kErrorBusySending;
  std::string line;
  line.reserve(name.size() + 2 + value.size());
  line.append(name).append(": ").append(value);
  headerLines_.push_back(std::move(line));
  return kSuccess;
}

std::int32_t UrlRequestCore::AddParameter(const char* name, const std::string& value) {
  MutexLock lock(lock_);
  if (!name) return kErrorInvalidArgument;
  if (Sending()) return kErrorBusySending;
  if (!data_.empty()) data_ += '&';
  data_ += name;
  data_ += '=';
  data_ += value;
  return kSuccess;
}

void UrlRequestCore::SetUserAgent(const std::string& userAgent) {
  MutexLock lock(lock_);
  // Needs no sending check: the prepared list holds its own copy of the line, so a change here
  // shows at the next Prepare.
  userAgentLine_ = "User-Agent: " + userAgent;
}

bool UrlRequestCore::Prepare(CURL* easy) {
  MutexLock lock(lock_);
  if (state_ != kStateReady || !easy) return false;
  const bool dataInQuery =
      method_ == UrlRequest::kMethodGet || method_ == UrlRequest::kMethodHead || method_ == UrlRequest::kMethodDelete;
  transferUrl_ = dataInQuery && !data_.empty() ? url_ + "?" + data_ : url_;
  curl_easy_setopt(easy, CURLOPT_URL, transferUrl_.c_str());
  // Asked once, so the redaction and formatting are skipped when nobody listens.
  const bool logged = LogListened();
  if (logged)
    Log(kLogRequest, kUnit, __LINE__, FormatArgs_CStr(VTWT_TEXT("URL {}"), RedactSecrets(transferUrl_).c_str()));
  if (port_ != 0) {
    if (logged) Log(kLogRequest, kUnit, __LINE__, FormatArgs_Unsigned(VTWT_TEXT("port {}"), port_));
    curl_easy_setopt(easy, CURLOPT_PORT, static_cast<long>(port_));
  }
  // Clears any custom verb, which would otherwise override the method chosen below.
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
  switch (method_) {
    case UrlRequest::kMethodGet:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      break;
    case UrlRequest::kMethodPost:
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The explicit size lets the body contain NUL bytes; without it libcurl would measure the
      // text with strlen. POSTFIELDS keeps only the pointer, so data_ must not change until the
      // transfer ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data_.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data_.data());
      break;
    case UrlRequest::kMethodHead:
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      break;
    case UrlRequest::kMethodDelete:
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case UrlRequest::kMethodPut:
      // POSTFIELDS makes libcurl build a POST; the custom verb only changes the word in the
      // request line to PUT.
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data_.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data_.data());
      break;
    default:
      break;
  }
  // The old list can go because the state is ready, so no transfer of this request is using it.
  curl_slist_free_all(preparedHeaders_);
  preparedHeaders_ = nullptr;
  for (const std::string& line : headerLines_) preparedHeaders_ = curl_slist_append(preparedHeaders_, line.c_str());
  if (!userAgentLine_.empty()) preparedHeaders_ = curl_slist_append(preparedHeaders_, userAgentLine_.c_str());
  if (preparedHeaders_) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, preparedHeaders_);
  // Set under the same lock as the check at the top, so of two connections preparing at once only
  // one succeeds.
  state_ = kStateSending;
  return true;
}

std::string UrlRequestCore::GetTransferUrl() {
  MutexLock lock(lock_);
  return transferUrl_;
}

bool UrlRequestCore::IsHttps() {
  MutexLock lock(lock_);
  constexpr std::string_view scheme = "https:";
  return transferUrl_.size() >= scheme.size() && strncasecmp(transferUrl_.c_str(), scheme.data(), scheme.size()) == 0;
}

std::uint32_t UrlRequestCore::GetState() {
  MutexLock lock(lock_);
  return state_;
}

void UrlRequestCore::SetState(std::uint32_t state) {
  MutexLock lock(lock_);
  // Unconditional, so it can end the sending state, which SetStateUnlessSending cannot; doing so
  // reopens the buffers libcurl reads to changes.
  state_ = state;
}

void UrlRequestCore::SetStateUnlessSending(std::uint32_t state) {
  MutexLock lock(lock_);
  if (!Sending()) state_ = state;
}

std::string UrlRequestCore::GetData() {
  MutexLock lock(lock_);
  return data_;
}

std::int32_t UrlRequestCore::GetMethod() {
  MutexLock lock(lock_);
  return method_;
}

}  // namespace vtwebtools
