#pragma once
// One online operation in its request form. A NyraRequest is a handle: copies share one state (the
// operation code, the JSON parameters, the result code and result), one lock, the flags and the
// request number, and the state lives until the last copy goes. Only the callbacks and the caller's
// result destinations belong to each handle. Handlers read their parameters from it and write
// their results into it; the thread manager queues copies of it; completion delivers its callback.
#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vtwebtools/Mutex.h"
#include "online-client/core/NyraResult.h"

// The caller's record of optional message fields of the messaging sends.
struct PilvoMessage;

// One response record: a JSON value and the record kind given by the service client that parsed it.
struct NyraResponse {
  Json::Value value;
  std::int32_t tag = 0;
};

// Completion callback of the explicit-argument form: (operation code, answer text, result code,
// user data).
using NyraCallback =
    std::function<void(std::int32_t opCode, const std::string& text, std::int32_t error, void* userData)>;

// The answer as received. The service client fills it under the request's lock.
struct NyraRawResponse {
  std::string text;       // the body, kept only when keepRaw is set
  std::string errorText;  // the body of an answer with an HTTP status of 400 or more
  bool keepRaw = false;
};

// An extension record an operation attaches to a request's state; destroyed with the state.
class NyraRequestAttachment {
 public:
  virtual ~NyraRequestAttachment() = default;
};

// The state copies of a request share. Codes and results are written by the thread that runs the
// operation before completion and read after it (completion hands the request over under the
// pending list's lock), so they take no lock of their own.
struct NyraRequestState {
  Json::Value params;  // by name; an object once a parameter is set
  std::int32_t error = NyraResult::kNotRun;
  // When a caller supplies a token, the service front-ends use it instead of authorising.
  std::string accessToken;
  std::unique_ptr<NyraRequestAttachment> attachment;
  std::int32_t opCode = 0;
  bool async = false;  // the handler queues the operation instead of running it
  void* userData = nullptr;
  std::unique_ptr<std::uint8_t[]> rawBytes;
  std::int32_t rawLength = 0;
  std::int64_t number = 0;
  std::string text;
  std::vector<NyraResponse> responses;
  std::string etag;  // entity tag of a configuration read
  // Further query fields (name to value, in name order) that some create and update operations
  // send; empty at creation.
  std::map<std::string, std::string> extraFields;
  // The message record a messaging send reads (the caller's, kept alive until the send is done);
  // none by default.
  const PilvoMessage* message = nullptr;
};

class NyraRequest;
namespace NyraUtils {
void CopyBuffer(NyraRequest& request, const std::uint8_t* bytes, std::int32_t length);
void AssignString(NyraRequest& request, const std::string& text);
// The same, taking the text over: a large answer (a cached asset's bytes) is not copied again.
void AssignString(NyraRequest& request, std::string&& text);
void AssignNumber(NyraRequest& request, std::int64_t number);
}  // namespace NyraUtils

class NyraRequest {
 public:
  // The completion callback of the request form; it is given a copy of the request.
  using Callback = std::function<void(NyraRequest& request)>;

  // What the state's result holds.
  enum ResultKind : std::int32_t {
    kResultNone = 0,
    kResultResponses = 1,
    kResultBytes = 2,
    kResultText = 3,
    kResultNumber = 4,
  };

  // A new request family: result code -1000, priority 50, the next request number (the first
  // request of the process is number 1).
  NyraRequest();
  // Another handle on the same family, with a copy of the callbacks and destinations.
  NyraRequest(const NyraRequest& other);
  // Releases this handle's family and shares the other's; nothing on self-assignment.
  NyraRequest& operator=(const NyraRequest& other);
  ~NyraRequest();

  // Marks the request asynchronous, keeps the callback and user data and sets the
  // deliver-immediately flag.
  void SetCallback(Callback callback, void* userData, bool deliverImmediately);
  // The explicit-argument callback; when present it is called instead of the request-form one.
  void SetTaskCallback(NyraCallback callback);
  // Calls the explicit-argument callback with (operation code, "", result code, user data), else
  // the request-form callback with a copy of the request (a cancelled request reports 606 first).
  // 0 when a callback was called, -301 when there is none.
  std::int32_t InvokeCallback();

