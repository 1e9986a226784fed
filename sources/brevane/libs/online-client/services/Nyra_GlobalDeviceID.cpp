#include "online-client/services/Nyra_GlobalDeviceID.h"

Nyra_GlobalDeviceID::Nyra_GlobalDeviceID(std::weak_ptr<NyraContext> client) : NyraFrontEnd(std::move(client)) {}

Nyra_GlobalDeviceID::~Nyra_GlobalDeviceID() = default;

std::int32_t Nyra_GlobalDeviceID::StartGlobalDeviceID(const std::string&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_GlobalDeviceID::HandleAssignGlobalId(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_GlobalDeviceID::HandleUpdateDeviceId(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_GlobalDeviceID::HandleGetDeviceId(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_GlobalDeviceID::HandleGetGlobalId(NyraRequest&) { return NyraResult::kNoOperation; }
