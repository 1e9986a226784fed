// The request runner and the task dispatcher: each turns a queued job back into a synchronous call
// on its job thread and completes it. Operations join the two tables below with their services.
#include <cmath>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraTaskParameters.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Arvo.h"
#include "online-client/services/Nyra_Dressin.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Quen.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/UserProfile.h"

namespace {

// Whether the request's parameters name a member (null counts as absent).
bool HasParameter(const NyraRequest& request, const char* name) {
  const Json::Value& params = request.State().params;
  return params.isObject() && params.isMember(name) && !params[name].isNull();
}

std::int32_t RunAuth(Nyra_Keld& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 2501:
      return f.HandleLogin(r);
    case 2502:
      return f.HandleAuthorize(r);
    case 2503:
      return f.HandleAuthorizeWithAccessToken(r);
    case 2508:
      return f.HandleAuthenticate(r);
    case 2509:
      return f.HandleRegisterDevice(r);
    case 2511:
      return f.HandleCreateAccount(r);
    case 2512:
      return f.HandleResetPassword(r);
    case 2513:
      return f.HandleAddCredential(r);
    case 2514:
      return f.HandleAddCredentialAndSwitch(r);
    case 2515:
      return f.HandleUnlinkCredential(r);
    case 2516:
      return f.HandleGetPermissions(r);
    case 2517:
      return f.HandleEncryptToken(r);
    case 2519:
      return f.HandleRefreshAccessToken(r);
    case 2520:
      return f.HandleCreateAlias(r);
    case 2521:
      return f.HandleSetAlias(r);
    case 2522:
      return f.HandleFindAlias(r);
    case 2523:
      return f.HandleSetApproval(r);
    case 2525:
      return f.HandleChangePassword(r);
    case 2526:
      return f.HandleGetTransferCode(r);
    case 2527:
      return f.HandleLoginWithTransferCode(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunGlobalDeviceId(Nyra_GlobalDeviceID& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 8001:
      return f.HandleAssignGlobalId(r);
    case 8002:
      return f.HandleUpdateDeviceId(r);
    case 8003:
      return f.HandleGetDeviceId(r);
    case 8004:
      return f.HandleGetGlobalId(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunAsset(Nyra_Quen& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 4501:
      return f.HandleGetAsset(r);
    case 4502:
      return f.HandleGetAssetRange(r);
    case 4503:
      return f.HandleUploadAsset(r);
    case 4504:
      return f.HandleGetAssetMetadata(r);
    case 4505:
      return f.HandleGetAssetSize(r);
    case 4506:
      return f.HandleCreateCoupons(r);
    case 4507:
      return f.HandleRedeemCoupon(r);
    case 4508:
      return f.HandleGetAssetUrl(r);
    case 4509:
      return f.HandleGetAssetETag(r);
    case 4510:
      return f.HandleDownloadAssetToFile(r);
    case 4511:
      return f.HandleGetCoupon(r);
    case 4512:
      return f.HandleUploadAssetWithGeolocation(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunStorage(Nyra_Tavik& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 1001:
      return f.HandleSetData(r);
    case 1002:
      return f.HandleGetDataWithToken(r);
    case 1004:
      return f.HandleDeleteData(r);
    case 1005:
      return f.HandleSetDataWithEtag(r);
    case 1006:
      return f.HandleGetDataWithEtag(r);
    case 1007:
      return f.HandleSetProfile(r);
    case 1008:
      return f.HandleGetProfile(r);
    case 1009:
      return f.HandleDeleteProfile(r);
    case 1010:
      return f.HandleSetProfileVisibilityOperation(r);
    case 1011:
      return f.HandleCreateMatcher(r);
    case 1012:
      return f.HandleGetMatches(r);
    case 1013:
      return f.HandleDeleteMatcher(r);
    case 1014:
      return f.HandleGetMatchers(r);
    case 1015:
      return f.HandleSetProfileVisibility(r);
    case 1016:
      return f.HandleSetProfileSelectorVisibility(r);
    case 1017:
      return f.HandleGetProfileVisibility(r);
    case 1018:
      return f.HandleGetProfiles(r);
    case 1019:
      return f.HandleGetProfilesByLocation(r);
    case 1020:
      return f.HandleGetProfileClusters(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunLeaderboard(Nyra_Sorvel& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 2001:
      return f.HandleGetLeaderboardPage(r);
    case 2002:
      return f.HandleGetLeaderboardAroundEntry(r);
    case 2003:
      return f.HandleGetLeaderboard(r);
    case 2004:
      return f.HandleClearLeaderboard(r);
    case 2005:
      return f.HandleGetLeaderboardFriends(r);
    case 2006:
      return f.HandlePostScoreForCredential(r);
    case 2007:
      return f.HandlePostScore(r);
    case 2008:
      return f.HandleDeleteMyScore(r);
    case 2009:
      return f.HandleGetLeaderboardByLocation(r);
    case 2010:
      return f.HandleGetLeaderboardBuckets(r);
    case 2011:
      return f.HandleDeleteEntry(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunMessaging(Nyra_Pilvo& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 3501:
      return f.HandleRegisterEndpoint(r);
    case 3502:
      return f.HandleUnregisterEndpoint(r);
    case 3503:
      return f.HandleSendMessage(r);
    case 3504:
      return f.HandleSendMessageToCredentials(r);
    case 3505:
      return f.HandleRetrieveMessages(r);
    case 3506:
      return f.HandleGetMessage(r);
    case 3507:
      return f.HandleDeleteMessage(r);
    case 3508:
      return f.HandleDeleteMessages(r);
    case 3509:
      return f.HandleUnsubscribe(r);
    case 3510:
      return f.HandleGetLists(r);
    case 3511:
      return f.HandleGetEndpoints(r);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t RunSocial(Nyra_Movran& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case 4001:
      return f.HandleAddConnection(r);
    case 4002:
      return f.HandleDeleteConnection(r);
    case 4003:
      return f.HandleGetConnection(r);
    case 4004:
      return f.HandleImportConnections(r);
    case 4005:
      return f.HandleImportAccount(r);
    case 4006:
      return f.HandleGetConnections(r);
    case 4007:
      return f.HandleGetRequests(r);
    case 4008:
      return f.HandleGetSentRequests(r);
    case 4009:
      return f.HandleCancelRequest(r);
    case 4010:
      return f.HandleAcceptRequest(r);
    case 4011:
      return f.HandleRejectRequest(r);
    case 4012:
      return f.HandleIgnoreRequest(r);
    case 4013:
      return f.HandleUpdateAccount(r);
    case 4014:
      return f.HandleGetAccount(r);
    case 4015:
      return f.HandleSetStatusLine(r);
    case 4016:
      return f.HandleCreateGroup(r);
    case 4017:
      return f.HandleUpdateGroup(r);
    case 4018:
      return f.HandleDeleteGroup(r);
    case 4019:
      return f.HandleGetGroup(r);
    case 4020:
      return f.HandleListGroups(r);
    case 4021:
      return f.HandleGetGroupMember(r);
    case 4022:
      return HasParameter(r, "credential") ? f.HandleAddGroupMember(r) : f.HandleJoinGroup(r);
    case 4023:
      return HasParameter(r, "credential") ? f.HandleRemoveGroupMember(r) : f.HandleLeaveGroup(r);
    case 4024:
      return f.HandleUpdateGroupMember(r);
    case 4025:
      return f.HandleGetGroupMembers(r);
    case 4026:
      return f.HandleCreateEvent(r);
    case 4027:
      return f.HandleUpdateEvent(r);
    case 4028:
      return f.HandleDeleteEvent(r);
    case 4029:
      return f.HandleGetEvent(r);
    case 4030:
      return f.HandleGetEvents(r);
    case 4031:
      return f.HandleSearchEvents(r);
    case 4032:
      return f.HandleSetEventTournament(r);
    case 4033:
      return f.HandleSetEventAwards(r);
    case 4034:
      return f.HandleDeleteEventAwards(r);
    case 4035:
      return f.HandlePostToWall(r);
    case 4036:
      return f.HandleGetWall(r);
    case 4037:
      return f.HandleGetFeed(r);
    case 4038:
      return f.HandleGetTrophy(r);
    case 4039:
      return f.HandleGetTrophies(r);
    case 4040:
      return f.HandleVoteWallActivity(r);
    case 4041:
      return f.HandleSendUrlRequest(r);
    case 4042:
      return f.HandleSetGroupField(r);
    case 4043: {
      NyraRequest copy(r);
      return f.HandleGetGroupField(copy);
    }
    case 4044:
      return f.HandleGroupObjectOperation(r);
    case 4045:
      return f.HandleGetEventParticipant(r);
    case 4046:
      return f.HandleGetMyEventAwards(r);
    case 4047:
      return f.HandleAwardEventParticipant(r);
    case 4048:
      return f.HandleCountConnections(r);
    case 4049:
      return f.HandleFindGroupsByMatchmakingScore(r);
    case 4050:
      return f.HandleFindGroupsByRecommendationScore(r);
    case 4051:
      return f.HandleFindGroupsByKeyword(r);
    default:
      known = false;
      return -1996;
  }
}

// Calls the request handler of the request's operation code; false when the code has none.
bool RunOperation(Nyra& nyra, NyraRequest& request, std::int32_t& result) {
  bool known = true;
  switch (request.State().opCode / 500) {
    case 2:
      if (!nyra.storageFrontEnd) return false;
      result = RunStorage(*nyra.storageFrontEnd, request, known);
      return known;
    case 5:
      if (!nyra.authFrontEnd) return false;
      result = RunAuth(*nyra.authFrontEnd, request, known);
      return known;
    case 9:
      if (!nyra.assetFrontEnd) return false;
      result = RunAsset(*nyra.assetFrontEnd, request, known);
      return known;
    case 16:
      if (!nyra.globalDeviceIdFrontEnd) return false;
      result = RunGlobalDeviceId(*nyra.globalDeviceIdFrontEnd, request, known);
      return known;
    case 4:
      if (!nyra.leaderboardFrontEnd) return false;
      result = RunLeaderboard(*nyra.leaderboardFrontEnd, request, known);
      return known;
    case 7:
      if (!nyra.messagingFrontEnd) return false;
      result = RunMessaging(*nyra.messagingFrontEnd, request, known);
      return known;
    case 8:
      if (!nyra.socialFrontEnd) return false;
      result = RunSocial(*nyra.socialFrontEnd, request, known);
      return known;
    default:
      break;
  }
  switch (request.State().opCode) {
    case 503:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleRefreshServiceUrls(request);
      return true;
    case 3001:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleGetServerTime(request);
      return true;
    case 3002:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleGetServiceUrl(request);
      return true;
    case 502:
      result = nyra.HandleInitializeAndLoadServiceUrls(request);
      return true;
    case 6501:
      if (!nyra.configStore) return false;
      result = nyra.configStore->HandleGetConfig(request);
      return true;
    case 9001:
      if (!nyra.dataCenterFrontEnd) return false;
      result = nyra.dataCenterFrontEnd->HandleGetDataCenters(request);
      return true;
    case 9003:
    case 9004:
      // Data-centre notices: completed through this path to reach the callback, nothing to run.
      result = 0;
      return true;
    default:
      return false;
  }
}

// A task's arguments, read back by name with the conversion of their kind.
class Args {
 public:
  explicit Args(NyraTask& task) : task_(task) {}
  std::string T(const char* name) { return NyraUtils::ParameterAsText(NyraUtils::TaskParameter(task_, name)); }
  std::int32_t I(const char* name) { return NyraUtils::ParameterAsInteger(NyraUtils::TaskParameter(task_, name)); }
  bool F(const char* name) { return NyraUtils::ParameterAsFlag(NyraUtils::TaskParameter(task_, name)); }
  Json::Value J(const char* name) { return NyraUtils::TaskParameter(task_, name); }
  std::vector<NyraResponse>* List() { return task_.resultList; }
  std::map<std::string, std::string>* Extra() { return task_.extraFields; }
  template <typename T>
  T* Slot1() {
    return static_cast<T*>(task_.slot1);
  }
  template <typename T>
  T* Slot2() {
    return static_cast<T*>(task_.slot2);
  }

 private:
  NyraTask& task_;
};

// Each call ends with: asynchronous false, an empty callback, no user data.
#define NYRA_SYNC false, NyraCallback(), nullptr

std::int32_t DispatchAuth(Nyra& nyra, Nyra_Keld& f, NyraTask& task, bool& known) {
  Args a(task);
  const NyraCallback none;
  switch (task.opCode) {
    case 2501: {
      // A "scope" that is present and not null selects the scope form, even when empty.
      const Json::Value& params = task.params;
      const bool scoped = params.isObject() && params.isMember("scope") && !params["scope"].isNull();
      if (scoped) return Nyra::Login(f, a.I("accountType"), a.T("username"), a.T("password"), a.T("scope"), none);
      return Nyra::LoginWithPassword(f, a.I("accountType"), a.T("username"), a.T("password"), none);
    }
    case 2502:
      return nyra.Authorize(a.T("serviceName"), a.I("accountType"), NYRA_SYNC);
    case 2503:
      return f.AuthorizeWithAccessToken(a.Slot1<std::string>(), a.T("scope"), a.I("accountType"), NYRA_SYNC);
    case 2504:
      return f.AuthorizeWithPassword(a.Slot1<std::string>(), a.T("scope"), a.I("accountType"), a.T("username"),
                                     a.T("password"), NYRA_SYNC);
    case 2505:
      return Nyra::GetCredentialsList(f, a.List(), none);
    case 2506:
      return f.MergeAccounts(a.I("accountType1"), a.I("accountType2"), a.T("username2"), a.T("password2"), a.List(),
                             NYRA_SYNC);
    case 2507:
      return f.GetUserInfo(a.I("accountType"), a.T("username"), a.T("password"), a.List(), NYRA_SYNC);
    case 2508:
      return Nyra::Authenticate(f, a.T("username"), a.T("password"), a.I("credentialType"), none);
    case 2509: {
      const auto width = static_cast<std::uint32_t>(a.I("width"));
      const auto height = static_cast<std::uint32_t>(a.I("height"));
      return Nyra::RegisterDevice(f, a.I("accountType"), a.T("model"), a.T("carrier"), a.T("country"), a.T("language"),
                                  a.T("firmware"), &width, &height, none);
    }
    case 2511:
      return Nyra::CreateAccount(f, a.T("username"), a.I("credentialType"), a.T("password"), a.T("contact_address"),
                                 a.T("language"), none);
    case 2512:
      return Nyra::ResetPassword(f, a.T("username"), a.I("accountType"), none);
    case 2513:
      return Nyra::AddCredential(f, a.T("username"), a.T("password"), a.I("credential_type"),
                                 a.I("credentialsToLinkTo"), a.T("if_exists"), none);
    case 2515:
      return f.UnlinkCredential(a.I("account_type"), a.I("credential_type"), a.T("credential_username"), NYRA_SYNC);
    case 2516:
      return Nyra::GetPermissions(f, a.T("username"), a.I("accountType"), a.I("credentialsToLinkTo"), a.T("scopes"),
                                  none);
    case 2517:
      return Nyra::EncryptToken(f, a.T("token"), a.T("nonce"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), none);
    case 2519:
      return Nyra::RefreshAccessToken(f, a.Slot1<std::string>(), a.T("grant_type"), a.T("refresh_token"), a.T("scope"),
                                      none);
    case 2520:
      return Nyra::CreateAlias(f, a.I("accountType"), a.Slot1<std::string>(), none);
    case 2522:
      return Nyra::FindAlias(f, a.I("accountType"), a.Slot1<std::string>(), a.T("alias"), none);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t DispatchAsset(Nyra_Quen& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 4501:
      return f.GetAsset(a.T("asset_name"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I("fromOffset"),
                        a.I("toOffset"), NYRA_SYNC);
    case 4503:
      return f.UploadAsset(a.I("accountType"), a.T("asset_name"), a.Slot1<const std::uint8_t>(), a.I("dataSize"),
                           a.F("_override"), a.F("only_this_client"), NYRA_SYNC);
    case 4504:
      return f.GetAssetMetadata(a.T("asset_name"), a.List(), NYRA_SYNC);
    case 4505:
      return f.GetAssetSize(a.T("asset_name"), a.List(), NYRA_SYNC);
    case 4506:
      return f.CreateCoupons(a.I("accountType"), a.T("data"), a.Slot1<std::string>(), a.I("coupon_length"),
                             a.I("number_of_coupons"), a.I("coupon_uses"), NYRA_SYNC);
    case 4507:
      return f.RedeemCoupon(a.T("coupon_code"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
    case 4508:
      return f.GetAssetUrl(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
    case 4509:
      return f.GetAssetETag(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t DispatchStorage(Nyra_Tavik& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 1001:
      return f.SetData(a.T("key"), a.T("data"), a.I("accountType"), a.I("forCredentials"), a.T("forUsername"),
                       a.I("visibility"), NYRA_SYNC);
    case 1002:
      return f.GetDataWithToken(a.T("key"), a.T("keldToken"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                                NYRA_SYNC);
    case 1003:
      return f.GetData(a.T("key"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I("accountType"),
                       a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
    case 1004:
      return f.DeleteData(a.T("key"), a.I("accountType"), NYRA_SYNC);
    case 1005:
      return f.SetDataWithEtag(a.T("key"), a.T("Etag"), a.T("data"), a.I("accountType"), a.I("forCredentials"),
                               a.T("forUsername"), a.I("visibility"), NYRA_SYNC);
    case 1006:
      return f.GetDataWithEtag(a.T("key"), a.T("Etag"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                               a.I("accountType"), a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
    case 1007:
      return f.SetProfile(a.I("accountType"), a.J("profile"), a.I("visibility"), a.T("forCredential"), a.T("selector"),
                          a.T("operation"), NYRA_SYNC);
    case 1008:
      return f.GetProfile(a.I("accountType"), a.List(), a.T("forCredential"), a.T("include_fields"), a.T("selector"),
                          NYRA_SYNC);
    case 1009:
      return f.DeleteProfile(a.I("accountType"), NYRA_SYNC);
    case 1011:
      return f.CreateMatcher(a.I("accountType"), a.T("matcherName"), a.T("condition"), NYRA_SYNC);
    case 1012:
      return f.GetMatches(a.I("accountType"), a.List(), a.T("matcherName"), a.T("include_fields"), a.I("limit"),
                          a.Extra(), NYRA_SYNC);
    case 1013:
      return f.DeleteMatcher(a.I("accountType"), a.T("matcherName"), NYRA_SYNC);
    case 1014:
      return f.GetMatchers(a.I("accountType"), a.List(), NYRA_SYNC);
    case 1015:
      return f.SetProfileVisibility(a.I("accountType"), a.J("visibility"), NYRA_SYNC);
    case 1016:
      return f.SetProfileSelectorVisibility(a.I("accountType"), a.J("selector"), a.J("visibility"), NYRA_SYNC);
    case 1017:
      return f.GetProfileVisibility(a.I("accountType"), a.List(), NYRA_SYNC);
    case 1018:
      return f.GetProfiles(a.I("accountType"), a.List(), a.T("credentials"), a.T("include_fields"), NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t DispatchLeaderboard(Nyra_Sorvel& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 2001:
      return f.GetLeaderboardPage(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"),
                                  a.I("offset"), a.I("limit"), a.T("for_entry_id"), NYRA_SYNC);
    case 2002:
      return f.GetLeaderboardAroundEntry(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.T("entry_name"),
                                         a.F("isAscendent"), a.I("limit"), NYRA_SYNC);
    case 2003:
      return f.GetLeaderboard(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"), a.I("limit"),
                              NYRA_SYNC);
    case 2004:
      return f.ClearLeaderboard(a.I("accountType"), a.T("leaderboard_name"), NYRA_SYNC);
    case 2005:
      return f.GetLeaderboardFriends(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"),
                                     a.I("limit"), a.I("offset"), a.F("around_me"), NYRA_SYNC);
    case 2006:
      // The extra query fields travel in slot 1 here, not in the task's extra fields.
      return f.PostScoreForCredential(a.I("accountType"), a.T("leaderboard_name"), a.T("for_credential"),
                                      a.T("entry_name"), a.T("display_name"), a.I("score"), a.F("isAscendent"),
                                      a.T("replaceScoreIf"), a.T("expiration_date"), a.T("expiration_duration"),
                                      a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
    case 2007:
      return f.PostScore(a.I("accountType"), a.T("leaderboard_name"), a.T("display_name"), a.I("score"),
                         a.F("isAscendent"), a.T("replaceScoreIf"), a.T("expiration_date"), a.T("expiration_duration"),
                         a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t DispatchMessaging(Nyra_Pilvo& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 3501:
      return f.RegisterEndpoint(a.I("accountType"), a.T("endpoint"), a.I("transport"), NYRA_SYNC);
    case 3502:
      return f.UnregisterEndpoint(a.I("accountType"), a.I("transport"), NYRA_SYNC);
    case 3503: {
      const std::int32_t account = a.I("accountType");
      const std::int32_t transport = a.I("transport");
      const std::string receiver = a.T("receiver_username");
      const std::int32_t receiver_type = a.I("receiver_credential_type");
      const std::string replace_label = a.T("replace_label");
      const std::int32_t delay = a.I("delay");
      const std::string payload = a.T("payload");
      return f.SendMessage(account, transport, receiver, receiver_type, replace_label, delay,
                           a.Slot1<const PilvoMessage>(), reinterpret_cast<const std::uint8_t*>(payload.data()),
                           static_cast<std::int32_t>(payload.size()), a.F("alert_lumet"), NYRA_SYNC);
    }
    case 3504: {
      const std::int32_t account = a.I("accountType");
      const Json::Value credentials = a.J("credentials");
      const std::string payload = a.T("payload");
      return f.SendMessageToCredentials(account, credentials, a.Slot1<const PilvoMessage>(),
                                        reinterpret_cast<const std::uint8_t*>(payload.data()),
                                        static_cast<std::int32_t>(payload.size()), NYRA_SYNC);
    }
    case 3505:
      return f.RetrieveMessages(a.I("accountType"), a.I("forTransport"), a.List(), a.F("deleteAfterRetrieval"),
                                NYRA_SYNC);
    case 3506:
      return f.GetMessage(a.I("accountType"), a.I("forTransport"), a.T("msgid"), a.List(), a.F("deleteAfterRetrieval"),
                          NYRA_SYNC);
    case 3507:
      return f.DeleteMessage(a.I("accountType"), a.I("forTransport"), a.T("msgid"), NYRA_SYNC);
    case 3508:
      return f.DeleteMessages(a.I("accountType"), a.I("forTransport"), a.T("msgids"), NYRA_SYNC);
    case 3509:
      // Without "unsubscribe" the list is subscribed to.
      if (a.F("unsubscribe")) return f.UnsubscribeFromList(a.I("accountType"), a.T("listName"), NYRA_SYNC);
      return f.SubscribeToList(a.I("accountType"), a.T("listName"), NYRA_SYNC);
    case 3510:
      return f.GetLists(a.I("accountType"), a.List(), NYRA_SYNC);
    case 3511:
      return f.GetEndpoints(a.I("accountType"), a.I("forTransport"), a.List(), NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

std::int32_t DispatchSocial(Nyra_Movran& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 4001:
      return f.AddConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                             a.T("targetUsername"), a.T("requester_credential"), a.T("required_approval"),
                             a.F("alert_lumet"), NYRA_SYNC);
    case 4002:
      return f.DeleteConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                                a.T("targetUsername"), NYRA_SYNC);
    case 4003:
      return f.GetConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                             a.T("targetUsername"), NYRA_SYNC);
    case 4004:
      return f.ImportConnections(a.I("accountType"), a.List(), a.I("connection_type"), a.I("targetAccountType"),
                                 a.T("targetUsername"), a.T("secret"), NYRA_SYNC);
    case 4005:
      return f.ImportAccount(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"),
                             a.T("secret"), a.T("import_type"), NYRA_SYNC);
    case 4006:
      return f.GetConnections(a.I("accountType"), a.I("connection_type"), a.List(), a.I("limit"), a.I("offset"),
                              a.T("game_name"), a.F("online"), a.I("seconds_since_last_login"), NYRA_SYNC);
    case 4007:
      return f.GetRequests(a.I("accountType"), a.List(), a.I("request_type"), a.I("limit"), a.I("offset"),
                           a.T("status"), NYRA_SYNC);
    case 4008:
      return f.GetSentRequests(a.I("accountType"), a.List(), a.I("request_type"), a.I("limit"), a.I("offset"),
                               NYRA_SYNC);
    case 4009:
      return f.CancelRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case 4010:
      return f.AcceptRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case 4011:
      return f.RejectRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case 4012:
      return f.IgnoreRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case 4013:
      return f.UpdateAccount(a.I("accountType"), a.T("username"), a.T("lang"), a.T("country"), NYRA_SYNC);
    case 4014:
      return f.GetAccount(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"), NYRA_SYNC);
    case 4015:
      return f.SetStatusLine(a.I("accountType"), a.T("statusLine"), NYRA_SYNC);
    case 4016:
      return f.CreateGroup(a.I("accountType"), a.List(), a.I("group_type"), a.T("group_name"), a.T("group_category"),
                           a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"), a.Extra(),
                           NYRA_SYNC);
    case 4017:
      return f.UpdateGroup(a.I("accountType"), a.List(), a.T("group_name"), a.T("group_category"),
                           a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"), a.Extra(),
                           a.J("promote_owners"), a.J("demote_owners"), NYRA_SYNC);
    case 4018:
      return f.DeleteGroup(a.I("accountType"), a.T("group_id"), NYRA_SYNC);
    case 4019:
      return f.GetGroup(a.I("accountType"), a.List(), a.T("group_id"), NYRA_SYNC);
    case 4020:
      return f.ListGroups(a.I("accountType"), a.List(), a.T("group_category"), a.I("limit"), a.I("offset"), NYRA_SYNC);
    case 4021:
      return f.GetGroupMember(a.I("accountType"), a.List(), a.T("group_id"), a.I("targetAccountType"),
                              a.T("targetUsername"), NYRA_SYNC);
    case 4022:
    case 4023: {
      // The member's user name decides: a member is added or removed, else the player joins or leaves.
      const std::string target = a.T("targetUsername");
      const bool join = task.opCode == 4022;
      if (!target.empty()) {
        const std::int32_t account = a.I("accountType");
        const std::string group = a.T("group_id");
        const std::int32_t target_type = a.I("targetAccountType");
        return join ? f.AddGroupMember(account, group, target_type, target, NYRA_SYNC)
                    : f.RemoveGroupMember(account, group, target_type, target, NYRA_SYNC);
      }
      return join ? f.JoinGroup(a.I("accountType"), a.T("group_id"), NYRA_SYNC)
                  : f.LeaveGroup(a.I("accountType"), a.T("group_id"), NYRA_SYNC);
    }
    case 4024:
      return f.UpdateGroupMember(a.T("group_id"), a.Extra(), a.I("accountType"), a.I("targetAccountType"),
                                 a.T("targetUsername"), NYRA_SYNC);
    case 4025:
      return f.GetGroupMembers(a.I("accountType"), a.List(), a.T("group_id"), a.I("limit"), a.I("offset"),
                               a.F("owners"), NYRA_SYNC);
    case 4026:
      return f.CreateEvent(a.I("accountType"), a.List(), a.T("event_name"), a.T("event_description"),
                           a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                           a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
    case 4027:
      return f.UpdateEvent(a.I("accountType"), a.List(), a.T("eventId"), a.T("event_name"), a.T("event_description"),
                           a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                           a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
    case 4028:
      return f.DeleteEvent(a.I("accountType"), a.T("eventId"), NYRA_SYNC);
    case 4029:
      return f.GetEvent(a.I("accountType"), a.List(), a.T("eventId"), NYRA_SYNC);
    case 4031:
      return f.SearchEvents(a.I("accountType"), a.List(), a.T("event_category"), a.T("status"), a.T("keywords"),
                            a.I("limit"), a.I("offset"), NYRA_SYNC);
    case 4032:
      return f.SetEventTournament(a.I("accountType"), a.List(), a.T("eventId"), a.T("event_type"), a.T("leaderboard"),
                                  a.I("deliveryType"), NYRA_SYNC);
    case 4033:
      return f.SetEventAwards(a.I("accountType"), a.T("eventId"), a.I("start_rank"), a.I("end_rank"), a.T("gift"),
                              a.T("percentile"), NYRA_SYNC);
    case 4034:
      return f.DeleteEventAwards(a.I("accountType"), a.T("eventId"), a.I("start_rank"), NYRA_SYNC);
    case 4035:
      return f.PostToWall(a.I("accountType"), a.I("object_type"), a.T("object_id"), a.T("text"), a.T("language"),
                          NYRA_SYNC);
    case 4036:
      return f.GetWall(a.I("accountType"), a.List(), a.I("object_type"), a.T("object_id"), a.T("sort_type"),
                       a.T("language"), NYRA_SYNC);
    case 4037:
      return f.GetFeed(a.I("accountType"), a.List(), a.I("connection_type"), a.I("targetAccountType"),
                       a.T("targetUsername"), a.T("language"), a.T("sort_type"), NYRA_SYNC);
    case 4038:
      return f.GetTrophy(a.I("accountType"), a.T("trophy_id"), NYRA_SYNC);
    case 4039:
      return f.GetTrophies(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"), a.T("game"),
                           NYRA_SYNC);
    case 4040:
      return f.VoteWallActivity(a.I("accountType"), a.I("object_type"), a.T("object_id"), a.T("activity_id"),
                                a.T("activity_type"), NYRA_SYNC);
    case 4041:
      return f.SendUrlRequest(a.T("URL"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
    case 4042:
      return f.SetGroupField(a.I("accountType"), a.List(), a.T("group_id"), a.T("group_field_name"),
                             a.T("group_field_value"), NYRA_SYNC);
    case 4043:
      return f.GetGroupField(a.I("accountType"), a.Slot1<std::string>(), a.T("group_id"), a.T("group_field_name"),
                             NYRA_SYNC);
    case 4044:
      return f.GroupObjectOperation(a.I("accountType"), a.List(), a.I("type"), a.T("groupID"), a.T("field"),
                                    a.T("object"), NYRA_SYNC);
    case 4046:
      return f.GetMyEventAwards(a.I("accountType"), a.List(), a.T("eventId"), NYRA_SYNC);
    case 4047:
      return f.AwardEventParticipant(a.I("accountType"), a.List(), a.T("eventId"), a.T("participantId"), NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

// The result consumer the queuing call left in a slot: the call gets a copy, and the task's own
// object is released and the slot cleared before the call runs.
template <typename Consumer>
Consumer TakeSlotConsumer(NyraTask& task, void*& slot) {
  Consumer consumer;
  if (slot) consumer = *static_cast<Consumer*>(slot);
  slot = nullptr;
  task.slotObject.reset();
  return consumer;
}

std::int32_t DispatchConfig(ConfigStore& store, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case 6501:
      return store.GetConfig(a.I("accountType"), a.T("Etag"), a.List(), a.T("profile_name"), a.T("clusters_space"),
                             a.T("selector"), a.T("now"), NYRA_SYNC);
    case 6502: {
      const std::int32_t count = a.I("number");
      return store.DownloadConfig(count, TakeSlotConsumer<ConfigStore::DownloadResultConsumer>(task, task.slot1),
                                  NYRA_SYNC);
    }
    case 6503:
      return store.Initialize(store.GetInitParams(),
                              TakeSlotConsumer<ConfigStore::InitResultConsumer>(task, task.slot2), NYRA_SYNC);
    case 6504:
      return store.RefreshFromCachedConfig(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                           NYRA_SYNC);
    case 6505:
      return store.RefreshOfflineItemsFromCache(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                                NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

// The local user profile's operations, on the process-wide profile.
std::int32_t DispatchProfile(NyraTask& task, bool& known) {
  Args a(task);
  UserProfile& profile = *UserProfile::GetInstance();
  switch (task.opCode) {
    case 1022:
      return profile.Initialize(a.I("accountType"), NYRA_SYNC);
    case 1023:
      return profile.SetProfile(a.J("newProfile"), NYRA_SYNC, a.I("visibility"), a.T("selector"));
    case 1024:
      return profile.UpdateProfile(a.J("newProfile"), NYRA_SYNC, a.I("visibility"), a.T("selector"));
    // The queued form does not carry the caller's visibility: the field is written with 4.
    case 1025:
      return profile.SetProfileField(a.J("newProfileField"), 4, NYRA_SYNC);
    case 1026:
      return profile.SyncWithServer(NYRA_SYNC);
    case 1027:
      return profile.Delete(NYRA_SYNC);
    case 1028:
      return profile.Refresh(NYRA_SYNC);
    case 1029:
      return profile.SetAge(static_cast<std::uint32_t>(a.I("age")), NYRA_SYNC);
    case 1030: {
      std::int32_t gender = a.I("gender");
      return profile.SetGender(gender, NYRA_SYNC);
    }
    case 1031:
      return profile.RefreshAge(NYRA_SYNC);
    default:
      known = false;
      return -1996;
  }
}

// Makes the public call of the task's operation code; false when the code has none.
bool DispatchOperation(Nyra& nyra, NyraTask& task, std::string& text, std::int32_t& result) {
  bool known = true;
  Args a(task);
  if (task.opCode >= UserProfile::kFirstOpCode && task.opCode <= UserProfile::kLastOpCode) {
    result = DispatchProfile(task, known);
    return known;
  }
  switch (task.opCode) {
    case 501:
      result = nyra.Initialize(text);
      return true;
    case 502:
      result = nyra.InitializeAndLoadServiceUrls(a.T("dataCenter"), text);
      return true;
    case 3001:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.GetServerTime(a.Slot1<std::int64_t>(), NYRA_SYNC);
      return true;
    case 3002:
    case 3003: {
      if (!nyra.locatorFrontEnd) return false;
      // The completion reports the service's locate code, by which the worker loop knows whose
      // address arrived.
      const std::string name = a.T("serviceName");
      const bool credential = task.opCode == 3003;
      task.opCode = Dressin::GetLocateOpCode(name);
      result = credential ? Nyra::GetServiceUrlFromTable(*nyra.locatorFrontEnd, a.I("accountType"), name,
                                                         a.Slot1<std::string>(), NyraCallback())
                          : nyra.GetServiceUrl(name, a.Slot1<std::string>(), NYRA_SYNC);
      return true;
    }
    default:
      break;
  }
  switch (task.opCode / 500) {
    case 2:
      if (!nyra.storageFrontEnd) return false;
      result = DispatchStorage(*nyra.storageFrontEnd, task, known);
      return known;
    case 5:
      if (!nyra.authFrontEnd) return false;
      result = DispatchAuth(nyra, *nyra.authFrontEnd, task, known);
      return known;
    case 9:
      if (!nyra.assetFrontEnd) return false;
      result = DispatchAsset(*nyra.assetFrontEnd, task, known);
      return known;
    case 4:
      if (!nyra.leaderboardFrontEnd) return false;
      result = DispatchLeaderboard(*nyra.leaderboardFrontEnd, task, known);
      return known;
    case 7:
      if (!nyra.messagingFrontEnd) return false;
      result = DispatchMessaging(*nyra.messagingFrontEnd, task, known);
      return known;
    case 8:
      if (!nyra.socialFrontEnd) return false;
      result = DispatchSocial(*nyra.socialFrontEnd, task, known);
      return known;
    case 13:
      if (!nyra.configStore) return false;
      result = DispatchConfig(*nyra.configStore, task, known);
      return known;
    default:
      return false;
  }
}

#undef NYRA_SYNC

// The job of code 10000.
constexpr std::int32_t kJobCode = 10000;

}  // namespace

void Nyra::RunRequest(ThreadManager::Worker* /*worker*/, NyraRequest& request) {
  // The handler must do the work now instead of queuing the request again.
  request.State().async = false;
  std::int32_t result = -1996;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra && !RunOperation(*nyra, request, result)) result = -1996;
  }
  request.State().error = result;
  CompleteRequest(request);
}

void Nyra::DispatchTask(ThreadManager::Worker* /*worker*/, NyraTask& task) {
  std::int32_t result = -1996;
  std::string text;
  bool run_job = false;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra) {
      if (task.opCode == kJobCode)
        run_job = static_cast<bool>(task.job);
      else if (!DispatchOperation(*nyra, task, text, result))
        result = -1996;
    }
  }
  // The job calls nothing of the client, so the client is not held while it runs: a long job must
  // not keep the client alive, nor make its own thread the one that destroys it.
  if (run_job) task.job();
  CompleteTask(task, text, result);
}

namespace NyraUtils {

Json::Value& TaskParameter(NyraTask& task, const char* name) {
  if (task.params.isNull() || task.params.isObject()) return task.params[name];
  thread_local Json::Value null_value;
  null_value = Json::Value();
  return null_value;
}

std::string ParameterAsText(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64())));
    case Json::uintValue:
      return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64())));
    case Json::stringValue:
      return value.asString();
    case Json::booleanValue:
      return value.asBool() ? "true" : "false";
    default:
      return std::string();
  }
}

std::int32_t ParameterAsInteger(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asInt64()));
    case Json::uintValue:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.asUInt64()));
    case Json::realValue: {
      const double real = std::trunc(value.asDouble());
      // Outside the 64-bit range the conversion has no meaning.
      if (!(real >= -9223372036854775808.0 && real < 9223372036854775808.0)) return 0;
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(real)));
    }
    case Json::booleanValue:
      return value.asBool() ? 1 : 0;
    default:
      return 0;
  }
}

bool ParameterAsFlag(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue:
      return value.asDouble() != 0.0;
    case Json::stringValue:
      return !value.asString().empty();
    case Json::booleanValue:
      return value.asBool();
    case Json::arrayValue:
    case Json::objectValue:
      return value.size() > 0;
    default:
      return false;
  }
}

}  // namespace NyraUtils
