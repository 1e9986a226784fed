/*
 * Builds signed queries for the commerce server, runs a request on the worker pool while the
 * caller waits, and turns the play-time answer into a result code. RunCycle queues Run, which
 * steps a CommerceRequest until one of its handlers fills a WaitBlock and wakes the caller. That
 * block and the request are held by shared pointers, so a job can finish after the caller has
 * given up. The pool itself is held weakly and locked for each request.
 */
#include "Legal/Ecomm.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "Legal/AsyncManager.h"
#include "Legal/CommerceRequest.h"
#include "Legal/Encoding.h"
#include "Legal/Log.h"
#include "Legal/ResultCode.h"
#include "Legal/Time.h"
#include "Legal/Utils.h"
#include "core/PlatformConfig.h"
#include "text/Json.h"

namespace Legal {
namespace {

using Pair = std::pair<const char*, std::string>;

// The query of the pairs (values percent-encoded), then the timestamp and the signature over the
// raw values, the timestamp text and the secret.
std::string SignedQuery(const std::vector<Pair>& pairs, std::int64_t timestamp, const std::string& secret) {
  const std::string stamp = std::to_string(timestamp);
  std::string input;
  std::string query;
  for (const auto& [key, value] : pairs) {
    // Values are joined in pair order with no keys or separators, so reordering the pairs changes
    // the signature. Values "7" and "ab" at time 100 sign the text "7ab100" followed by the
    // secret.
    input += value;
    if (!query.empty()) query += '&';
    query += key;
    query += '=';
    query += Ecomm::EncodeValue(value);
  }
  input += stamp;
  input += secret;
  query += query.empty() ? "timestamp=" : "&timestamp=";
  query += stamp;
  query += "&sign=";
  query += Encoding::Sign(input, Encoding::kHex);
  return query;
}

// Shared by the requester, the run job and the two handlers: whichever lives longest keeps it.
struct WaitBlock {
  // Guards every member except abandoned, which the job reads without taking it.
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  bool failed = false;
  bool cancelled = false;
  std::string answer;
  std::int32_t status = 0;
  // Set by the requester when it stopped waiting: a job still to run does nothing.
  std::atomic<bool> abandoned{false};
};

// Stores the answer and raises its flag under one hold of the lock, so a requester that sees the
// flag also sees the matching body and status. Only the pointer line is captured, so the text must
// outlive the request, as a string literal does.
CommerceRequest::Handler MakeHandler(const std::shared_ptr<WaitBlock>& block, bool success, const char* line) {
  return [block, success, line](std::int32_t status, const std::string& body) {
    // An answer can carry personal values (a registration's, a consent code's): it is shown masked.
    if (Log::HasListener()) Log::Write(__FILE__, __LINE__, Fmt(line, Log::MaskAnswer(body)));
    {
      std::lock_guard<std::mutex> hold(block->lock);
      block->answer = body;
      block->status = status;
      (success ? block->done : block->failed) = true;
    }
    block->changed.notify_all();
  };
}

// Elapsed milliseconds, held at 0 when now is not past start, because the unsigned subtraction
// would otherwise wrap to a huge value.
std::uint64_t Since(std::uint64_t start, std::uint64_t now) { return now > start ? now - start : 0; }

// The run job: steps the request until a handler has answered. It holds only shared state, so it
// may outlive the client and the requester's wait.
void Run(const std::shared_ptr<CommerceRequest>& request, const std::shared_ptr<WaitBlock>& block, bool cancel) {
  // The pool is closing and the job will not do its work; waking the requester spares it the wait
  // for its time limit.
  if (cancel) {
    {
      std::lock_guard<std::mutex> hold(block->lock);
      block->cancelled = true;
    }
    block->changed.notify_all();
    return;
  }
  if (block->abandoned.load()) return;
  constexpr std::int32_t kStepPauseMs = 100;
  std::uint64_t previous = Time::SteadyMs();
  for (;;) {
    const std::uint64_t now = Time::SteadyMs();
    request->Step(Since(previous, now));
    request->Wait(kStepPauseMs);
    // Poll calls the handler on this worker thread, so the block is already filled when the job
    // returns.
    if (request->Poll()) return;
    // Uses the time read before the step, so that the time spent in Step and Wait counts in the
    // next one: after a full pause the next Step gets about 100 ms.
    previous = now;
    // Looked at once a round, so a worker is soon free again after its requester has given up.
    if (block->abandoned.load()) return;
  }
}

// The unreserved characters of RFC 3986, compared as ASCII ranges so that the locale has no say.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

Ecomm::Ecomm(std::string clientId, std::string userIdentifier, std::string serverUrl,
             const std::shared_ptr<AsyncManager>& pool)
    : clientId_(std::move(clientId)),
      userIdentifier_(std::move(userIdentifier)),
      serverUrl_(std::move(serverUrl)),
      secret_(kiv::PlatformConfig::Instance().legalSigningSecret),
      pool_(pool) {}

Ecomm::~Ecomm() = default;

void Ecomm::SetPreparedResponse(std::unique_ptr<PreparedResponse> prepared) { prepared_ = std::move(prepared); }

// Works byte by byte: a space becomes %20 and a UTF-8 "é" becomes %C3%A9. The cast to unsigned
// char keeps bytes from 0x80 up from giving a negative index into kDigits.
std::string Ecomm::EncodeValue(const std::string& value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char raw : value) {
    const auto c = static_cast<unsigned char>(raw);
    if (IsUnreserved(c)) {
      out += raw;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0f];
    }
  }
  return out;
}

