#pragma once
// Front-end of the global device id service. It holds that service's client itself (not in the
// client's service table): created when the client initialises, updated by the worker loop under
// the front-end's lock, destroyed when the client stops.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class BaseServiceManager;

class Nyra_GlobalDeviceID : public NyraFrontEnd {
 public:
  explicit Nyra_GlobalDeviceID(std::weak_ptr<NyraContext> client);
  ~Nyra_GlobalDeviceID() override;

  // Under the lock: keeps the client identifier and, for an initialised client, creates the service
  // client from the locator's address. Called when the client's initialisation succeeds.
  virtual std::int32_t StartGlobalDeviceID(const std::string& clientId);

  // Request handlers.
  virtual std::int32_t HandleAssignGlobalId(NyraRequest& request);
  virtual std::int32_t HandleUpdateDeviceId(NyraRequest& request);
  virtual std::int32_t HandleGetDeviceId(NyraRequest& request);
  virtual std::int32_t HandleGetGlobalId(NyraRequest& request);

  std::shared_ptr<BaseServiceManager> serviceClient;  // under lock
  bool started = false;                               // under lock
  std::string clientId;                               // under lock
};
