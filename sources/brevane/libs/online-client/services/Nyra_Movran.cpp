#include "online-client/services/Nyra_Movran.h"

#include "online-client/core/NyraServiceDirectory.h"

Nyra_Movran::Nyra_Movran(std::weak_ptr<NyraContext> client)
    : NyraServiceFrontEnd(std::move(client), NyraServiceDirectory::kSocialIndex) {}

Nyra_Movran::~Nyra_Movran() = default;

std::int32_t Nyra_Movran::HandleAddConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetConnection(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleImportConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleImportAccount(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetRequests(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetSentRequests(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCancelRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleAcceptRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleRejectRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleIgnoreRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateAccount(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetAccount(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSetStatusLine(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCreateGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleListGroups(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleAddGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleJoinGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleRemoveGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleLeaveGroup(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateGroupMember(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupMembers(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCreateEvent(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleUpdateEvent(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteEvent(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetEvent(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetEvents(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSearchEvents(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSetEventTournament(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSetEventAwards(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleDeleteEventAwards(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandlePostToWall(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetWall(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetFeed(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetTrophy(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetTrophies(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleVoteWallActivity(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSendUrlRequest(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleSetGroupField(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetGroupField(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGroupObjectOperation(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetEventParticipant(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleGetMyEventAwards(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleAwardEventParticipant(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleCountConnections(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByMatchmakingScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByRecommendationScore(NyraRequest&) { return NyraResult::kNoOperation; }
std::int32_t Nyra_Movran::HandleFindGroupsByKeyword(NyraRequest&) { return NyraResult::kNoOperation; }

std::int32_t Nyra_Movran::AddConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&,
                                        const std::string&, const std::string&, bool, bool, const NyraCallback&,
                                        void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&, bool,
                                           const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetConnection(std::int32_t, std::int32_t, std::int32_t, const std::string&, bool,
                                        const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ImportConnections(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                            const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ImportAccount(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                        const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetConnections(std::int32_t, std::int32_t, std::vector<NyraResponse>*, std::int32_t,
                                         std::int32_t, const std::string&, bool, std::int32_t, bool,
                                         const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetRequests(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                      std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetSentRequests(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                          std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::CancelRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::AcceptRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::RejectRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::IgnoreRequest(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateAccount(std::int32_t, const std::string&, const std::string&, const std::string&, bool,
                                        const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetAccount(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&, bool,
                                     const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SetStatusLine(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::CreateGroup(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                      const std::string&, const std::string&, std::int32_t, const std::string&,
                                      std::int32_t, std::map<std::string, std::string>*, bool, const NyraCallback&,
                                      void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateGroup(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                      const std::string&, std::int32_t, const std::string&, std::int32_t,
                                      std::map<std::string, std::string>*, const Json::Value&, const Json::Value&, bool,
                                      const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroup(std::int32_t, std::vector<NyraResponse>*, const std::string&, bool,
                                   const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::ListGroups(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                     std::int32_t, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupMember(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                         const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::AddGroupMember(std::int32_t, const std::string&, std::int32_t, const std::string&, bool,
                                         const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::JoinGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::RemoveGroupMember(std::int32_t, const std::string&, std::int32_t, const std::string&, bool,
                                            const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::LeaveGroup(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateGroupMember(const std::string&, std::map<std::string, std::string>*, std::int32_t,
                                            std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupMembers(std::int32_t, std::vector<NyraResponse>*, const std::string&, std::int32_t,
                                          std::int32_t, bool, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::CreateEvent(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                      const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&, std::map<std::string, std::string>*, bool,
                                      const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::UpdateEvent(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                      const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::string&, std::map<std::string, std::string>*, bool,
                                      const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteEvent(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetEvent(std::int32_t, std::vector<NyraResponse>*, const std::string&, bool,
                                   const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SearchEvents(std::int32_t, std::vector<NyraResponse>*, const std::string&, const std::string&,
                                       const std::string&, std::int32_t, std::int32_t, bool, const NyraCallback&,
                                       void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SetEventTournament(std::int32_t, std::vector<NyraResponse>*, const std::string&,
                                             const std::string&, const std::string&, std::int32_t, bool,
                                             const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SetEventAwards(std::int32_t, const std::string&, std::int32_t, std::int32_t,
                                         const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::DeleteEventAwards(std::int32_t, const std::string&, std::int32_t, bool, const NyraCallback&,
                                            void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::PostToWall(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                     const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetWall(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                  const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetFeed(std::int32_t, std::vector<NyraResponse>*, std::int32_t, std::int32_t,
                                  const std::string&, const std::string&, const std::string&, bool, const NyraCallback&,
                                  void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetTrophy(std::int32_t, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetTrophies(std::int32_t, std::vector<NyraResponse>*, std::int32_t, const std::string&,
                                      const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::VoteWallActivity(std::int32_t, std::int32_t, const std::string&, const std::string&,
                                           const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SendUrlRequest(const std::string&, std::uint8_t**, std::int32_t*, bool, const NyraCallback&,
                                         void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::SetGroupField(std::int32_t, std::vector<NyraResponse>*, const std::string&,
                                        const std::string&, const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetGroupField(std::int32_t, std::string*, const std::string&, const std::string&, bool,
                                        const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GroupObjectOperation(std::int32_t, std::vector<NyraResponse>*, std::int32_t,
                                               const std::string&, const std::string&, const std::string&, bool,
                                               const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::GetMyEventAwards(std::int32_t, std::vector<NyraResponse>*, const std::string&, bool,
                                           const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
std::int32_t Nyra_Movran::AwardEventParticipant(std::int32_t, std::vector<NyraResponse>*, const std::string&,
                                                const std::string&, bool, const NyraCallback&, void*) {
  return NyraResult::kNoOperation;
}
