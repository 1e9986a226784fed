#pragma once
// The promotion server's HTTP exchanges (the redirect query's GET, the report's POST) over the HTTP
// layer. Each ends once, on the main thread (kiv::MainThreadQueue), with its answer or its failure;
// transfers are polled from the queue while any runs. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vtwebtools/VtWebTools.h"

class PromotionHttp {
 public:
  struct Answer {
    bool ok = false;          // an answer of status 2xx arrived
    std::int64_t status = 0;  // the answer's status; 0 without one
    std::string body;         // the answer's body (up to the request's cap)
  };
  using Done = std::function<void(const Answer& answer)>;
  struct Request {
    std::string url;
    bool post = false;
    std::string body;                      // the POST body
    std::uint32_t timeoutSeconds = 60;     // connect and whole-transfer limit
    std::uint64_t maxAnswerBytes = 65536;  // a longer answer fails
  };

  static PromotionHttp& Instance();
  PromotionHttp() = default;
  ~PromotionHttp();
  PromotionHttp(const PromotionHttp&) = delete;
  PromotionHttp& operator=(const PromotionHttp&) = delete;

  // Starts the exchange; a request that cannot start ends as failed at the next poll.
  void Send(const Request& request, Done done);
  // Transfers still running.
  std::size_t Running() const { return transfers_.size(); }

 private:
  struct Transfer {
    vtwebtools::UrlConnection connection;
    Done done;
    bool started = false;
  };
  void Poll();
  void SchedulePoll();

  vtwebtools::VtWebTools http_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  bool pollScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
