#include "Legal/HttpRequest.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "Legal/Fmt.h"
#include "Legal/Log.h"
#include "core/PlatformConfig.h"

namespace Legal {
namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kAcceptEncoding = "gzip;q=1.0, deflate;q=1.0, identity;q=0.5, *;q=0";

bool IsLoopbackAddress(const char* ip) {
  if (ip == nullptr) return false;
  const std::string_view text(ip);
  return text.starts_with("127.") || text == "::1" || text.starts_with("::ffff:127.");
}

bool IsPlainHttp(CURL* easy) {
  const char* scheme = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme != nullptr) {
    return strcasecmp(scheme, "http") == 0;
  }
  const char* url = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) {
    return strncasecmp(url, "https://", 8) != 0;
  }
  return true;
}

// Before each request is sent on its connection, the first and every redirect: plain http only to
// a loopback peer, so nothing on the way can read the query or answer in the server's place.
int CheckPeer(void* easy, char* primaryIp, char*, int, int) {
  if (IsPlainHttp(static_cast<CURL*>(easy)) && !IsLoopbackAddress(primaryIp)) {
    LEGAL_LOG("[Legal] - HttpRequest refuses plain http to {}", primaryIp == nullptr ? "" : primaryIp);
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// The CA file as the trust store was built from it: its path and its bytes (a few kilobytes), so
// that a file replaced in place is read again.
std::string FileStamp(const std::string& path) {
  std::string stamp = path;
  if (path.empty()) return stamp;
  std::ifstream file(path, std::ios::binary);
  stamp += '\n';
  stamp.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return stamp;
}

// The trust store of every transfer: the system's certificate authorities and the online services'
// CA file. Reading the system's bundle costs far more than a handshake on a near server, so the
// store is built once and again only when the CA file changes; each transfer's TLS context holds a
// reference of its own.
X509_STORE* TrustStore() {
  static std::mutex lock;
  static X509_STORE* store = nullptr;
  static std::string builtFor;
  const std::string path = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
  const std::string stamp = FileStamp(path);
  std::lock_guard<std::mutex> hold(lock);
  if (store == nullptr || builtFor != stamp) {
    X509_STORE* fresh = X509_STORE_new();
    if (fresh == nullptr || X509_STORE_set_default_paths(fresh) != 1 ||
        (!path.empty() && X509_STORE_load_file(fresh, path.c_str()) != 1)) {
      LEGAL_LOG("[Legal] - HttpRequest cannot read the CA file {}", path);
      X509_STORE_free(fresh);
      return nullptr;
    }
    X509_STORE_free(store);
    store = fresh;
    builtFor = stamp;
  }
  return X509_STORE_up_ref(store) == 1 ? store : nullptr;
}

CURLcode UseTrustStore(CURL*, void* context, void*) {
  X509_STORE* store = TrustStore();
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  // The context takes the reference.
  SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(context), store);
  return CURLE_OK;
}

}  // namespace

HttpRequest::HttpRequest(std::string url, std::string data, std::uint64_t timeoutMs, std::int32_t kind,
                         std::vector<std::string> headerLines)
    : url_(std::move(url)), data_(std::move(data)), timeoutMs_(timeoutMs) {
  answerCap_ = kiv::PlatformConfig::Instance().legalMaxAnswerBytes;
  multi_ = curl_multi_init();
  if (multi_ == nullptr) return;
  easy_ = curl_easy_init();
  if (easy_ == nullptr) {
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    return;
  }
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  // The trust store comes from UseTrustStore, not from files libcurl would read for each transfer.
  curl_easy_setopt(easy_, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(easy_, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  curl_easy_setopt(easy_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &UseTrustStore);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // From https a redirect may only stay on https; from a plain (loopback) address the peer check
  // below judges every hop.
  const bool plainOrigin = strncasecmp(url_.c_str(), "http://", 7) == 0;
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, plainOrigin ? "http,https" : "https");
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CheckPeer);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, easy_);
  switch (kind) {
    case kPostWhenData:
      curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
      if (!data_.empty()) {
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, data_.c_str());
      }
      break;
    case kQueryInUrl:
      url_ += "?";
      url_ += data_;
      curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
      break;
    case kPost:
      curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data_.size()));
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, data_.c_str());
      break;
    default:
      break;
  }
  if (!headerLines.empty()) {
    headerLines_ = std::move(headerLines);
    for (const std::string& line : headerLines_) {
      curl_slist* grown = curl_slist_append(headers_, line.c_str());
      if (grown != nullptr) headers_ = grown;
    }
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  }
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_.data());
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT, 0L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, 0L);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpRequest::Receive);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, 0L);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
    Release();
    return;
  }
  state_ = PERFORM;
}

HttpRequest::~HttpRequest() { Release(); }

std::size_t HttpRequest::Receive(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const std::size_t bytes = size * count;
  if (request->responseBody_.size() + bytes > request->answerCap_) {
    // Answering fewer bytes than given ends the transfer with a write error.
    request->capReached_ = true;
    return 0;
  }
  request->responseBody_.append(data, bytes);
  return bytes;
}

void HttpRequest::SetError(const std::string& text) {
  const std::size_t length = std::min(text.size(), errorText_.size() - 1);
  std::fill(errorText_.begin(), errorText_.end(), '\0');
  std::memcpy(errorText_.data(), text.data(), length);
}

void HttpRequest::Update(std::uint64_t elapsedMs) {
  if (IsFinal()) return;
  if (timeoutMs_ != 0) {
    elapsedMs_ += elapsedMs;
    if (elapsedMs_ > timeoutMs_) {
      SetError(Fmt("Timeout! queryTime = {} ms, timeout = {} ms", elapsedMs_, timeoutMs_));
      state_ = FAILED;
      return;
    }
  }
  const CURLMcode performed = curl_multi_perform(multi_, &running_);
  if (performed != CURLM_OK) {
    SetError(curl_multi_strerror(performed));
    state_ = FAILED;
    return;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
      Finish(static_cast<std::int32_t>(message->data.result));
      return;
    }
  }
  state_ = RUNNING;
}

void HttpRequest::Finish(std::int32_t curlCode) {
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  httpStatus_ = static_cast<std::int32_t>(status);
  if (capReached_) {
    SetError(Fmt("answer above {} bytes", answerCap_));
    LEGAL_LOG("[Legal] - HttpRequest answer above the cap of {} bytes", answerCap_);
  } else if (curlCode != CURLE_OK && errorText_[0] == '\0') {
    SetError(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
  }
  state_ = capReached_ ? FAILED : Judge(curlCode, httpStatus_);
}

HttpRequest::State HttpRequest::Judge(std::int32_t curlCode, std::int32_t status) {
  if (curlCode != CURLE_OK) return FAILED;
  if (status >= 400) return HTTP_ERROR;
  if (status < 100) return FAILED;
  return DONE;
}

void HttpRequest::Wait(std::int32_t timeoutMs) {
  if (IsFinal() || timeoutMs <= 0) return;
  curl_multi_poll(multi_, nullptr, 0, timeoutMs, nullptr);
}

void HttpRequest::Release() {
  if (state_ == CLOSED && multi_ == nullptr && easy_ == nullptr) return;
  if (multi_ != nullptr && easy_ != nullptr) curl_multi_remove_handle(multi_, easy_);
  if (easy_ != nullptr) {
    curl_easy_reset(easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (multi_ != nullptr) {
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }
  if (headers_ != nullptr) {
    curl_slist_free_all(headers_);
    headers_ = nullptr;
  }
  state_ = CLOSED;
}

}  // namespace Legal
