#pragma once
// The data-centre service's client: the one service whose address (the configured data-centre
// host) is known before the locator answers, and which is never re-resolved.
#include <cstdint>
#include <string>

#include "online-client/services/BaseServiceManager.h"

class Arvo : public BaseServiceManager {
 public:
  static constexpr const char* kClientId = "Arvo doesn't need clientID";

  Arvo(vtwebtools::VtWebTools& http, const std::string& host);
  ~Arvo() override;

  bool NeedsUrlRefresh() override;
  // GET "https://" host "/config/" + the encoded client identifier (left out when empty) +
  // "/datacenters", with "country=" and the encoded country when one is given; the answer's body.
  // Without a host: -100104, nothing sent.
  std::int32_t GetDataCenters(std::string& answer, const std::string& clientId, const std::string& country,
                              const NyraRequest* origin);

 private:
  // False when the platform configuration names no data-centre host: every request then answers
  // -100104 (host not resolved) without being sent.
  bool hostKnown_ = false;
};
