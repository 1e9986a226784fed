#include "online-client/services/Nyra_Domra.h"

Nyra_Domra::Nyra_Domra(std::weak_ptr<NyraContext> client) : NyraFrontEnd(std::move(client)) {}

Nyra_Domra::~Nyra_Domra() = default;

std::int32_t Nyra_Domra::StartDomra() { return NyraResult::kNoOperation; }

std::int32_t Nyra_Domra::HandleGetConfig(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Domra::GetConfig(std::int32_t, const std::string&, std::vector<NyraResponse>*, const std::string&,
                                   const std::string&, const std::string&, const std::string&, bool,
                                   const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}

std::string Nyra_Domra::GetLastEtag() { return std::string(); }
