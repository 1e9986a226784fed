// The social front-end: its client and the whole-document reader. Its operations are in the files
// of the service's groups: Nyra_MovranAccount.cpp (the account, walls, feeds and trophies),
// Nyra_MovranEvents.cpp (events, tournaments and awards), Nyra_MovranConnections.cpp (connections,
// imports and requests), Nyra_MovranGroups.cpp (groups, members, fields and searches), and
// Nyra_MovranAddress.cpp (the caller-given address); the frame they share is Nyra_MovranFrame.h.
#include "online-client/services/Nyra_Movran.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Movran.h"
#include "vtwebtools/Json.h"

Nyra_Movran::Nyra_Movran(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kSocialIndex) {}

Nyra_Movran::~Nyra_Movran() = default;

std::shared_ptr<BaseServiceManager> Nyra_Movran::MakeServiceClient(vtwebtools::VtWebTools& http,
                                                                   const std::string& host,
                                                                   const std::string& clientId) {
  return std::make_shared<Movran>(http, host, clientId);
}

std::shared_ptr<Movran> Nyra_Movran::MovranClient() {
  // The social index only ever holds the social client.
  return std::static_pointer_cast<Movran>(ServiceClient());
}

std::int32_t Nyra_Movran::ReadWholeDocument(std::string_view answer, std::int32_t kind,
                                            std::vector<NyraResponse>& list) {
  Json::Value document;
  if (vtwebtools::JsonReader::ParseStrict(document, answer) != 0) return NyraResult::kBadAnswer;
  list.push_back(NyraResponse{std::move(document), kind});
  return 0;
}
