#pragma once
// Front-end of the global device id service. It holds that service's client itself (not in the
// client's service table): created when the client initialises, updated by the worker loop under
// the front-end's lock, destroyed when the client stops.
// Its operations take the request form only; none needs an access token.
//
// A start replaces the client with one for the locator's current "ndid" address. The handlers copy
// the client under the lock and send on that copy, so a replaced client lives on while a request
// uses it, and the worker loop keeps driving it until its last user lets it go.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class BaseServiceManager;
class GlobalDeviceID;

class Nyra_GlobalDeviceID : public NyraFrontEnd {
 public:
  // The record kind of the id answers.
  static constexpr std::int32_t kRecordKind = 30;

  explicit Nyra_GlobalDeviceID(std::weak_ptr<NyraContext> client);
  ~Nyra_GlobalDeviceID() override;

  // Under the lock: keeps the client identifier and, for an initialised client, creates the service
  // client from the locator configuration's "ndid" address: 0; 811 once the client or its locator
  // is gone; -21 before initialisation; -3 without an "ndid" entry, or with one that is not HTTPS
  // (an address without a scheme is taken as HTTPS); -34 when the entry is not a text. Called when
  // the client's initialisation succeeds.
  virtual std::int32_t StartGlobalDeviceID(const std::string& clientId);

  // Request handlers: -21 before initialisation (the request untouched); -22 for a missing or
  // non-text parameter; -303 before a start succeeded; the send's code. The answer is a text: the
  // global id for 8001 and 8004 (empty after a failure), the service's answer for 8002 and 8003.
  virtual std::int32_t HandleAssignGlobalId(NyraRequest& request);
  virtual std::int32_t HandleUpdateDeviceId(NyraRequest& request);
  virtual std::int32_t HandleGetDeviceId(NyraRequest& request);
  virtual std::int32_t HandleGetGlobalId(NyraRequest& request);

  // The global id of an answer's record: 0 with the text "ndid" of an object; -300 otherwise (the
  // id emptied).
  static std::int32_t ParseDeviceIdResponse(const NyraResponse& record, std::string& id);
  // An 8001 or 8004 answer read whole: -12 when it is not JSON, -24 without a record, then as
  // ParseDeviceIdResponse for the first record.
  static std::int32_t ReadGlobalIdAnswer(const std::string& answer, std::string& id);

  // The worker loop's tick: under the lock, the client and every replaced one still in use.
  void UpdateServiceClients();
  // The client's stop: under the lock, takes the client and the replaced ones out (started
  // cleared), for the caller to shut down.
  std::vector<std::shared_ptr<BaseServiceManager>> TakeServiceClients();

  std::shared_ptr<BaseServiceManager> serviceClient;  // under lock
  bool started = false;                               // under lock
  std::string clientId;                               // under lock

 private:
  // The client copied under the lock (null before a start succeeded).
  std::shared_ptr<GlobalDeviceID> CurrentClient();
  template <typename Work>
  std::int32_t Run(NyraRequest& request, std::int32_t opCode, bool (*wellFormed)(const Json::Value&), Work&& work);

  std::vector<std::weak_ptr<BaseServiceManager>> replaced_;  // under lock
};
