#pragma once
// The configuration service's client: one read, "/configs/users/me[/selector]" with the access
// token, the profile, the clusters space and the time, sent with "If-None-Match" when the caller
// holds a copy, and the answer's "Etag" kept as the last entity tag.
#include <cstdint>
#include <string>

#include "online-client/services/BaseServiceManager.h"
#include "vtwebtools/Mutex.h"

class Domra : public BaseServiceManager {
 public:
  Domra(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientId);
  ~Domra() override;

  // The read: the send's code (0, 304, an HTTP status, a transfer code). The body comes as a new
  // buffer (the caller frees it with delete[]; none for an empty body). After 0 or 304 the answer's
  // "Etag" (empty without one) becomes the last entity tag and replaces eTag.
  std::int32_t GetConfig(std::uint8_t*& body, std::int32_t& size, std::string& eTag, const std::string& accessToken,
                         const std::string& profileName, const std::string& clustersSpace, const std::string& selector,
                         const std::string& now, const NyraRequest* origin);

  std::string GetLastEtag();

 private:
  vtwebtools::Mutex etagLock_;
  std::string lastEtag_;  // under etagLock_
};
