#include "online-client/core/NyraRequest.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "vtwebtools/Json.h"
#include "online-client/core/NyraResult.h"

struct NyraRequest::Shared {
  NyraRawResponse rawResponse;
  NyraRequestState state;
  vtwebtools::Mutex lock;  // guards rawResponse
  // Written by any thread (the game thread cancels, workers read), hence atomic.
  std::atomic<bool> deliverImmediately{false};
  std::atomic<bool> cancelled{false};
  std::atomic<std::int32_t> priority{50};
  std::int64_t id = 0;
  bool paramsValid = true;
  std::int32_t resultKind = kResultNone;
};

namespace {
std::int64_t NextRequestNumber() {
  static std::mutex* counterLock = new std::mutex();
  static std::int64_t counter = 0;
  std::lock_guard<std::mutex> lock(*counterLock);
  return ++counter;
}

std::unique_ptr<std::uint8_t[]> CopyBytes(const std::uint8_t* bytes, std::int32_t length) {
  if (length <= 0 || !bytes) return nullptr;
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[static_cast<std::size_t>(length)]);
  std::memcpy(copy.get(), bytes, static_cast<std::size_t>(length));
  return copy;
}
}  // namespace

NyraRequest::NyraRequest() : shared_(std::make_shared<Shared>()) { shared_->id = NextRequestNumber(); }

NyraRequest::NyraRequest(const NyraRequest& other) = default;

NyraRequest& NyraRequest::operator=(const NyraRequest& other) {
  if (this == &other) return *this;
  shared_ = other.shared_;
  callback_ = other.callback_;
  taskCallback_ = other.taskCallback_;
  outBytes_ = other.outBytes_;
  outLength_ = other.outLength_;
  outNumber_ = other.outNumber_;
  outText_ = other.outText_;
  outResponses_ = other.outResponses_;
  return *this;
}

NyraRequest::~NyraRequest() = default;

void NyraRequest::SetCallback(Callback callback, void* userData, bool deliverImmediately) {
  shared_->state.async = true;
  callback_ = std::move(callback);
  shared_->state.userData = userData;
  shared_->deliverImmediately.store(deliverImmediately);
}

void NyraRequest::SetTaskCallback(NyraCallback callback) { taskCallback_ = std::move(callback); }

std::int32_t NyraRequest::InvokeCallback() {
  NyraRequestState& state = shared_->state;
  if (taskCallback_) {
    taskCallback_(state.opCode, std::string(), state.error, state.userData);
    return 0;
  }
  if (shared_->cancelled.exchange(false)) state.error = NyraResult::kCancelled;
  if (callback_) {
    NyraRequest copy(*this);
    callback_(copy);
    return 0;
  }
  return NyraResult::kNoCallback;
}

void NyraRequest::SetResponses(const std::vector<NyraResponse>& list) {
  if (outResponses_ && outResponses_ != &list) *outResponses_ = list;
  shared_->resultKind = kResultResponses;
  if (&shared_->state.responses != &list) shared_->state.responses = list;
}

std::int32_t NyraRequest::GetResponseAsString(std::string& out) const {
  const NyraRequestState& state = shared_->state;
  switch (shared_->resultKind) {
    case kResultResponses: {
      Json::Value array;  // stays null when there are no records
      for (const NyraResponse& response : state.responses) array.append(response.value);
      out = vtwebtools::JsonWriter::StyledText(array);
      return 0;
    }
    case kResultBytes:
      if (state.rawBytes)
        out.assign(reinterpret_cast<const char*>(state.rawBytes.get()), static_cast<std::size_t>(state.rawLength));
      else
        out.clear();
      return 0;
    case kResultText:
      out = state.text;
      return 0;
    default:
      return NyraResult::kNoResult;
  }
}

std::int32_t NyraRequest::TakeResponseAsString(std::string& out) {
  if (shared_->resultKind != kResultText) return GetResponseAsString(out);
  out = std::move(shared_->state.text);
  shared_->state.text.clear();
  return 0;
}

std::int32_t NyraRequest::GetResponses(std::vector<NyraResponse>& list) const {
  if (shared_->resultKind != kResultResponses) return NyraResult::kNoResult;
  list = shared_->state.responses;
  return 0;
}

Json::Value NyraRequest::GetParameter(const std::string& name) {
  Json::Value& params = shared_->state.params;
  // Only an object (or null, which becomes one) can take the member.
  if (!params.isNull() && !params.isObject()) return Json::Value();
  return params[name];
}