// With a national id, name and mobile are sent even when empty, and parent has no effect. Without
// one, only the non-empty values go in, under parent_name and parent_mobile when parent is true.
std::string Ecomm::BuildSignedQuery(const std::string& nationalId, const std::string& name, const std::string& mobile,
                                    bool parent) const {
  const std::int64_t timestamp = Time::Now();
  std::vector<Pair> pairs{{"hbr_client", clientId_}, {"hbr_credential", userIdentifier_}};
  if (!nationalId.empty()) {
    pairs.emplace_back("national_id", nationalId);
    pairs.emplace_back("name", name);
    pairs.emplace_back("mobile", mobile);
  } else {
    if (!name.empty()) pairs.emplace_back(parent ? "parent_name" : "name", name);
    if (!mobile.empty()) pairs.emplace_back(parent ? "parent_mobile" : "mobile", mobile);
  }
  return SignedQuery(pairs, timestamp, secret_);
}

// An empty by is left out of both the query and the signed text.
std::string Ecomm::BuildTimeQuery(const std::string& by) const {
  const std::int64_t timestamp = Time::Now();
  std::vector<Pair> pairs{{"hbr_client", clientId_}, {"hbr_credential", userIdentifier_}};
  if (!by.empty()) pairs.emplace_back("by", by);
  return SignedQuery(pairs, timestamp, secret_);
}

// Unlike the other two queries, this one carries neither the client id nor the user identifier.
std::string Ecomm::BuildNationalIdQuery(const std::string& nationalId) const {
  const std::int64_t timestamp = Time::Now();
  return SignedQuery({{"national_id", nationalId}}, timestamp, secret_);
}

// Blocks the calling thread. SUCCESS means only that a handler answered, the failure handler
// included; outcome.succeeded tells which, and outcome is written in no other case. Called from a
// pool job, it would hold the worker that its own job may need: with a single worker it could only
// run into the time limit.
std::int32_t Ecomm::RunCycle(const CommerceCall& call, const std::function<std::string()>& buildQuery,
                             CommerceOutcome& outcome) {
  if (Log::HasListener()) Log::Write(__FILE__, __LINE__, call.requestLine);
  if (serverUrl_.empty()) return NO_SERVER_URL;
  if (userIdentifier_.empty()) return NO_CREDENTIAL;

  auto request = std::make_shared<CommerceRequest>();
  const std::string query = buildQuery();
  if (call.queryInUrl) {
    request->SetUrl(serverUrl_ + call.path + "?" + query);
  } else {
    request->SetUrl(serverUrl_ + call.path);
    request->SetQuery(query);
  }
  // Moved out, so a prepared response serves one request. It is used up even if the pool is gone
  // or refuses the job below; a call without usesPrepared leaves it for a later one.
  if (call.usesPrepared && prepared_) request->SetPreparedResponse(std::move(prepared_));
  auto block = std::make_shared<WaitBlock>();
  request->SetSuccessHandler(MakeHandler(block, true, call.successLine));
  request->SetFailureHandler(MakeHandler(block, false, call.failureLine));

  // Keeps the pool alive through the wait. It is declared before hold, so if this is the last
  // reference, the block's lock is released before the pool's destructor joins a worker that may
  // need it.
  const std::shared_ptr<AsyncManager> pool = pool_.lock();
  if (!pool) {
    LEGAL_LOG(call.poolMissingLine);
    return ASYNC_MANAGER_NULL;
  }
  if (pool->Enqueue([request, block](bool cancel) { Run(request, block, cancel); }) != 0) {
    LEGAL_LOG(call.refusedLine);
    return ASYNC_MANAGER_CLOSED;
  }

  // The limit lies beyond the transfer's own time-out, so a transfer that starts promptly can
  // report its failure first. Time the job spends in the queue counts against it as well.
  const std::uint64_t bound = CommerceRequest::kTimeoutMs + kWaitGraceMs;
  const std::uint64_t start = Time::SteadyMs();
  std::unique_lock<std::mutex> hold(block->lock);
  while (!block->done && !block->failed && !block->cancelled) {
    if (Since(start, Time::SteadyMs()) > bound) {
      // A job still queued will do nothing and a running one stops after its current round. A late
      // answer lands in the shared block, where nobody reads it.
      block->abandoned = true;
      LEGAL_LOG("[Legal] - {} no answer within {} ms", call.path, bound);
      return REQUEST_FAILED;
    }
    // Releases the lock while waiting, so a handler can store its answer, and wakes at least every
    // 100 ms to test the limit even when no notification comes.
    block->changed.wait_for(hold, std::chrono::milliseconds(100));
  }
  if (block->cancelled && !block->done && !block->failed) {
    LEGAL_LOG("[Legal] - {} cancelled: the worker pool is closing", call.path);
    return REQUEST_FAILED;
  }
  outcome.succeeded = block->done;
  outcome.status = block->status;
  outcome.body = block->answer;
  return SUCCESS;
}

