/*
 * Carries a task from start through retries to its end, and ties request callbacks to the attempt
 * that made them. Start calls Execute, which sends through Send; the answer comes back through
 * OnResponse or OnResult, and these, like FinishNow, end in Finish. Finish either arms the
 * back-off, so that a later Retry starts again, or settles the state and calls OnFinished.
 */
#include "Online/Tasks/OnlineTask.h"

#include <utility>

#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"

namespace {
const char* StateName(std::int32_t state) {
  switch (state) {
    case OnlineTask::kIdle:
      return "idle";
    case OnlineTask::kStarted:
      return "started";
    case OnlineTask::kDone:
      return "done";
    case OnlineTask::kFailed:
      return "failed";
    default:
      return "";
  }
}
}  // namespace

OnlineTask::OnlineTask(std::string name) : name_(std::move(name)) {}

OnlineTask::~OnlineTask() = default;

// The state is set before Execute because Execute may finish on the spot; setting it afterwards
// would overwrite kDone or kFailed.
void OnlineTask::Start() {
  state_ = kStarted;
  backoff_.busy = true;
  LogState();
  Execute();
}

void OnlineTask::Retry() {
  // The queue may call this while the wait is still running, and then nothing happens.
  if (!backoff_.IsExpired()) return;
  ++backoff_.attempt;
  backoff_.armed = false;
  Start();
}

// resultCode_ must be set before the call, since IsSucceeded and IsRetryable judge by it.
void OnlineTask::Finish(const std::string& errorText) {
  errorText_ = errorText;
  backoff_.busy = false;
  if (IsSucceeded()) {
    backoff_.succeeded = true;
    backoff_.Reset();
    state_ = kDone;
  } else {
    KIV_LOG(kiv::kLogInfo72, "[OnlineTask] '%s' error[%d]: '%s'", name_.c_str(), resultCode_, errorText_.c_str());
    const bool retryable = IsRetryable();
    KIV_LOG(kiv::kLogInfo72, "[OnlineTask] is need to retry: '%s', retry count: %d, max retry count: %d ",
            retryable ? "true" : "false", backoff_.attempt, kMaxRetries);
    // Were kMaxRetries 3, a failure at attempt 2 would arm another wait and one at attempt 3 would
    // be final.
    if (retryable && backoff_.attempt <= kMaxRetries - 1) {
      // The state stays kStarted, which is what makes the queue call Retry later; OnFinished is
      // not called for this attempt.
      backoff_.Arm(true);
      return;
    }
    state_ = kFailed;
  }
  // Comes after the state is settled, because overrides read state_ to decide whether to write
  // their output.
  OnFinished();
  LogState();
}

void OnlineTask::LogState() const {
  KIV_LOG(kiv::kLogInfo72, "[OnlineTask] '%s', state: `%s`, resultCode: %d", name_.c_str(), StateName(state_),
          resultCode_);
}

NyraRequestTask::NyraRequestTask(const std::string& nameText, std::int32_t accountType)
    : OnlineTask("hbr:" + nameText), accountType_(accountType), link_(std::make_shared<Link>()) {}

// Callbacks share the link and can outlive the task; a null task makes them do nothing.
NyraRequestTask::~NyraRequestTask() { link_->task = nullptr; }

void NyraRequestTask::Start() {
  // Whatever the previous attempt still has on its way is cut off from this one.
  link_->task = nullptr;
  // A new link, not the old one reused: callbacks of the earlier attempt hold the old link and
  // would otherwise reach the task again.
  link_ = std::make_shared<Link>();
  link_->task = this;
  OnlineTask::Start();
}

NyraRequest NyraRequestTask::MakeRequest() {
  NyraRequest request;
  // Binds the request to the current attempt, so it has to be made after Start has replaced the
  // link.
  const std::shared_ptr<Link> link = link_;
  request.SetCallback(
      [link](NyraRequest& done) {
        if (link->task) link->task->OnResponse(done);
      },
      this, false);
  return request;
}

NyraCallback NyraRequestTask::ResultCallback() {
  const std::shared_ptr<Link> link = link_;
  return [link](std::int32_t opCode, const std::string& text, std::int32_t code, void*) {
    if (link->task) link->task->OnResult(opCode, text, code);
  };
}

void NyraRequestTask::Send(const std::function<std::int32_t(Nyra& client)>& call) {
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  // A result of 0 means the answer will come through a callback; any other code ends the attempt
  // here. The local shared pointer keeps the client alive during the call.
  const std::int32_t code = client ? call(*client) : NyraResult::kClientGone;
  if (code != 0) FinishNow(code);
}

void NyraRequestTask::FinishNow(std::int32_t code) {
  // The attempt is over: a callback the refused call may still make belongs to nobody.
  link_->task = nullptr;
  resultCode_ = code;
  Finish("");
}

void NyraRequestTask::OnResponse(NyraRequest& request) {
  const std::int32_t kind = request.GetResultKind();
  if (kind == NyraRequest::kResultBytes || kind == NyraRequest::kResultText) {
    // The task is the request's one reader: a text answer (an asset's bytes among them) is taken
    // over instead of copied.
    responseText_.clear();
    request.TakeResponseAsString(responseText_);
  } else if (kind == NyraRequest::kResultResponses) {
    responses_.clear();
    for (const NyraResponse& record : request.State().responses) responses_.push_back(record.value);
  }
  // Set before IsSucceeded is asked, as overrides such as the leaderboard's 404 rule depend on it.
  resultCode_ = request.State().error;
  if (IsSucceeded()) {
    Finish("");
    return;
  }
  {
    // The block releases the request's lock before Finish runs the task's own end code.
    vtwebtools::MutexLock lock(request.Lock());
    requestErrorText_ = request.RawResponse().errorText;
  }
  Finish(responseText_);
}

// The counterpart of OnResponse for calls that report plain text and a code; the text is kept in
// responseText_ on success too.
void NyraRequestTask::OnResult(std::int32_t, const std::string& text, std::int32_t code) {
  responseText_ = text;
  resultCode_ = code;
  Finish(IsSucceeded() ? std::string() : responseText_);
}
