#pragma once
// One call of the commerce client to the commerce server: its URL and form query, its two outcome
// handlers and the transfer it creates on its first step. Once the transfer is final, exactly one
// handler gets the status and the body. A prepared response, when held, is delivered through the
// handler its flag names instead, and then no transfer is made at all: nothing of the call leaves
// the device when its answer is canned.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Legal/HttpRequest.h"
#include "Legal/Legislation.h"

namespace Legal {

class CommerceRequest {
 public:
  using Handler = std::function<void(std::int32_t status, const std::string& body)>;

  CommerceRequest() = default;
  ~CommerceRequest();
  CommerceRequest(const CommerceRequest&) = delete;
  CommerceRequest& operator=(const CommerceRequest&) = delete;

  void SetUrl(std::string url) { url_ = std::move(url); }
  // Sent as POST fields; empty when the query travels in the URL.
  void SetQuery(std::string query) { query_ = std::move(query); }
  void SetSuccessHandler(Handler handler) { success_ = std::move(handler); }
  void SetFailureHandler(Handler handler) { failure_ = std::move(handler); }
  // Replaces (and destroys) one already held.
  void SetPreparedResponse(std::unique_ptr<PreparedResponse> prepared);

  const std::string& Url() const { return url_; }
  const std::string& Query() const { return query_; }

  // Advances the call by the milliseconds since the previous step; the first creates the transfer.
  void Step(std::uint64_t elapsedMs);
  // Waits at most timeoutMs for the transfer to move (at once when it has nothing to wait for).
  void Wait(std::int32_t timeoutMs);
  // True once the call has finished and its one handler has been called.
  bool Poll();

  // The transfer's time-out.
  static constexpr std::uint64_t kTimeoutMs = 10000;

 private:
  void Deliver(bool succeeded, std::int32_t status, const std::string& body);

  std::string url_;
  std::string query_;
  Handler success_;
  Handler failure_;
  std::unique_ptr<HttpRequest> transfer_;
  std::unique_ptr<PreparedResponse> prepared_;
  bool finished_ = false;
};

}  // namespace Legal