std::int32_t Ecomm::RequestPlayTimeLeft(std::int64_t& remainingTime, bool& isHoliday, std::int64_t& serverTimestamp,
                                        std::string& response) {
  CommerceCall call;
  call.path = "/time-limit.php";
  call.requestLine = "[Legal] RequestPlayTimeLeft request!";
  call.poolMissingLine = "[Legal] RequestPlayTimeLeft asyncManager is null!";
  call.refusedLine = "[Legal] RequestPlayTimeLeft asyncManager was closed!";
  call.successLine = "[Legal] RequestPlayTimeLeft request successfull. Response : {}";
  call.failureLine = "[Legal] RequestPlayTimeLeft request failed: {}";
  return Exchange(
      call, [this] { return BuildTimeQuery(""); }, response,
      [&](const CommerceOutcome& outcome) {
        return JudgePlayTime(outcome.status, outcome.body, remainingTime, isHoliday, serverTimestamp);
      });
}

// Each output is written only when its member is present with the right type, so the caller must
// set them beforehand. With status 200, a remaining_time of 3600 or -1 is stored and gives
// SUCCESS, while -2 is stored too but gives OUTSIDE_ALLOWED_PLAY_TIME. With status 400,
// remainingTime is never written.
std::int32_t Ecomm::JudgePlayTime(std::int32_t status, const std::string& body, std::int64_t& remainingTime,
                                  bool& isHoliday, std::int64_t& serverTimestamp) {
  constexpr const char* kBlocked =
      "[Legal] - RequestPlayTimeLeft time is outside of 20:00-21:00 Fri/Sat/Sun/Holiday, user should be blocked!";
  if (status != 200 && status != 400) {
    LEGAL_LOG("[Legal] - RequestPlayTimeLeft Ecomm server error! Error: {}!", body);
    return REQUEST_FAILED;
  }
  rapidjson::Document document;
  if (!Utils::ParseJsonObject(body, document)) {
    LEGAL_LOG("[Legal] - RequestPlayTimeLeft request received invalid json! JSON: {}!", body);
    return REQUEST_FAILED;
  }
  // Looked up through a const view, so the found iterator and the end compare as one type.
  const rapidjson::Document& answer = document;
  const auto member = [&answer](const char* name) -> const rapidjson::Value* {
    const auto found = answer.FindMember(name);
    return found == answer.MemberEnd() ? nullptr : &found->value;
  };
  if (status == 200) {
    if (const rapidjson::Value* holiday = member("is_holiday"); holiday && holiday->IsBool()) {
      isHoliday = holiday->GetBool();
    }
    const rapidjson::Value* remaining = member("remaining_time");
    // Without an integer here the call still succeeds and remainingTime keeps the caller's value,
    // though isHoliday may have just been updated.
    if (remaining == nullptr || !remaining->IsInt64()) return SUCCESS;
    remainingTime = remaining->GetInt64();
    if (remainingTime == -2) {
      LEGAL_LOG(kBlocked);
      return OUTSIDE_ALLOWED_PLAY_TIME;
    }
    if (remainingTime == -1) {
      LEGAL_LOG("[Legal] - RequestPlayTimeLeft user is adult, there is no limitation!");
    } else {
      LEGAL_LOG("[Legal] - RequestPlayTimeLeft remaining play time: {}!", remainingTime);
    }
    return SUCCESS;
  }
  const rapidjson::Value* error = member("error");
  // 0 stands for a missing or non-integer error; it matches neither number below and so ends in
  // REQUEST_FAILED.
  const std::int32_t number = error && error->IsInt() ? error->GetInt() : 0;
  if (number == -32) return USER_NOT_REGISTERED;
  if (number != -24) {
    LEGAL_LOG("[Legal] - RequestPlayTimeLeft Ecomm server error! Error: {}!", body);
    return REQUEST_FAILED;
  }
  LEGAL_LOG("[Legal] - RequestPlayTimeLeft received error: {}. Timestamp is invalid!", number);
  const rapidjson::Value* available = member("is_available");
  // A missing or non-boolean is_available counts as false. This return comes before the holiday
  // and timestamp are read, so a blocked user's outputs stay unchanged.
  if (available == nullptr || !available->IsBool() || !available->GetBool()) {
    LEGAL_LOG(kBlocked);
    return OUTSIDE_ALLOWED_PLAY_TIME;
  }
  if (const rapidjson::Value* holiday = member("is_holiday"); holiday && holiday->IsBool()) {
    isHoliday = holiday->GetBool();
  }
  // The server's clock value goes back together with INVALID_TIMESTAMP; if it is absent, the code
  // is the same and serverTimestamp is left alone.
  if (const rapidjson::Value* stamp = member("server_timestamp"); stamp && stamp->IsInt64()) {
    serverTimestamp = stamp->GetInt64();
  }
  return INVALID_TIMESTAMP;
}

}  // namespace Legal
