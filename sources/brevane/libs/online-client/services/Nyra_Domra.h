#pragma once
// Front-end of the configuration service: the player's configuration of a profile in a clusters
// space, optionally narrowed by a selector and a point in time, fetched with an entity tag so an
// unchanged configuration is not sent again (304). The client's config store is this front-end:
// ConfigStore derives from it, so its lock and its weak handle to the client are the store's.
// Its operations take the two forms NyraFrontEnd describes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/NyraRequest.h"
#include "online-client/services/NyraFrontEnd.h"

class Nyra_Domra : public NyraFrontEnd {
 public:
  explicit Nyra_Domra(std::weak_ptr<NyraContext> client);
  ~Nyra_Domra() override;

  // Creates the configuration service client when there is none yet.
  virtual std::int32_t StartDomra();
  // Request handler of the configuration read.
  virtual std::int32_t HandleGetConfig(NyraRequest& request);
  // Reads the configuration into the list: 0; 304 when the entity tag is still current; an HTTP
  // status or transport code; 811 when the client is gone. The entity tag is only sent.
  virtual std::int32_t GetConfig(std::int32_t accountType, const std::string& eTag,
                                 std::vector<NyraResponse>* resultList, const std::string& profileName,
                                 const std::string& clustersSpace, const std::string& selector, const std::string& now,
                                 bool async, const NyraCallback& callback, void* userData);
  // The entity tag the service client kept from its last answer of 0 or 304 (empty when it had
  // none): the tag under which a downloaded configuration is stored.
  virtual std::string GetLastEtag();
};
