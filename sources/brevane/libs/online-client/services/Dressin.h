#pragma once
// The service locator's client: where each online service lives, the game's configuration answer
// (named addresses and the version status, from the data-centre service host) and the servers'
// time (the "Date" of the locator's answers). Every operation blocks its calling job thread until
// the answer is in.
//
// The locator's own address, the configuration answer and the version status are replaced on the
// client's worker thread and read on job threads and the game thread: they change under locks and
// are handed out as copies.
#include <json/value.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "online-client/services/BaseServiceManager.h"
#include "vtwebtools/Mutex.h"

class NyraContext;

class Dressin : public BaseServiceManager {
 public:
  // The client's context answers the credential texts of the locates made with one.
  Dressin(vtwebtools::VtWebTools& http, const std::string& clientId, std::weak_ptr<NyraContext> client);
  ~Dressin() override;

  // Seconds since 1970-01-01 UTC from the last "Date" a locator answer carried: 0; -4 before the
  // locator's address is known (seconds untouched); -5001 without a usable date (seconds -1); a
  // send's code (seconds -1).
  std::int32_t GetServerTime(std::int64_t& seconds, const NyraRequest* origin);
  // A service's address: from the configuration answer when it names the service, else located.
  // -3 for an empty name, -4 before the locator's address is known.
  std::int32_t GetServiceUrl(const std::string& serviceName, std::string& url, const NyraRequest* origin);
  // The same, located with the credential of the account type (811 without a client; -4 without a
  // credential).
  std::int32_t GetServiceUrlForCredential(std::int32_t accountType, const std::string& serviceName, std::string& url,
                                          const NyraRequest* origin);
  // From the configuration answer only: -3 (no answer, no member), -34 (not a text), 0.
  std::int32_t FindServiceUrl(const std::string& name, std::string& url);
  // Fetches the configuration answer (of one data centre); url receives the locator's address; -34
  // when the answer has no text "dressin".
  std::int32_t GetServiceUrls(std::string& url, const NyraRequest* origin);
  std::int32_t GetDataCenterServiceUrls(const std::string& dataCenter, std::string& url, const NyraRequest* origin);
  // The operation code of a locate request for the service (exact names; 0 for others).
  static std::int32_t GetLocateOpCode(const std::string& serviceName);
  // Seconds of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), read in UTC whatever the process's
  // zone and locale; false for any other text.
  static bool ParseHttpDate(const std::string& text, std::int64_t& seconds);

  // The readers of answers: the locator's address in a configuration answer (0, or -34 when the
  // answer is no JSON object with a text "dressin"); a named address in a configuration answer
  // (-3 none, -34 not a text, 0).
  static std::int32_t ReadServiceUrls(const std::string& answer, std::string& url);
  static std::int32_t FindServiceUrlIn(const Json::Value& configAnswer, const std::string& name, std::string& url);

  bool NeedsUrlRefresh() override;
  void SetServerDate(const std::string& date) override;
  std::string GetServerDate() override;
  void ParseLocatorResponse(const std::string& body, ServiceRequest& request) override;

  // Copies of the last configuration answer and version status.
  std::string GetVersionStatus();

 private:
  std::string ConfigUrl(const std::string& dataCenter) const;
  // The configuration answer's member of that name as text; false when it has none.
  bool CachedUrl(const std::string& name, std::string& url);
  std::int32_t FetchConfig(const std::string& configUrl, std::string& url, const NyraRequest* origin);
  std::int32_t Locate(const std::string& serviceName, const std::string& credential, std::string& url,
                      const NyraRequest* origin);

  std::weak_ptr<NyraContext> client_;
  vtwebtools::Mutex dateLock_;
  std::string lastServerDate_;  // under dateLock
  std::mutex answerLock_;
  Json::Value configAnswer_;  // under answerLock_
  std::string versionStatus_;
};
