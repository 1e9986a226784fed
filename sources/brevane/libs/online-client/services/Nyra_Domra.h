#pragma once
// Front-end of the configuration service: the player's configuration of a profile in a clusters
// space, optionally narrowed by a selector and a point in time, fetched with an entity tag so an
// unchanged configuration is not sent again (304). The client's config store is this front-end:
// ConfigStore derives from it, so its lock and its weak handle to the client are the store's.
// Its operations take the two forms NyraFrontEnd describes; its client is Domra, started through the
// locator like every service's.
//
// Unlike the other services, the configuration front-end makes no test of the client's state of
// its own: before initialisation the locator refuses and the start gives -1. Its request handler
// checks no parameter type: every value is converted.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "online-client/core/NyraParameterNames.h"
#include "online-client/core/NyraRequest.h"
#include "online-client/core/NyraTaskArgs.h"
#include "online-client/services/NyraServiceFrontEnd.h"

class Domra;

class Nyra_Domra : public NyraServiceFrontEnd {
 public:
  explicit Nyra_Domra(std::weak_ptr<NyraContext> client);
  ~Nyra_Domra() override;

  // Creates the configuration service client when there is none yet: 0; -1 before initialisation
  // or when the locator gives no address; 811 once the client is gone.
  virtual std::int32_t StartDomra();
  // The start, then the authorisation of the account type for the scope.
  std::int32_t Authorize(std::int32_t accountType, const std::string& scope);
  // Request handler of the configuration read ("credential" is the account type; "etag",
  // "profile_name", "clusters_space", "selector", "now"). Its answer: the records (kind 28) and,
  // after 0, the answer's entity tag in the request's state.
  virtual std::int32_t HandleGetConfig(NyraRequest& request);
  // The queued configuration read's arguments (op 6501, NyraTaskArgs): the public call queues them
  // and the operation table's row reads them back.
  struct ConfigArgs {
    std::int32_t accountType = 0;
    std::string profileName;
    std::string clustersSpace;
    std::string selector;
    std::string now;
    std::string eTag;
    static constexpr auto Members() {
      using NyraTaskArgs::Field;
      return std::make_tuple(Field(NyraParameterNames::kAccountType, &ConfigArgs::accountType),
                             Field("profile_name", &ConfigArgs::profileName),
                             Field("clusters_space", &ConfigArgs::clustersSpace),
                             Field(NyraParameterNames::kSelector, &ConfigArgs::selector),
                             Field("now", &ConfigArgs::now), Field("Etag", &ConfigArgs::eTag));
    }
  };

  // Reads the configuration into the list: 0; 304 when the entity tag is still current; -22 for a
  // 200 without a body; -12 for one that is not JSON; an HTTP status or transport code; the start's
  // and the authorisation's codes; 811 when the client is gone. The entity tag is only sent.
  virtual std::int32_t GetConfig(std::int32_t accountType, const std::string& eTag,
                                 std::vector<NyraResponse>* resultList, const std::string& profileName,
                                 const std::string& clustersSpace, const std::string& selector, const std::string& now,
                                 bool async, const NyraCallback& callback, void* userData);
  // The entity tag the service client kept from its last answer of 0 or 304 (empty when it had
  // none): the tag under which a downloaded configuration is stored.
  virtual std::string GetLastEtag();

  // The record kind of configuration answers.
  static constexpr std::int32_t kRecordKind = 28;
  static constexpr const char* kScope = "config storage";
  // The account type a request's "credential" names: an integer as it is, a real truncated (a
  // negative one gives 0), a flag 0 or 1, anything else 0.
  static std::int32_t AccountTypeOf(const Json::Value& credential);

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override;

 private:
  std::shared_ptr<Domra> DomraClient();
};
