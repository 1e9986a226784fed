#pragma once
// The call frame every service front-end of the back end's services shares (authentication, cloud
// storage, messaging, leaderboards, assets, social): the lazy start of the service's client through
// the locator, the authorisation of an account type for an operation's scope, the access token of a
// request, and the queueing of a public call.
//
// One operation, end to end: a public call queues a task when asynchronous (the thread manager's
// worker of the service runs the same call synchronously later), or starts the client, authorises
// the account type, reads its access token and sends one request on the client, which blocks until
// the client's worker loop has carried it out; a request handler does the same with a request's
// named parameters after the opening checks of NyraFrontEnd::Handle. A request that carries its own
// access token skips the authorisation.
//
// A 401 to a request whose token came from the token store means the server no longer takes that
// token: the account type's record is dropped (ForgetRefusedToken), so that the next authorisation
// asks the server instead of handing the token out again. Nothing is retried here; the callers'
// retries re-authorise.
//
// Locks: the index's creation lock, then the front-end's lock (the lazy start); no lock is held
// while a request is sent. The frame logs neither parameter texts nor answers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class BaseServiceManager;
namespace vtwebtools {
class VtWebTools;
}

class NyraServiceFrontEnd : public NyraFrontEnd {
 public:
  // The front-end of the service at that index of the service directory.
  NyraServiceFrontEnd(std::weak_ptr<NyraContext> client, std::int32_t serviceIndex);
  ~NyraServiceFrontEnd() override;

  const std::int32_t serviceIndex;

  // The lazy start of the service's client (each service's own start: the authentication
  // service's, the storage service's, ...): 0 when the index holds a client or one was made; -21 before initialisation;
  // 811 once the client is gone; -1 when the locator gives no address (its own code is not passed
  // on) or the service has no client to make.
  std::int32_t StartService();
  // The service's client, null before the lazy start made it.
  std::shared_ptr<BaseServiceManager> ServiceClient();

  // Request handlers take an integer parameter only as a JSON signed integer: a real, even a whole
  // one, or an unsigned number is refused (a queued task's arguments are converted instead), and so
  // is one outside 32 bits, which the handlers could not read.
  static bool IsSignedInteger(const Json::Value& value) { return value.type() == Json::intValue && value.isInt(); }

 protected:
  // The service's client for the address the locator gave, with the client identifier; null when
  // the service has none yet.
  virtual std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                                const std::string& clientId);

  // The authorisation of a public call: -21 before initialisation, the lazy start's code, 811,
  // else the authentication front-end's (-19 for an account type without a login, 403, a send's
  // code, ...).
  std::int32_t Authorize(std::int32_t accountType, const std::string& scope);
  // The authorisation of a request handler: the token the request carries (nothing authorised), or
  // the "accountType" (a JSON integer, else the request is invalid with -22) authorised for the
  // scope (stored as the request's "scope") and its token read from the store. fromStore tells which.
  // Every failure is also stored as the request's result. With tokenOptional, an authorised account
  // type without a stored token is no failure: the token stays empty (the social service sends its
  // requests without one then).
  std::int32_t AuthorizeRequest(NyraRequest& request, const std::string& scope, std::string& token, bool& fromStore,
                                bool tokenOptional = false);
  // After a request sent with a token from the store: a 401 drops the account type's record.
  void ForgetRefusedToken(std::int32_t accountType, std::int32_t result);

  // Queues a public call's task on the thread manager, with the caller's response list and extra
  // fields when the call has them: 0.
  static std::int32_t QueueTask(std::int32_t opCode, Json::Value params, void* slot1, void* slot2,
                                const NyraCallback& callback, void* userData,
                                std::vector<NyraResponse>* resultList = nullptr,
                                std::map<std::string, std::string>* extraFields = nullptr);
};
