/*
 * Drives one HTTP call through repeated Step, Wait and Poll calls until Deliver passes the status
 * and body to a handler. A prepared response turns Step and Wait into no-ops, and the next Poll
 * delivers it. finished_ makes later calls harmless.
 */
#include "Legal/CommerceRequest.h"

#include <chrono>
#include <thread>
#include <utility>

namespace Legal {

CommerceRequest::~CommerceRequest() {
  if (transfer_) transfer_->Release();
}

void CommerceRequest::SetPreparedResponse(std::unique_ptr<PreparedResponse> prepared) {
  prepared_ = std::move(prepared);
}

void CommerceRequest::Step(std::uint64_t elapsedMs) {
  if (prepared_ || finished_) return;
  if (!transfer_) {
    transfer_ = std::make_unique<HttpRequest>(url_, query_, kTimeoutMs, HttpRequest::kPostWhenData);
  }
  transfer_->Update(elapsedMs);
}

void CommerceRequest::Wait(std::int32_t timeoutMs) {
  if (prepared_ || finished_) return;
  if (transfer_ && !transfer_->IsFinal()) {
    transfer_->Wait(timeoutMs);
  } else if (!transfer_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
}

bool CommerceRequest::Poll() {
  if (finished_) return true;
  if (prepared_) {
    if (transfer_) transfer_->Release();
    Deliver(prepared_->succeeded != 0, prepared_->status, prepared_->body);
    return true;
  }
  if (!transfer_) return false;
  switch (transfer_->GetState()) {
    case HttpRequest::PERFORM:
    case HttpRequest::RUNNING:
      return false;
    case HttpRequest::DONE:
      Deliver(true, transfer_->HttpStatus(), transfer_->ResponseBody());
      return true;
    case HttpRequest::FAILED:
    case HttpRequest::HTTP_ERROR:
    case HttpRequest::CLOSED:
      break;
  }
  // The three failure states share this path, with whatever status and body the transfer holds.
  Deliver(false, transfer_->HttpStatus(), transfer_->ResponseBody());
  return true;
}

void CommerceRequest::Deliver(bool succeeded, std::int32_t status, const std::string& body) {
  // Set before the handler runs, so a Poll made from inside it returns true instead of delivering
  // a second time.
  finished_ = true;
  const Handler& handler = succeeded ? success_ : failure_;
  if (handler) handler(status, body);
}

}  // namespace Legal
