#pragma once
// Front-end of the service locator: the server time (3001), a service's address (3002, and 3003
// with an account's credential) and the refresh of the configuration answer (503), run at once or
// queued on the thread manager, forwarded to the locator client of service index 11. Every call
// but the refresh needs an initialised client (-21); a client that is gone gives 811.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>

#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/NyraFrontEnd.h"

class Dressin;

class Nyra_Dressin : public NyraFrontEnd {
 public:
  explicit Nyra_Dressin(std::weak_ptr<NyraContext> client);
  ~Nyra_Dressin() override;

  // Public calls.
  virtual std::int32_t GetServerTime(std::int64_t* seconds, bool async, const NyraCallback& callback, void* userData);
  virtual std::int32_t GetServiceUrl(const std::string& serviceName, std::string* url, bool async,
                                     const NyraCallback& callback, void* userData);
  virtual std::int32_t GetServiceUrlFromTable(std::int32_t accountType, const std::string& serviceName,
                                              std::string* url, bool async, const NyraCallback& callback,
                                              void* userData);
  // From the configuration answer only; no request is sent.
  virtual std::int32_t LookupServiceUrl(const std::string& name, std::string& url);

  // Request handlers.
  virtual std::int32_t HandleRefreshServiceUrls(NyraRequest& request);
  virtual std::int32_t HandleGetServiceUrl(NyraRequest& request);
  virtual std::int32_t HandleGetServerTime(NyraRequest& request);

 private:
  // Runs the call on the locator client: 811 without a client, -4 without a locator client.
  template <typename Call>
  std::int32_t WithLocator(Call call) {
    const std::shared_ptr<NyraContext> held = client.lock();
    if (!held) return NyraResult::kClientGone;
    const std::shared_ptr<Dressin> locator = Locator(*held);
    if (!locator) return NyraResult::kNoLocator;
    return call(*locator);
  }
  // The locator client, copied under its index lock (so stopping the client cannot free it while a
  // call is inside); null without one.
  static std::shared_ptr<Dressin> Locator(NyraContext& client);
};