std::string NyraRequest::GetIdentifier() const {
  char address[32];
  std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(&shared_->id));
  return std::to_string(shared_->id) + "_" + address;
}

void NyraRequest::CopyFrom(const NyraRequest& source) {
  // One family holds one lock: copying a family onto itself changes nothing.
  if (shared_ == source.shared_) return;
  Shared& mine = *shared_;
  Shared& theirs = *source.shared_;
  // Two requests' locks are always taken in address order, so two opposite copies cannot deadlock.
  vtwebtools::Mutex& first = std::less<const void*>()(&mine, &theirs) ? mine.lock : theirs.lock;
  vtwebtools::Mutex& second = &first == &mine.lock ? theirs.lock : mine.lock;
  vtwebtools::MutexLock holdFirst(first);
  vtwebtools::MutexLock holdSecond(second);

  mine.rawResponse = theirs.rawResponse;
  NyraRequestState& to = mine.state;
  const NyraRequestState& from = theirs.state;
  to.params = from.params;  // a deep copy
  to.error = from.error;
  to.accessToken = from.accessToken;
  to.opCode = from.opCode;
  to.async = from.async;
  to.userData = from.userData;
  to.rawBytes = CopyBytes(from.rawBytes.get(), from.rawLength);
  to.rawLength = to.rawBytes ? from.rawLength : 0;
  to.number = from.number;
  to.text = from.text;
  to.responses = from.responses;
  to.etag = from.etag;
  to.extraFields = from.extraFields;
  to.message = from.message;

  callback_ = source.callback_;
  taskCallback_ = source.taskCallback_;

  mine.resultKind = theirs.resultKind;
  mine.paramsValid = theirs.paramsValid;
  mine.cancelled.store(theirs.cancelled.load());
  mine.id = theirs.id;
  mine.priority.store(theirs.priority.load());
  mine.deliverImmediately.store(theirs.deliverImmediately.load());

  outBytes_ = source.outBytes_;
  outLength_ = source.outLength_;
  outText_ = source.outText_;
  outResponses_ = source.outResponses_;
  outNumber_ = source.outNumber_;
}

NyraRequestState& NyraRequest::State() const { return shared_->state; }
NyraRawResponse& NyraRequest::RawResponse() const { return shared_->rawResponse; }
vtwebtools::Mutex& NyraRequest::Lock() const { return shared_->lock; }

void NyraRequest::Cancel() { shared_->cancelled.store(true); }
bool NyraRequest::IsCancelled() const { return shared_->cancelled.load(); }
void NyraRequest::SetDeliverImmediately(bool value) { shared_->deliverImmediately.store(value); }
bool NyraRequest::IsDeliverImmediately() const { return shared_->deliverImmediately.load(); }
void NyraRequest::SetPriority(std::int32_t priority) { shared_->priority.store(priority); }
std::int32_t NyraRequest::GetPriority() const { return shared_->priority.load(); }
std::int64_t NyraRequest::GetId() const { return shared_->id; }
std::int32_t NyraRequest::GetResultKind() const { return shared_->resultKind; }
bool NyraRequest::IsParamsValid() const { return shared_->paramsValid; }
void NyraRequest::SetParamsValid(bool valid) { shared_->paramsValid = valid; }

namespace NyraUtils {

void CopyBuffer(NyraRequest& request, const std::uint8_t* bytes, std::int32_t length) {
  if (length < 0 || !bytes) length = 0;
  if (request.outBytes_) {
    *request.outBytes_ = CopyBytes(bytes, length).release();
    if (request.outLength_) *request.outLength_ = length;
  }
  request.shared_->resultKind = NyraRequest::kResultBytes;
  NyraRequestState& state = request.shared_->state;
  state.rawBytes = CopyBytes(bytes, length);
  state.rawLength = length;
}

void AssignString(NyraRequest& request, const std::string& text) {
  if (request.outText_) *request.outText_ = text;
  request.shared_->resultKind = NyraRequest::kResultText;
  request.shared_->state.text = text;
}

void AssignString(NyraRequest& request, std::string&& text) {
  if (request.outText_) *request.outText_ = text;
  request.shared_->resultKind = NyraRequest::kResultText;
  request.shared_->state.text = std::move(text);
}

void AssignNumber(NyraRequest& request, std::int64_t number) {
  if (request.outNumber_) *request.outNumber_ = number;
  request.shared_->resultKind = NyraRequest::kResultNumber;
  request.shared_->state.number = number;
}

}  // namespace NyraUtils
