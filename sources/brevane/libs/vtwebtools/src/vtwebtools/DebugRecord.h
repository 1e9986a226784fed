#pragma once
// The debug record of one transfer, written by connections made with the debugRecord setting: a
// JSON object with what was requested ("request"), how long each phase took ("timing", seconds)
// and, for transfers that succeeded, what came back ("response"). Secrets in URLs, request data,
// header values and bodies are blanked (Redaction.h).
#include <curl/curl.h>
#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vtwebtools {

class UrlResponseCore;

class TransferDebugRecord {
 public:
  // "timestamp" (seconds since 1970, as text), "vtwebtools_instance", "request" (the method, the
  // members of the final URL, "data") and "timing", read from the easy handle after its transfer.
  void Begin(CURL* easy, const std::string& instanceName, std::int32_t method, const std::string& data);
  // One received header pair, under "response"/"headers".
  void AddHeader(const std::string& name, const std::string& value);
  // "code" and, by content type and status, the body ("data" and "data_size", or "error_msg").
  void AddResponse(const UrlResponseCore& response);
  // The record as compact JSON text ending in a line feed.
  std::string Text() const;

  const Json::Value& Root() const { return root_; }

 private:
  Json::Value root_;
};

// Receives the text of every transfer's debug record while it is installed, also of connections made
// without the debugRecord setting, on the thread that ran the transfer: a test reads what the
// records would show without changing how the connections are made.
class DebugRecordSink {
 public:
  virtual ~DebugRecordSink() = default;
  virtual void Write(const std::string& text) = 0;
};
// Installs a sink (null: none). The sink must stay alive until it is replaced and no transfer ends
// through it any more.
void SetDebugRecordSink(DebugRecordSink* sink);
DebugRecordSink* GetDebugRecordSink();

// The members of a URL: "protocol" ("https", "http" or "UNKNOWN") and, for the first two, "path"
// (from the first '/' of the authority on), "authority" (up to that '/'), "host" and "port".
void AddUrlMembers(std::string_view url, Json::Value& object);

}  // namespace vtwebtools
