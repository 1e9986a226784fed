#pragma once
// The promotion server's HTTP exchanges (the redirect query's GET, the report's POST) over the HTTP
// layer. Each ends once, on the main thread (kiv::MainThreadQueue), with its answer or its failure;
// transfers are polled from the queue while any runs, and a transfer's end wakes a poll at the
// next drain. Main thread only.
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

  // Starts the exchange; a request that cannot start ends as failed at the next poll. Answers the
  // exchange's number, for Cancel (never 0).
  std::uint64_t Send(const Request& request, Done done);
  // Stops the exchange and drops its callback, which is then never called; nothing when it ended.
  void Cancel(std::uint64_t id);
  // Transfers still running.
  std::size_t Running() const { return transfers_.size(); }

 private:
  struct Transfer {
    vtwebtools::UrlConnection connection;
    Done done;
    std::uint64_t id = 0;
    bool started = false;
  };
  void Poll();
  void SchedulePoll();
  // The HTTP layer's report of a transfer's end, on its worker thread.
  static void TransferEnded(void* context);

  vtwebtools::VtWebTools http_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::weak_ptr<char> scheduledPoll_;  // held by the poll waiting in the queue
  std::uint64_t lastId_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
