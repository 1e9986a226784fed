#pragma once
// A URL request: one HTTP exchange before it is sent: method, URL and an optional port, a data
// string that becomes the query (GET, HEAD, DELETE) or the body (POST, PUT), and header lines.
// Callers hold it through the copyable handle UrlRequest, made by VtWebTools::CreateUrlRequest;
// the object behind it is a UrlRequestCore, reference-counted and found through the handle manager.
// A connection applies it to its easy handle with Prepare and holds a reference while the transfer
// runs; while it is being sent every change is refused.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"

namespace vtwebtools {

class UrlRequestCore;
class VtWebToolsCore;

class UrlRequest : public HandleObject {
 public:
  // Fixed when the request is made: a file that receives the body (empty: none) and the priority
  // of the request's transfer job in its task group.
  struct CreationSettings {
    std::string downloadPath;
    std::uint32_t priority = 0;
  };

  enum Method : std::int32_t {
    kMethodGet = 1,
    kMethodPost = 2,
    kMethodHead = 3,
    kMethodDelete = 4,
    kMethodPut = 5,
  };

  UrlRequest() = default;

  // Every operation answers -100001 when the handle does not resolve and -100004, changing
  // nothing, while the request is being sent.
  // Stores the URL and port (0: the URL's own) and makes the request ready; -100002 for a null URL.
  std::int32_t SetUrl(const char* url, std::uint32_t port);
  std::int32_t SetData(const std::string& data);
  // Any code is kept; one that names no method sends libcurl's default (GET).
  std::int32_t SetMethod(std::int32_t method);
  // Appends the line name ": " value; an earlier line of that name stays (both are sent, in order).
  // -100002, changing nothing, when either is null, the name is empty or holds ':', a blank or
  // another byte outside 33..126, or the value holds CR, LF or NUL (IsHeaderName, IsHeaderValue).
  std::int32_t AddHeader(const char* name, const char* value);
  std::int32_t AddHeader(const char* name, const std::string& value);
  std::int32_t AddHeader(const std::string& name, const std::string& value);
  // Appends "&" (unless the data is empty), the name, "=" and the value, escaping nothing: callers
  // percent-encode where needed. -100002 for a null name.
  std::int32_t AddParameter(const char* name, const std::string& value);
  std::int32_t AddParameter(const std::string& name, const std::string& value);

 private:
  friend class UrlConnection;
  friend class VtWebToolsCore;
  explicit UrlRequest(UrlRequestCore* core);
  UrlRequestCore* Core() const;
};

// Whether a header line can be built from the name and value without it ending early or starting
// another line.
bool IsHeaderName(std::string_view name);
bool IsHeaderValue(std::string_view value);

class UrlRequestCore final : public ReferenceCounted {
 public:
  enum State : std::uint32_t {
    kStateNew = 1,
    kStateReady = 2,  // a URL has been set, or the last transfer ended below status 400
    kStateSending = 3,
    kStateDone = 4,  // the last transfer failed, was cancelled, or ended with status 400 or more
  };

  explicit UrlRequestCore(const UrlRequest::CreationSettings& settings);
  ~UrlRequestCore() override;

  // Nobody references the request.
  bool CanBeReleased() override { return ReferenceCount() == 0; }

  // The handle operations, each under the request's lock.
  std::int32_t SetUrl(const char* url, std::uint32_t port);
  std::int32_t SetData(const std::string& data);
  std::int32_t SetMethod(std::int32_t method);
  std::int32_t AddHeader(std::string_view name, std::string_view value);
  std::int32_t AddParameter(const char* name, const std::string& value);

  // The User-Agent line the connection sends with the request, set at every start: it replaces
  // the one an earlier start set, so a restarted request still sends one.
  void SetUserAgent(const std::string& userAgent);
  // Applies the request to a freshly reset easy handle when it is ready: URL (with the data as
  // query for GET, HEAD and DELETE), port, method, body and header lines, and marks it as being
  // sent. False, setting nothing, in any other state, so one request is never sent by two
  // connections at once. libcurl keeps pointers to the body and header lines, which stay valid
  // because no change is allowed while the request is being sent.
  bool Prepare(CURL* easy);

  // Whether the prepared transfer's URL names https (in any letter case).
  bool IsHttps();
  // The prepared transfer's URL (the data in its query where the method puts it there).
  std::string GetTransferUrl();
  std::uint32_t GetState();
  void SetState(std::uint32_t state);
  // Sets the state unless the request is being sent (by some connection).
  void SetStateUnlessSending(std::uint32_t state);
  // The data string and method, for the transfer's debug record.
  std::string GetData();
  std::int32_t GetMethod();
  const std::string& GetDownloadPath() const { return downloadPath_; }
  std::uint32_t GetPriority() const { return priority_; }

 private:
  bool Sending() const { return state_ == kStateSending; }

  Mutex lock_;
  std::string url_;
  std::uint32_t port_ = 0;
  std::string data_;
  std::int32_t method_ = UrlRequest::kMethodGet;
  std::uint32_t state_ = kStateNew;
  std::vector<std::string> headerLines_;   // as added
  std::string userAgentLine_;              // empty: none
  std::string transferUrl_;                // as prepared
  curl_slist* preparedHeaders_ = nullptr;  // the lines of the prepared transfer, owned
  const std::string downloadPath_;
  const std::uint32_t priority_;
};

}  // namespace vtwebtools
