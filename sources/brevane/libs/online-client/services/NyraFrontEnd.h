#pragma once
// What every service front-end of the online client has: the lock the client's worker loop holds
// around the service's index, and a weak handle to the client (the front-ends answer 811 once the
// client is gone). The client creates its front-ends at set-up and owns them.
//
// Every operation of a front-end comes in the two forms of the online client: a request handler
// (Handle...) that takes a NyraRequest, and a public call with explicit arguments followed by the
// asynchronous flag, the completion callback and the user data. The operations are virtual so that
// another implementation can stand in for the service. Until a service is filled in, each of its
// operations answers NyraResult::kNoOperation.
#include <cstdint>
#include <memory>

#include "vtwebtools/Mutex.h"
#include "online-client/core/NyraResult.h"

class Nyra;

class NyraFrontEnd {
 public:
  explicit NyraFrontEnd(std::weak_ptr<Nyra> client_handle) : client(std::move(client_handle)) {}
  virtual ~NyraFrontEnd() = default;
  NyraFrontEnd(const NyraFrontEnd&) = delete;
  NyraFrontEnd& operator=(const NyraFrontEnd&) = delete;

  vtwebtools::Mutex lock;
  std::weak_ptr<Nyra> client;
};
