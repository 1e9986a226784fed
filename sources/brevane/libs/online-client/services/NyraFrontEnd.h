#pragma once
// What every service front-end of the online client has: the lock the client's worker loop holds
// around the service's index, and a weak handle to the client's context (the front-ends answer 811
// once the client is gone). The client creates its front-ends at set-up and owns them.
//
// Every operation of a front-end comes in the two forms of the online client: a request handler
// (Handle...) that takes a NyraRequest, and a public call with explicit arguments followed by the
// asynchronous flag, the completion callback and the user data. The operations are virtual so that
// another implementation can stand in for the service. Until a service is filled in, each of its
// operations answers NyraResult::kNoOperation.
//
// Request handlers open with the same checks, which Handle below makes for them; a handler keeps
// only its own work.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "online-client/core/NyraContext.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/ThreadManager.h"
#include "vtwebtools/Mutex.h"

class NyraFrontEnd {
 public:
  explicit NyraFrontEnd(std::weak_ptr<NyraContext> clientHandle) : client(std::move(clientHandle)) {}
  virtual ~NyraFrontEnd() = default;
  NyraFrontEnd(const NyraFrontEnd&) = delete;
  NyraFrontEnd& operator=(const NyraFrontEnd&) = delete;

  vtwebtools::Mutex lock;
  std::weak_ptr<NyraContext> client;

 protected:
  // The state of the client a request handler requires.
  enum Readiness : std::int32_t {
    kAnyState = 0,
    kInitialized = 1,            // initialised, else -21
    kInitializedOrStarting = 2,  // initialised or initialising, else -21
  };
  // What a request handler opens with.
  struct Opening {
    std::int32_t opCode;  // the code a queued copy carries
    Readiness readiness = kInitialized;
    // Whether the request's parameters are present and well-formed; null when the operation reads
    // none (a request marked invalid before is then not refused either).
    bool (*wellFormed)(const Json::Value& params) = nullptr;
  };

  // The opening every request handler shares, in this order: the client's state (-21); the
  // parameters (a request that fails the check is marked invalid with -22, and an invalid request
  // answers the code it holds); the asynchronous form (a copy is queued on the thread manager with
  // the operation's code, and the queueing's code is the answer); and the client held for the
  // immediate work (811 once it is gone). A refusal's code is stored as the request's result. The
  // work is given the held client and answers the handler's result.
  template <typename Work>
  std::int32_t Handle(NyraRequest& request, const Opening& opening, Work&& work) {
    NyraRequestState& state = request.State();
    if (opening.readiness != kAnyState && !NyraContext::IsInitialized()) {
      const std::shared_ptr<NyraContext> starting = client.lock();
      if (opening.readiness == kInitialized || !(starting && starting->IsInitializing()))
        return Refuse(request, NyraResult::kNotInitialized);
    }
    if (opening.wellFormed) {
      if (!opening.wellFormed(state.params)) {
        request.SetParamsValid(false);
        state.error = NyraResult::kBadParameter;
      }
      if (!request.IsParamsValid()) return state.error;
    }
    if (state.async) {
      state.opCode = opening.opCode;
      return ThreadManager::GetInstance()->PushRequest(request);
    }
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return Refuse(request, NyraResult::kClientGone);
    return std::forward<Work>(work)(*held);
  }

  // Stores the code as the request's result and answers it.
  static std::int32_t Refuse(NyraRequest& request, std::int32_t code) {
    request.State().error = code;
    return code;
  }
};
