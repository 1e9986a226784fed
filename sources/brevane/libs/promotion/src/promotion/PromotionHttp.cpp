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
  // No worker reports an end into this object any more.
  if (http_.IsInitialized()) http_.Terminate();
}

std::uint64_t PromotionHttp::Send(const Request& request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->done = std::move(done);
  transfer->id = ++lastId_;
  if (!http_.IsInitialized()) {
    vtwebtools::VtWebToolsSettings layer;
    // A transfer's end wakes a poll at the next drain instead of the poll's period.
    layer.transferEnded = &PromotionHttp::TransferEnded;
    layer.transferEndedContext = this;
    http_.Initialize(layer);
  }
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
  const std::uint64_t id = transfer->id;
  transfers_.push_back(std::move(transfer));
  SchedulePoll();
  return id;
}

void PromotionHttp::Cancel(std::uint64_t id) {
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if ((*it)->id != id) continue;
    if ((*it)->connection.IsHandleValid()) (*it)->connection.CancelRequest();
    transfers_.erase(it);
    return;
  }
}

void PromotionHttp::SchedulePoll() {
  // The queued poll holds the token: a queue cleared meanwhile (tests, shutdown) drops it, and the
  // next exchange schedules a poll again instead of waiting for one that never comes.
  if (!scheduledPoll_.expired()) return;
  auto token = std::make_shared<char>();
  scheduledPoll_ = token;
  std::weak_ptr<bool> alive = alive_;
  kiv::MainThreadQueue::Instance().PostAfter(kPollMicros, [this, alive, token]() mutable {
    token.reset();
    if (alive.expired()) return;
    Poll();
  });
}

void PromotionHttp::TransferEnded(void* context) {
  // On the HTTP layer's worker: alive_ is never reassigned, so its copy is safe here.
  auto* self = static_cast<PromotionHttp*>(context);
  std::weak_ptr<bool> alive = self->alive_;
  kiv::MainThreadQueue::Instance().PostAfter(0, [self, alive] {
    if (!alive.expired()) self->Poll();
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