  // Response records: copied to the caller's destination when set, and into the state.
  void SetResponses(const std::vector<NyraResponse>& list);
  // The result as text: records as one styled JSON array ("null" and a newline when there are
  // none), bytes as they are (zero bytes included), or the text result. -300 when the request holds
  // none of these, with out unchanged; otherwise 0.
  std::int32_t GetResponseAsString(std::string& out) const;
  // The same, but a text result is moved out instead of copied (a cached asset's bytes are not
  // copied again): every handle on the family then reads an empty text.
  std::int32_t TakeResponseAsString(std::string& out);
  // -300 unless the result is response records; otherwise the records and 0.
  std::int32_t GetResponses(std::vector<NyraResponse>& list) const;
  // A copy of the named parameter; a missing one is first added as null, so the answer is null.
  Json::Value GetParameter(const std::string& name);
  // The request number, "_" and the address of the family's number cell ("7_0x5581..."): it names
  // the family for the service requests that serve it.
  std::string GetIdentifier() const;
  // Makes this request a full, independent copy of the source: state, raw answer, flags, number,
  // callbacks and destinations. Nothing is shared afterwards; the source's results are not written
  // into the caller's destinations a second time.
  void CopyFrom(const NyraRequest& source);

  NyraRequestState& State() const;
  // The raw answer; read and written under Lock().
  NyraRawResponse& RawResponse() const;
  vtwebtools::Mutex& Lock() const;

  // Cancellation: any handle may ask, from any thread. A queued request is then never run (606),
  // a running one has its transfer cancelled, and delivery reports 606.
  void Cancel();
  bool IsCancelled() const;
  void SetDeliverImmediately(bool value);
  bool IsDeliverImmediately() const;
  // Higher runs first in the thread manager; 50 by default.
  void SetPriority(std::int32_t priority);
  std::int32_t GetPriority() const;
  std::int64_t GetId() const;
  std::int32_t GetResultKind() const;
  bool IsParamsValid() const;
  // Handlers clear it, with result -22, when a parameter has the wrong type.
  void SetParamsValid(bool valid);
  // Whether the two handles share one family, and how many handles the family has.
  bool SharesStateWith(const NyraRequest& other) const { return shared_ == other.shared_; }
  long HandleCount() const { return shared_.use_count(); }

  // The caller's result destinations (none by default).
  void SetOutResponses(std::vector<NyraResponse>* out) { outResponses_ = out; }
  void SetOutText(std::string* out) { outText_ = out; }
  // Receives a buffer allocated with new[] (the caller frees it with delete[]) and its length.
  void SetOutBytes(std::uint8_t** bytes, std::int32_t* length) {
    outBytes_ = bytes;
    outLength_ = length;
  }
  void SetOutNumber(std::int64_t* out) { outNumber_ = out; }

 private:
  friend void NyraUtils::CopyBuffer(NyraRequest&, const std::uint8_t*, std::int32_t);
  friend void NyraUtils::AssignString(NyraRequest&, const std::string&);
  friend void NyraUtils::AssignString(NyraRequest&, std::string&&);
  friend void NyraUtils::AssignNumber(NyraRequest&, std::int64_t);
  struct Shared;

  std::shared_ptr<Shared> shared_;
  Callback callback_;
  NyraCallback taskCallback_;
  std::uint8_t** outBytes_ = nullptr;
  std::int32_t* outLength_ = nullptr;
  std::int64_t* outNumber_ = nullptr;
  std::string* outText_ = nullptr;
  std::vector<NyraResponse>* outResponses_ = nullptr;
};

namespace NyraUtils {
// Raw-bytes result: a new copy for the caller's destination (none for an empty answer) with its
// length, and another in the state. A negative length counts as 0.
void CopyBuffer(NyraRequest& request, const std::uint8_t* bytes, std::int32_t length);
// Text result: copied to the caller's destination when set, and into the state.
void AssignString(NyraRequest& request, const std::string& text);
// Number result: copied to the caller's destination when set, and into the state.
void AssignNumber(NyraRequest& request, std::int64_t number);
}  // namespace NyraUtils
