#include "promotion/PromotionHttp.h"

#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "thread/MainThreadQueue.h"

namespace {
constexpr std::int64_t kPollMicros = 10000;
}

PromotionHttp& PromotionHttp::Instance() {
  static PromotionHttp instance;
  return instance;
}

PromotionHttp::~PromotionHttp() {
  *alive_ = false;
  for (auto& transfer : transfers_)
    if (transfer->connection.IsHandleValid()) transfer->connection.CancelRequest();
  transfers_.clear();
}

void PromotionHttp::Send(const Request& request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->done = std::move(done);
  if (!http_.IsInitialized()) http_.Initialize(vtwebtools::VtWebToolsSettings());
  vtwebtools::UrlConnection::CreationSettings settings;
  settings.connectTimeout = request.timeoutSeconds;
  settings.transferDeadline = request.timeoutSeconds;
  settings.maxBodyBytes = request.maxAnswerBytes;
  settings.caCertificatePath = kiv::PlatformConfig::Instance().onlineCaCertificatePath;
  transfer->connection = http_.CreateUrlConnectionWithSettings(settings);
  vtwebtools::UrlRequest urlRequest = http_.CreateUrlRequest();
  if (transfer->connection.IsHandleValid() && urlRequest.IsHandleValid()) {
    urlRequest.SetMethod(request.post ? vtwebtools::UrlRequest::kMethodPost : vtwebtools::UrlRequest::kMethodGet);
    urlRequest.SetUrl(request.url.c_str(), 0);
    if (request.post) {
      urlRequest.AddHeader("Content-Type", "application/x-www-form-urlencoded");
      urlRequest.SetData(request.body);
    }
    transfer->started = transfer->connection.StartRequest(urlRequest) == 0;
  }
  if (urlRequest.IsHandleValid()) urlRequest.Release();
  transfers_.push_back(std::move(transfer));
  SchedulePoll();
}

void PromotionHttp::SchedulePoll() {
  if (pollScheduled_) return;
  pollScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  kiv::MainThreadQueue::Instance().PostAfter(kPollMicros, [this, alive] {
    if (alive.expired()) return;
    pollScheduled_ = false;
    Poll();
  });
}

void PromotionHttp::Poll() {
  std::vector<std::pair<Done, Answer>> ended;
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    Transfer& transfer = **it;
    vtwebtools::UrlConnection& connection = transfer.connection;
    if (transfer.started && connection.IsHandleValid() && connection.IsRunning()) {
      ++it;
      continue;
    }
    Answer answer;
    if (transfer.started && connection.IsHandleValid() && !connection.IsCompleted()) {
      const vtwebtools::UrlResponse response = connection.GetUrlResponse();
      if (response.IsHandleValid()) {
        answer.status = response.GetResponseCode();
        response.GetData(answer.body);
        answer.ok = answer.status >= 200 && answer.status < 300;
      }
    }
    ended.emplace_back(std::move(transfer.done), std::move(answer));
    it = transfers_.erase(it);
  }
  if (!transfers_.empty()) SchedulePoll();
  // The callbacks may start new exchanges.
  for (auto& [done, answer] : ended)
    if (done) done(answer);
}
