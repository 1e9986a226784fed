#include "online-client/services/Nyra_Sorvel.h"

#include "online-client/core/NyraServiceDirectory.h"

Nyra_Sorvel::Nyra_Sorvel(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kLeaderboardIndex) {}

Nyra_Sorvel::~Nyra_Sorvel() = default;

std::int32_t Nyra_Sorvel::HandleGetLeaderboardPage(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleGetLeaderboardAroundEntry(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleGetLeaderboard(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleClearLeaderboard(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleGetLeaderboardFriends(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandlePostScoreForCredential(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandlePostScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleDeleteMyScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleGetLeaderboardByLocation(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleGetLeaderboardBuckets(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Sorvel::HandleDeleteEntry(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Sorvel::GetLeaderboardPage(std::int32_t, const std::string&, std::vector<NyraResponse>*, bool,
                                             std::int32_t, std::int32_t, const std::string&, bool, const NyraCallback&,
                                             void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::GetLeaderboardAroundEntry(std::int32_t, const std::string&, std::vector<NyraResponse>*,
                                                    const std::string&, bool, std::int32_t, bool, const NyraCallback&,
                                                    void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::GetLeaderboard(std::int32_t, const std::string&, std::vector<NyraResponse>*, bool,
                                         std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::ClearLeaderboard(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::GetLeaderboardFriends(std::int32_t, const std::string&, std::vector<NyraResponse>*, bool,
                                                std::int32_t, std::int32_t, bool, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::PostScoreForCredential(std::int32_t, const std::string&, const std::string&,
                                                 const std::string&, const std::string&, std::int32_t, bool,
                                                 const std::string&, const std::string&, const std::string&,
                                                 std::map<std::string, std::string>*, bool, const NyraCallback&,
                                                 void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Sorvel::PostScore(std::int32_t, const std::string&, const std::string&, std::int32_t, bool,
                                    const std::string&, const std::string&, const std::string&,
                                    std::map<std::string, std::string>*, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
