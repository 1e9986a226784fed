// The request runner and the task dispatcher: each turns a queued job back into a synchronous call
// on its job thread and completes it. Operations join the two tables below with their services.
#include <cmath>

#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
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
    case NyraOpCodes::kLogin:
      return f.HandleLogin(r);
    case NyraOpCodes::kAuthorize:
      return f.HandleAuthorize(r);
    case NyraOpCodes::kAuthorizeWithAccessToken:
      return f.HandleAuthorizeWithAccessToken(r);
    case NyraOpCodes::kAuthenticate:
      return f.HandleAuthenticate(r);
    case NyraOpCodes::kRegisterDevice:
      return f.HandleRegisterDevice(r);
    case NyraOpCodes::kCreateAccount:
      return f.HandleCreateAccount(r);
    case NyraOpCodes::kResetPassword:
      return f.HandleResetPassword(r);
    case NyraOpCodes::kAddCredential:
      return f.HandleAddCredential(r);
    case NyraOpCodes::kAddCredentialAndSwitch:
      return f.HandleAddCredentialAndSwitch(r);
    case NyraOpCodes::kUnlinkCredential:
      return f.HandleUnlinkCredential(r);
    case NyraOpCodes::kGetPermissions:
      return f.HandleGetPermissions(r);
    case NyraOpCodes::kEncryptToken:
      return f.HandleEncryptToken(r);
    case NyraOpCodes::kRefreshAccessToken:
      return f.HandleRefreshAccessToken(r);
    case NyraOpCodes::kCreateAlias:
      return f.HandleCreateAlias(r);
    case NyraOpCodes::kSetAlias:
      return f.HandleSetAlias(r);
    case NyraOpCodes::kFindAlias:
      return f.HandleFindAlias(r);
    case NyraOpCodes::kSetApproval:
      return f.HandleSetApproval(r);
    case NyraOpCodes::kChangePassword:
      return f.HandleChangePassword(r);
    case NyraOpCodes::kGetTransferCode:
      return f.HandleGetTransferCode(r);
    case NyraOpCodes::kLoginWithTransferCode:
      return f.HandleLoginWithTransferCode(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunGlobalDeviceId(Nyra_GlobalDeviceID& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kAssignGlobalId:
      return f.HandleAssignGlobalId(r);
    case NyraOpCodes::kUpdateDeviceId:
      return f.HandleUpdateDeviceId(r);
    case NyraOpCodes::kGetDeviceId:
      return f.HandleGetDeviceId(r);
    case NyraOpCodes::kGetGlobalId:
      return f.HandleGetGlobalId(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunAsset(Nyra_Quen& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kGetAsset:
      return f.HandleGetAsset(r);
    case NyraOpCodes::kGetAssetRange:
      return f.HandleGetAssetRange(r);
    case NyraOpCodes::kUploadAsset:
      return f.HandleUploadAsset(r);
    case NyraOpCodes::kGetAssetMetadata:
      return f.HandleGetAssetMetadata(r);
    case NyraOpCodes::kGetAssetSize:
      return f.HandleGetAssetSize(r);
    case NyraOpCodes::kCreateCoupons:
      return f.HandleCreateCoupons(r);
    case NyraOpCodes::kRedeemCoupon:
      return f.HandleRedeemCoupon(r);
    case NyraOpCodes::kGetAssetUrl:
      return f.HandleGetAssetUrl(r);
    case NyraOpCodes::kGetAssetETag:
      return f.HandleGetAssetETag(r);
    case NyraOpCodes::kDownloadAssetToFile:
      return f.HandleDownloadAssetToFile(r);
    case NyraOpCodes::kGetCoupon:
      return f.HandleGetCoupon(r);
    case NyraOpCodes::kUploadAssetWithGeolocation:
      return f.HandleUploadAssetWithGeolocation(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunStorage(Nyra_Tavik& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kSetData:
      return f.HandleSetData(r);
    case NyraOpCodes::kGetDataWithToken:
      return f.HandleGetDataWithToken(r);
    case NyraOpCodes::kDeleteData:
      return f.HandleDeleteData(r);
    case NyraOpCodes::kSetDataWithEtag:
      return f.HandleSetDataWithEtag(r);
    case NyraOpCodes::kGetDataWithEtag:
      return f.HandleGetDataWithEtag(r);
    case NyraOpCodes::kSetProfile:
      return f.HandleSetProfile(r);
    case NyraOpCodes::kGetProfile:
      return f.HandleGetProfile(r);
    case NyraOpCodes::kDeleteProfile:
      return f.HandleDeleteProfile(r);
    case NyraOpCodes::kSetProfileVisibilityOperation:
      return f.HandleSetProfileVisibilityOperation(r);
    case NyraOpCodes::kCreateMatcher:
      return f.HandleCreateMatcher(r);
    case NyraOpCodes::kGetMatches:
      return f.HandleGetMatches(r);
    case NyraOpCodes::kDeleteMatcher:
      return f.HandleDeleteMatcher(r);
    case NyraOpCodes::kGetMatchers:
      return f.HandleGetMatchers(r);
    case NyraOpCodes::kSetProfileVisibility:
      return f.HandleSetProfileVisibility(r);
    case NyraOpCodes::kSetProfileSelectorVisibility:
      return f.HandleSetProfileSelectorVisibility(r);
    case NyraOpCodes::kGetProfileVisibility:
      return f.HandleGetProfileVisibility(r);
    case NyraOpCodes::kGetProfiles:
      return f.HandleGetProfiles(r);
    case NyraOpCodes::kGetProfilesByLocation:
      return f.HandleGetProfilesByLocation(r);
    case NyraOpCodes::kGetProfileClusters:
      return f.HandleGetProfileClusters(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunLeaderboard(Nyra_Sorvel& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kGetLeaderboardPage:
      return f.HandleGetLeaderboardPage(r);
    case NyraOpCodes::kGetLeaderboardAroundEntry:
      return f.HandleGetLeaderboardAroundEntry(r);
    case NyraOpCodes::kGetLeaderboard:
      return f.HandleGetLeaderboard(r);
    case NyraOpCodes::kClearLeaderboard:
      return f.HandleClearLeaderboard(r);
    case NyraOpCodes::kGetLeaderboardFriends:
      return f.HandleGetLeaderboardFriends(r);
    case NyraOpCodes::kPostScoreForCredential:
      return f.HandlePostScoreForCredential(r);
    case NyraOpCodes::kPostScore:
      return f.HandlePostScore(r);
    case NyraOpCodes::kDeleteMyScore:
      return f.HandleDeleteMyScore(r);
    case NyraOpCodes::kGetLeaderboardByLocation:
      return f.HandleGetLeaderboardByLocation(r);
    case NyraOpCodes::kGetLeaderboardBuckets:
      return f.HandleGetLeaderboardBuckets(r);
    case NyraOpCodes::kDeleteEntry:
      return f.HandleDeleteEntry(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunMessaging(Nyra_Pilvo& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kRegisterEndpoint:
      return f.HandleRegisterEndpoint(r);
    case NyraOpCodes::kUnregisterEndpoint:
      return f.HandleUnregisterEndpoint(r);
    case NyraOpCodes::kSendMessage:
      return f.HandleSendMessage(r);
    case NyraOpCodes::kSendMessageToCredentials:
      return f.HandleSendMessageToCredentials(r);
    case NyraOpCodes::kRetrieveMessages:
      return f.HandleRetrieveMessages(r);
    case NyraOpCodes::kGetMessage:
      return f.HandleGetMessage(r);
    case NyraOpCodes::kDeleteMessage:
      return f.HandleDeleteMessage(r);
    case NyraOpCodes::kDeleteMessages:
      return f.HandleDeleteMessages(r);
    case NyraOpCodes::kListSubscription:
      return f.HandleUnsubscribe(r);
    case NyraOpCodes::kGetLists:
      return f.HandleGetLists(r);
    case NyraOpCodes::kGetEndpoints:
      return f.HandleGetEndpoints(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t RunSocial(Nyra_Movran& f, NyraRequest& r, bool& known) {
  switch (r.State().opCode) {
    case NyraOpCodes::kAddConnection:
      return f.HandleAddConnection(r);
    case NyraOpCodes::kDeleteConnection:
      return f.HandleDeleteConnection(r);
    case NyraOpCodes::kGetConnection:
      return f.HandleGetConnection(r);
    case NyraOpCodes::kImportConnections:
      return f.HandleImportConnections(r);
    case NyraOpCodes::kImportAccount:
      return f.HandleImportAccount(r);
    case NyraOpCodes::kGetConnections:
      return f.HandleGetConnections(r);
    case NyraOpCodes::kGetRequests:
      return f.HandleGetRequests(r);
    case NyraOpCodes::kGetSentRequests:
      return f.HandleGetSentRequests(r);
    case NyraOpCodes::kCancelRequest:
      return f.HandleCancelRequest(r);
    case NyraOpCodes::kAcceptRequest:
      return f.HandleAcceptRequest(r);
    case NyraOpCodes::kRejectRequest:
      return f.HandleRejectRequest(r);
    case NyraOpCodes::kIgnoreRequest:
      return f.HandleIgnoreRequest(r);
    case NyraOpCodes::kUpdateAccount:
      return f.HandleUpdateAccount(r);
    case NyraOpCodes::kGetAccount:
      return f.HandleGetAccount(r);
    case NyraOpCodes::kSetStatusLine:
      return f.HandleSetStatusLine(r);
    case NyraOpCodes::kCreateGroup:
      return f.HandleCreateGroup(r);
    case NyraOpCodes::kUpdateGroup:
      return f.HandleUpdateGroup(r);
    case NyraOpCodes::kDeleteGroup:
      return f.HandleDeleteGroup(r);
    case NyraOpCodes::kGetGroup:
      return f.HandleGetGroup(r);
    case NyraOpCodes::kListGroups:
      return f.HandleListGroups(r);
    case NyraOpCodes::kGetGroupMember:
      return f.HandleGetGroupMember(r);
    case NyraOpCodes::kJoinGroup:
      return HasParameter(r, "credential") ? f.HandleAddGroupMember(r) : f.HandleJoinGroup(r);
    case NyraOpCodes::kLeaveGroup:
      return HasParameter(r, "credential") ? f.HandleRemoveGroupMember(r) : f.HandleLeaveGroup(r);
    case NyraOpCodes::kUpdateGroupMember:
      return f.HandleUpdateGroupMember(r);
    case NyraOpCodes::kGetGroupMembers:
      return f.HandleGetGroupMembers(r);
    case NyraOpCodes::kCreateEvent:
      return f.HandleCreateEvent(r);
    case NyraOpCodes::kUpdateEvent:
      return f.HandleUpdateEvent(r);
    case NyraOpCodes::kDeleteEvent:
      return f.HandleDeleteEvent(r);
    case NyraOpCodes::kGetEvent:
      return f.HandleGetEvent(r);
    case NyraOpCodes::kGetEvents:
      return f.HandleGetEvents(r);
    case NyraOpCodes::kSearchEvents:
      return f.HandleSearchEvents(r);
    case NyraOpCodes::kSetEventTournament:
      return f.HandleSetEventTournament(r);
    case NyraOpCodes::kSetEventAwards:
      return f.HandleSetEventAwards(r);
    case NyraOpCodes::kDeleteEventAwards:
      return f.HandleDeleteEventAwards(r);
    case NyraOpCodes::kPostToWall:
      return f.HandlePostToWall(r);
    case NyraOpCodes::kGetWall:
      return f.HandleGetWall(r);
    case NyraOpCodes::kGetFeed:
      return f.HandleGetFeed(r);
    case NyraOpCodes::kGetTrophy:
      return f.HandleGetTrophy(r);
    case NyraOpCodes::kGetTrophies:
      return f.HandleGetTrophies(r);
    case NyraOpCodes::kVoteWallActivity:
      return f.HandleVoteWallActivity(r);
    case NyraOpCodes::kSendUrlRequest:
      return f.HandleSendUrlRequest(r);
    case NyraOpCodes::kSetGroupField:
      return f.HandleSetGroupField(r);
    case NyraOpCodes::kGetGroupField: {
      NyraRequest copy(r);
      return f.HandleGetGroupField(copy);
    }
    case NyraOpCodes::kGroupObjectOperation:
      return f.HandleGroupObjectOperation(r);
    case NyraOpCodes::kGetEventParticipant:
      return f.HandleGetEventParticipant(r);
    case NyraOpCodes::kGetMyEventAwards:
      return f.HandleGetMyEventAwards(r);
    case NyraOpCodes::kAwardEventParticipant:
      return f.HandleAwardEventParticipant(r);
    case NyraOpCodes::kCountConnections:
      return f.HandleCountConnections(r);
    case NyraOpCodes::kFindGroupsByMatchmakingScore:
      return f.HandleFindGroupsByMatchmakingScore(r);
    case NyraOpCodes::kFindGroupsByRecommendationScore:
      return f.HandleFindGroupsByRecommendationScore(r);
    case NyraOpCodes::kFindGroupsByKeyword:
      return f.HandleFindGroupsByKeyword(r);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

// Calls the request handler of the request's operation code; false when the code has none.
bool RunOperation(Nyra& nyra, NyraRequest& request, std::int32_t& result) {
  bool known = true;
  switch (NyraOpCodes::FamilyOf(request.State().opCode)) {
    case NyraOpCodes::kStorageFamily:
      if (!nyra.storageFrontEnd) return false;
      result = RunStorage(*nyra.storageFrontEnd, request, known);
      return known;
    case NyraOpCodes::kAuthFamily:
      if (!nyra.authFrontEnd) return false;
      result = RunAuth(*nyra.authFrontEnd, request, known);
      return known;
    case NyraOpCodes::kAssetFamily:
      if (!nyra.assetFrontEnd) return false;
      result = RunAsset(*nyra.assetFrontEnd, request, known);
      return known;
    case NyraOpCodes::kGlobalIdFamily:
      if (!nyra.globalDeviceIdFrontEnd) return false;
      result = RunGlobalDeviceId(*nyra.globalDeviceIdFrontEnd, request, known);
      return known;
    case NyraOpCodes::kLeaderboardFamily:
      if (!nyra.leaderboardFrontEnd) return false;
      result = RunLeaderboard(*nyra.leaderboardFrontEnd, request, known);
      return known;
    case NyraOpCodes::kMessagingFamily:
      if (!nyra.messagingFrontEnd) return false;
      result = RunMessaging(*nyra.messagingFrontEnd, request, known);
      return known;
    case NyraOpCodes::kSocialFamily:
      if (!nyra.socialFrontEnd) return false;
      result = RunSocial(*nyra.socialFrontEnd, request, known);
      return known;
    default:
      break;
  }
  switch (request.State().opCode) {
    case NyraOpCodes::kRefreshServiceUrls:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleRefreshServiceUrls(request);
      return true;
    case NyraOpCodes::kGetServerTime:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleGetServerTime(request);
      return true;
    case NyraOpCodes::kGetServiceUrl:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.locatorFrontEnd->HandleGetServiceUrl(request);
      return true;
    case NyraOpCodes::kInitializeAndLoadServiceUrls:
      result = nyra.HandleInitializeAndLoadServiceUrls(request);
      return true;
    case NyraOpCodes::kGetConfig:
      if (!nyra.configStore) return false;
      result = nyra.configStore->HandleGetConfig(request);
      return true;
    case NyraOpCodes::kGetDataCenters:
      if (!nyra.dataCenterFrontEnd) return false;
      result = nyra.dataCenterFrontEnd->HandleGetDataCenters(request);
      return true;
    case NyraOpCodes::kChooseDataCenter:
    case NyraOpCodes::kDataCenterChanged:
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
    case NyraOpCodes::kLogin: {
      // A "scope" that is present and not null selects the scope form, even when empty.
      const Json::Value& params = task.params;
      const bool scoped = params.isObject() && params.isMember("scope") && !params["scope"].isNull();
      if (scoped) return Nyra::Login(f, a.I("accountType"), a.T("username"), a.T("password"), a.T("scope"), none);
      return Nyra::LoginWithPassword(f, a.I("accountType"), a.T("username"), a.T("password"), none);
    }
    case NyraOpCodes::kAuthorize:
      return nyra.Authorize(a.T("serviceName"), a.I("accountType"), NYRA_SYNC);
    case NyraOpCodes::kAuthorizeWithAccessToken:
      return f.AuthorizeWithAccessToken(a.Slot1<std::string>(), a.T("scope"), a.I("accountType"), NYRA_SYNC);
    case NyraOpCodes::kAuthorizeWithPassword:
      return f.AuthorizeWithPassword(a.Slot1<std::string>(), a.T("scope"), a.I("accountType"), a.T("username"),
                                     a.T("password"), NYRA_SYNC);
    case NyraOpCodes::kGetCredentialsList:
      return Nyra::GetCredentialsList(f, a.List(), none);
    case NyraOpCodes::kMergeAccounts:
      return f.MergeAccounts(a.I("accountType1"), a.I("accountType2"), a.T("username2"), a.T("password2"), a.List(),
                             NYRA_SYNC);
    case NyraOpCodes::kGetUserInfo:
      return f.GetUserInfo(a.I("accountType"), a.T("username"), a.T("password"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kAuthenticate:
      return Nyra::Authenticate(f, a.T("username"), a.T("password"), a.I("credentialType"), none);
    case NyraOpCodes::kRegisterDevice: {
      const auto width = static_cast<std::uint32_t>(a.I("width"));
      const auto height = static_cast<std::uint32_t>(a.I("height"));
      return Nyra::RegisterDevice(f, a.I("accountType"), a.T("model"), a.T("carrier"), a.T("country"), a.T("language"),
                                  a.T("firmware"), &width, &height, none);
    }
    case NyraOpCodes::kCreateAccount:
      return Nyra::CreateAccount(f, a.T("username"), a.I("credentialType"), a.T("password"), a.T("contact_address"),
                                 a.T("language"), none);
    case NyraOpCodes::kResetPassword:
      return Nyra::ResetPassword(f, a.T("username"), a.I("accountType"), none);
    case NyraOpCodes::kAddCredential:
      return Nyra::AddCredential(f, a.T("username"), a.T("password"), a.I("credential_type"),
                                 a.I("credentialsToLinkTo"), a.T("if_exists"), none);
    case NyraOpCodes::kUnlinkCredential:
      return f.UnlinkCredential(a.I("account_type"), a.I("credential_type"), a.T("credential_username"), NYRA_SYNC);
    case NyraOpCodes::kGetPermissions:
      return Nyra::GetPermissions(f, a.T("username"), a.I("accountType"), a.I("credentialsToLinkTo"), a.T("scopes"),
                                  none);
    case NyraOpCodes::kEncryptToken:
      return Nyra::EncryptToken(f, a.T("token"), a.T("nonce"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), none);
    case NyraOpCodes::kRefreshAccessToken:
      return Nyra::RefreshAccessToken(f, a.Slot1<std::string>(), a.T("grant_type"), a.T("refresh_token"), a.T("scope"),
                                      none);
    case NyraOpCodes::kCreateAlias:
      return Nyra::CreateAlias(f, a.I("accountType"), a.Slot1<std::string>(), none);
    case NyraOpCodes::kFindAlias:
      return Nyra::FindAlias(f, a.I("accountType"), a.Slot1<std::string>(), a.T("alias"), none);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t DispatchAsset(Nyra_Quen& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case NyraOpCodes::kGetAsset:
      return f.GetAsset(a.T("asset_name"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I("fromOffset"),
                        a.I("toOffset"), NYRA_SYNC);
    case NyraOpCodes::kUploadAsset:
      return f.UploadAsset(a.I("accountType"), a.T("asset_name"), a.Slot1<const std::uint8_t>(), a.I("dataSize"),
                           a.F("_override"), a.F("only_this_client"), NYRA_SYNC);
    case NyraOpCodes::kGetAssetMetadata:
      return f.GetAssetMetadata(a.T("asset_name"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kGetAssetSize:
      return f.GetAssetSize(a.T("asset_name"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kCreateCoupons:
      return f.CreateCoupons(a.I("accountType"), a.T("data"), a.Slot1<std::string>(), a.I("coupon_length"),
                             a.I("number_of_coupons"), a.I("coupon_uses"), NYRA_SYNC);
    case NyraOpCodes::kRedeemCoupon:
      return f.RedeemCoupon(a.T("coupon_code"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
    case NyraOpCodes::kGetAssetUrl:
      return f.GetAssetUrl(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
    case NyraOpCodes::kGetAssetETag:
      return f.GetAssetETag(a.T("asset_name"), a.Slot1<std::string>(), NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t DispatchStorage(Nyra_Tavik& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case NyraOpCodes::kSetData:
      return f.SetData(a.T("key"), a.T("data"), a.I("accountType"), a.I("forCredentials"), a.T("forUsername"),
                       a.I("visibility"), NYRA_SYNC);
    case NyraOpCodes::kGetDataWithToken:
      return f.GetDataWithToken(a.T("key"), a.T("keldToken"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                                NYRA_SYNC);
    case NyraOpCodes::kGetData:
      return f.GetData(a.T("key"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), a.I("accountType"),
                       a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
    case NyraOpCodes::kDeleteData:
      return f.DeleteData(a.T("key"), a.I("accountType"), NYRA_SYNC);
    case NyraOpCodes::kSetDataWithEtag:
      return f.SetDataWithEtag(a.T("key"), a.T("Etag"), a.T("data"), a.I("accountType"), a.I("forCredentials"),
                               a.T("forUsername"), a.I("visibility"), NYRA_SYNC);
    case NyraOpCodes::kGetDataWithEtag:
      return f.GetDataWithEtag(a.T("key"), a.T("Etag"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(),
                               a.I("accountType"), a.I("forCredentials"), a.T("forUsername"), NYRA_SYNC);
    case NyraOpCodes::kSetProfile:
      return f.SetProfile(a.I("accountType"), a.J("profile"), a.I("visibility"), a.T("forCredential"), a.T("selector"),
                          a.T("operation"), NYRA_SYNC);
    case NyraOpCodes::kGetProfile:
      return f.GetProfile(a.I("accountType"), a.List(), a.T("forCredential"), a.T("include_fields"), a.T("selector"),
                          NYRA_SYNC);
    case NyraOpCodes::kDeleteProfile:
      return f.DeleteProfile(a.I("accountType"), NYRA_SYNC);
    case NyraOpCodes::kCreateMatcher:
      return f.CreateMatcher(a.I("accountType"), a.T("matcherName"), a.T("condition"), NYRA_SYNC);
    case NyraOpCodes::kGetMatches:
      return f.GetMatches(a.I("accountType"), a.List(), a.T("matcherName"), a.T("include_fields"), a.I("limit"),
                          a.Extra(), NYRA_SYNC);
    case NyraOpCodes::kDeleteMatcher:
      return f.DeleteMatcher(a.I("accountType"), a.T("matcherName"), NYRA_SYNC);
    case NyraOpCodes::kGetMatchers:
      return f.GetMatchers(a.I("accountType"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kSetProfileVisibility:
      return f.SetProfileVisibility(a.I("accountType"), a.J("visibility"), NYRA_SYNC);
    case NyraOpCodes::kSetProfileSelectorVisibility:
      return f.SetProfileSelectorVisibility(a.I("accountType"), a.J("selector"), a.J("visibility"), NYRA_SYNC);
    case NyraOpCodes::kGetProfileVisibility:
      return f.GetProfileVisibility(a.I("accountType"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kGetProfiles:
      return f.GetProfiles(a.I("accountType"), a.List(), a.T("credentials"), a.T("include_fields"), NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t DispatchLeaderboard(Nyra_Sorvel& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case NyraOpCodes::kGetLeaderboardPage:
      return f.GetLeaderboardPage(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"),
                                  a.I("offset"), a.I("limit"), a.T("for_entry_id"), NYRA_SYNC);
    case NyraOpCodes::kGetLeaderboardAroundEntry:
      return f.GetLeaderboardAroundEntry(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.T("entry_name"),
                                         a.F("isAscendent"), a.I("limit"), NYRA_SYNC);
    case NyraOpCodes::kGetLeaderboard:
      return f.GetLeaderboard(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"), a.I("limit"),
                              NYRA_SYNC);
    case NyraOpCodes::kClearLeaderboard:
      return f.ClearLeaderboard(a.I("accountType"), a.T("leaderboard_name"), NYRA_SYNC);
    case NyraOpCodes::kGetLeaderboardFriends:
      return f.GetLeaderboardFriends(a.I("accountType"), a.T("leaderboard_name"), a.List(), a.F("isAscendent"),
                                     a.I("limit"), a.I("offset"), a.F("around_me"), NYRA_SYNC);
    case NyraOpCodes::kPostScoreForCredential:
      // The extra query fields travel in slot 1 here, not in the task's extra fields.
      return f.PostScoreForCredential(a.I("accountType"), a.T("leaderboard_name"), a.T("for_credential"),
                                      a.T("entry_name"), a.T("display_name"), a.I("score"), a.F("isAscendent"),
                                      a.T("replaceScoreIf"), a.T("expiration_date"), a.T("expiration_duration"),
                                      a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
    case NyraOpCodes::kPostScore:
      return f.PostScore(a.I("accountType"), a.T("leaderboard_name"), a.T("display_name"), a.I("score"),
                         a.F("isAscendent"), a.T("replaceScoreIf"), a.T("expiration_date"), a.T("expiration_duration"),
                         a.Slot1<std::map<std::string, std::string>>(), NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t DispatchMessaging(Nyra_Pilvo& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case NyraOpCodes::kRegisterEndpoint:
      return f.RegisterEndpoint(a.I("accountType"), a.T("endpoint"), a.I("transport"), NYRA_SYNC);
    case NyraOpCodes::kUnregisterEndpoint:
      return f.UnregisterEndpoint(a.I("accountType"), a.I("transport"), NYRA_SYNC);
    case NyraOpCodes::kSendMessage: {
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
    case NyraOpCodes::kSendMessageToCredentials: {
      const std::int32_t account = a.I("accountType");
      const Json::Value credentials = a.J("credentials");
      const std::string payload = a.T("payload");
      return f.SendMessageToCredentials(account, credentials, a.Slot1<const PilvoMessage>(),
                                        reinterpret_cast<const std::uint8_t*>(payload.data()),
                                        static_cast<std::int32_t>(payload.size()), NYRA_SYNC);
    }
    case NyraOpCodes::kRetrieveMessages:
      return f.RetrieveMessages(a.I("accountType"), a.I("forTransport"), a.List(), a.F("deleteAfterRetrieval"),
                                NYRA_SYNC);
    case NyraOpCodes::kGetMessage:
      return f.GetMessage(a.I("accountType"), a.I("forTransport"), a.T("msgid"), a.List(), a.F("deleteAfterRetrieval"),
                          NYRA_SYNC);
    case NyraOpCodes::kDeleteMessage:
      return f.DeleteMessage(a.I("accountType"), a.I("forTransport"), a.T("msgid"), NYRA_SYNC);
    case NyraOpCodes::kDeleteMessages:
      return f.DeleteMessages(a.I("accountType"), a.I("forTransport"), a.T("msgids"), NYRA_SYNC);
    case NyraOpCodes::kListSubscription:
      // Without "unsubscribe" the list is subscribed to.
      if (a.F("unsubscribe")) return f.UnsubscribeFromList(a.I("accountType"), a.T("listName"), NYRA_SYNC);
      return f.SubscribeToList(a.I("accountType"), a.T("listName"), NYRA_SYNC);
    case NyraOpCodes::kGetLists:
      return f.GetLists(a.I("accountType"), a.List(), NYRA_SYNC);
    case NyraOpCodes::kGetEndpoints:
      return f.GetEndpoints(a.I("accountType"), a.I("forTransport"), a.List(), NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

std::int32_t DispatchSocial(Nyra_Movran& f, NyraTask& task, bool& known) {
  Args a(task);
  switch (task.opCode) {
    case NyraOpCodes::kAddConnection:
      return f.AddConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                             a.T("targetUsername"), a.T("requester_credential"), a.T("required_approval"),
                             a.F("alert_lumet"), NYRA_SYNC);
    case NyraOpCodes::kDeleteConnection:
      return f.DeleteConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                                a.T("targetUsername"), NYRA_SYNC);
    case NyraOpCodes::kGetConnection:
      return f.GetConnection(a.I("accountType"), a.I("connection_type"), a.I("targetAccountType"),
                             a.T("targetUsername"), NYRA_SYNC);
    case NyraOpCodes::kImportConnections:
      return f.ImportConnections(a.I("accountType"), a.List(), a.I("connection_type"), a.I("targetAccountType"),
                                 a.T("targetUsername"), a.T("secret"), NYRA_SYNC);
    case NyraOpCodes::kImportAccount:
      return f.ImportAccount(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"),
                             a.T("secret"), a.T("import_type"), NYRA_SYNC);
    case NyraOpCodes::kGetConnections:
      return f.GetConnections(a.I("accountType"), a.I("connection_type"), a.List(), a.I("limit"), a.I("offset"),
                              a.T("game_name"), a.F("online"), a.I("seconds_since_last_login"), NYRA_SYNC);
    case NyraOpCodes::kGetRequests:
      return f.GetRequests(a.I("accountType"), a.List(), a.I("request_type"), a.I("limit"), a.I("offset"),
                           a.T("status"), NYRA_SYNC);
    case NyraOpCodes::kGetSentRequests:
      return f.GetSentRequests(a.I("accountType"), a.List(), a.I("request_type"), a.I("limit"), a.I("offset"),
                               NYRA_SYNC);
    case NyraOpCodes::kCancelRequest:
      return f.CancelRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case NyraOpCodes::kAcceptRequest:
      return f.AcceptRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case NyraOpCodes::kRejectRequest:
      return f.RejectRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case NyraOpCodes::kIgnoreRequest:
      return f.IgnoreRequest(a.I("accountType"), a.T("request_id"), NYRA_SYNC);
    case NyraOpCodes::kUpdateAccount:
      return f.UpdateAccount(a.I("accountType"), a.T("username"), a.T("lang"), a.T("country"), NYRA_SYNC);
    case NyraOpCodes::kGetAccount:
      return f.GetAccount(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"), NYRA_SYNC);
    case NyraOpCodes::kSetStatusLine:
      return f.SetStatusLine(a.I("accountType"), a.T("statusLine"), NYRA_SYNC);
    case NyraOpCodes::kCreateGroup:
      return f.CreateGroup(a.I("accountType"), a.List(), a.I("group_type"), a.T("group_name"), a.T("group_category"),
                           a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"), a.Extra(),
                           NYRA_SYNC);
    case NyraOpCodes::kUpdateGroup:
      return f.UpdateGroup(a.I("accountType"), a.List(), a.T("group_name"), a.T("group_category"),
                           a.T("group_description"), a.I("member_limit"), a.T("group_id"), a.I("membership"), a.Extra(),
                           a.J("promote_owners"), a.J("demote_owners"), NYRA_SYNC);
    case NyraOpCodes::kDeleteGroup:
      return f.DeleteGroup(a.I("accountType"), a.T("group_id"), NYRA_SYNC);
    case NyraOpCodes::kGetGroup:
      return f.GetGroup(a.I("accountType"), a.List(), a.T("group_id"), NYRA_SYNC);
    case NyraOpCodes::kListGroups:
      return f.ListGroups(a.I("accountType"), a.List(), a.T("group_category"), a.I("limit"), a.I("offset"), NYRA_SYNC);
    case NyraOpCodes::kGetGroupMember:
      return f.GetGroupMember(a.I("accountType"), a.List(), a.T("group_id"), a.I("targetAccountType"),
                              a.T("targetUsername"), NYRA_SYNC);
    case NyraOpCodes::kJoinGroup:
    case NyraOpCodes::kLeaveGroup: {
      // The member's user name decides: a member is added or removed, else the player joins or leaves.
      const std::string target = a.T("targetUsername");
      const bool join = task.opCode == NyraOpCodes::kJoinGroup;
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
    case NyraOpCodes::kUpdateGroupMember:
      return f.UpdateGroupMember(a.T("group_id"), a.Extra(), a.I("accountType"), a.I("targetAccountType"),
                                 a.T("targetUsername"), NYRA_SYNC);
    case NyraOpCodes::kGetGroupMembers:
      return f.GetGroupMembers(a.I("accountType"), a.List(), a.T("group_id"), a.I("limit"), a.I("offset"),
                               a.F("owners"), NYRA_SYNC);
    case NyraOpCodes::kCreateEvent:
      return f.CreateEvent(a.I("accountType"), a.List(), a.T("event_name"), a.T("event_description"),
                           a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                           a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
    case NyraOpCodes::kUpdateEvent:
      return f.UpdateEvent(a.I("accountType"), a.List(), a.T("eventId"), a.T("event_name"), a.T("event_description"),
                           a.T("event_category"), a.T("startDate"), a.T("endDate"), a.T("group_id"),
                           a.T("tournamentObj"), a.Extra(), NYRA_SYNC);
    case NyraOpCodes::kDeleteEvent:
      return f.DeleteEvent(a.I("accountType"), a.T("eventId"), NYRA_SYNC);
    case NyraOpCodes::kGetEvent:
      return f.GetEvent(a.I("accountType"), a.List(), a.T("eventId"), NYRA_SYNC);
    case NyraOpCodes::kSearchEvents:
      return f.SearchEvents(a.I("accountType"), a.List(), a.T("event_category"), a.T("status"), a.T("keywords"),
                            a.I("limit"), a.I("offset"), NYRA_SYNC);
    case NyraOpCodes::kSetEventTournament:
      return f.SetEventTournament(a.I("accountType"), a.List(), a.T("eventId"), a.T("event_type"), a.T("leaderboard"),
                                  a.I("deliveryType"), NYRA_SYNC);
    case NyraOpCodes::kSetEventAwards:
      return f.SetEventAwards(a.I("accountType"), a.T("eventId"), a.I("start_rank"), a.I("end_rank"), a.T("gift"),
                              a.T("percentile"), NYRA_SYNC);
    case NyraOpCodes::kDeleteEventAwards:
      return f.DeleteEventAwards(a.I("accountType"), a.T("eventId"), a.I("start_rank"), NYRA_SYNC);
    case NyraOpCodes::kPostToWall:
      return f.PostToWall(a.I("accountType"), a.I("object_type"), a.T("object_id"), a.T("text"), a.T("language"),
                          NYRA_SYNC);
    case NyraOpCodes::kGetWall:
      return f.GetWall(a.I("accountType"), a.List(), a.I("object_type"), a.T("object_id"), a.T("sort_type"),
                       a.T("language"), NYRA_SYNC);
    case NyraOpCodes::kGetFeed:
      return f.GetFeed(a.I("accountType"), a.List(), a.I("connection_type"), a.I("targetAccountType"),
                       a.T("targetUsername"), a.T("language"), a.T("sort_type"), NYRA_SYNC);
    case NyraOpCodes::kGetTrophy:
      return f.GetTrophy(a.I("accountType"), a.T("trophy_id"), NYRA_SYNC);
    case NyraOpCodes::kGetTrophies:
      return f.GetTrophies(a.I("accountType"), a.List(), a.I("targetAccountType"), a.T("targetUsername"), a.T("game"),
                           NYRA_SYNC);
    case NyraOpCodes::kVoteWallActivity:
      return f.VoteWallActivity(a.I("accountType"), a.I("object_type"), a.T("object_id"), a.T("activity_id"),
                                a.T("activity_type"), NYRA_SYNC);
    case NyraOpCodes::kSendUrlRequest:
      return f.SendUrlRequest(a.T("URL"), a.Slot1<std::uint8_t*>(), a.Slot2<std::int32_t>(), NYRA_SYNC);
    case NyraOpCodes::kSetGroupField:
      return f.SetGroupField(a.I("accountType"), a.List(), a.T("group_id"), a.T("group_field_name"),
                             a.T("group_field_value"), NYRA_SYNC);
    case NyraOpCodes::kGetGroupField:
      return f.GetGroupField(a.I("accountType"), a.Slot1<std::string>(), a.T("group_id"), a.T("group_field_name"),
                             NYRA_SYNC);
    case NyraOpCodes::kGroupObjectOperation:
      return f.GroupObjectOperation(a.I("accountType"), a.List(), a.I("type"), a.T("groupID"), a.T("field"),
                                    a.T("object"), NYRA_SYNC);
    case NyraOpCodes::kGetMyEventAwards:
      return f.GetMyEventAwards(a.I("accountType"), a.List(), a.T("eventId"), NYRA_SYNC);
    case NyraOpCodes::kAwardEventParticipant:
      return f.AwardEventParticipant(a.I("accountType"), a.List(), a.T("eventId"), a.T("participantId"), NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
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
    case NyraOpCodes::kGetConfig:
      return store.GetConfig(a.I("accountType"), a.T("Etag"), a.List(), a.T("profile_name"), a.T("clusters_space"),
                             a.T("selector"), a.T("now"), NYRA_SYNC);
    case NyraOpCodes::kDownloadConfig: {
      const std::int32_t count = a.I("number");
      return store.DownloadConfig(count, TakeSlotConsumer<ConfigStore::DownloadResultConsumer>(task, task.slot1),
                                  NYRA_SYNC);
    }
    case NyraOpCodes::kConfigStoreInitialize:
      return store.Initialize(store.GetInitParams(),
                              TakeSlotConsumer<ConfigStore::InitResultConsumer>(task, task.slot2), NYRA_SYNC);
    case NyraOpCodes::kRefreshFromCachedConfig:
      return store.RefreshFromCachedConfig(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                           NYRA_SYNC);
    case NyraOpCodes::kRefreshOfflineItemsFromCache:
      return store.RefreshOfflineItemsFromCache(TakeSlotConsumer<ConfigStore::RefreshResultConsumer>(task, task.slot2),
                                                NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

// The local user profile's operations, on the process-wide profile.
std::int32_t DispatchProfile(NyraTask& task, bool& known) {
  Args a(task);
  UserProfile& profile = *UserProfile::GetInstance();
  switch (task.opCode) {
    case NyraOpCodes::kProfileInitialize:
      return profile.Initialize(a.I("accountType"), NYRA_SYNC);
    case NyraOpCodes::kProfileSetProfile:
      return profile.SetProfile(a.J("newProfile"), NYRA_SYNC, a.I("visibility"), a.T("selector"));
    case NyraOpCodes::kProfileUpdateProfile:
      return profile.UpdateProfile(a.J("newProfile"), NYRA_SYNC, a.I("visibility"), a.T("selector"));
    // The queued form does not carry the caller's visibility: the field is written with 4.
    case NyraOpCodes::kProfileSetProfileField:
      return profile.SetProfileField(a.J("newProfileField"), 4, NYRA_SYNC);
    case NyraOpCodes::kProfileSyncWithServer:
      return profile.SyncWithServer(NYRA_SYNC);
    case NyraOpCodes::kProfileDelete:
      return profile.Delete(NYRA_SYNC);
    case NyraOpCodes::kProfileRefresh:
      return profile.Refresh(NYRA_SYNC);
    case NyraOpCodes::kProfileSetAge:
      return profile.SetAge(static_cast<std::uint32_t>(a.I("age")), NYRA_SYNC);
    case NyraOpCodes::kProfileSetGender: {
      std::int32_t gender = a.I("gender");
      return profile.SetGender(gender, NYRA_SYNC);
    }
    case NyraOpCodes::kProfileRefreshAge:
      return profile.RefreshAge(NYRA_SYNC);
    default:
      known = false;
      return NyraResult::kNoOperation;
  }
}

// Makes the public call of the task's operation code; false when the code has none.
bool DispatchOperation(Nyra& nyra, NyraTask& task, std::string& text, std::int32_t& result) {
  bool known = true;
  Args a(task);
  if (task.opCode >= NyraOpCodes::kFirstProfileOp && task.opCode <= NyraOpCodes::kLastProfileOp) {
    result = DispatchProfile(task, known);
    return known;
  }
  switch (task.opCode) {
    case NyraOpCodes::kInitialize:
      result = nyra.Initialize(text);
      return true;
    case NyraOpCodes::kInitializeAndLoadServiceUrls:
      result = nyra.InitializeAndLoadServiceUrls(a.T("dataCenterName"), text);
      return true;
    case NyraOpCodes::kGetServerTime:
      if (!nyra.locatorFrontEnd) return false;
      result = nyra.GetServerTime(a.Slot1<std::int64_t>(), NYRA_SYNC);
      return true;
    case NyraOpCodes::kGetServiceUrl:
    case NyraOpCodes::kGetServiceUrlFromTable: {
      if (!nyra.locatorFrontEnd) return false;
      // The completion reports the service's locate code, by which the worker loop knows whose
      // address arrived.
      const std::string name = a.T("serviceName");
      const bool credential = task.opCode == NyraOpCodes::kGetServiceUrlFromTable;
      task.opCode = Dressin::GetLocateOpCode(name);
      result = credential ? Nyra::GetServiceUrlFromTable(*nyra.locatorFrontEnd, a.I("accountType"), name,
                                                         a.Slot1<std::string>(), NyraCallback())
                          : nyra.GetServiceUrl(name, a.Slot1<std::string>(), NYRA_SYNC);
      return true;
    }
    default:
      break;
  }
  switch (NyraOpCodes::FamilyOf(task.opCode)) {
    case NyraOpCodes::kStorageFamily:
      if (!nyra.storageFrontEnd) return false;
      result = DispatchStorage(*nyra.storageFrontEnd, task, known);
      return known;
    case NyraOpCodes::kAuthFamily:
      if (!nyra.authFrontEnd) return false;
      result = DispatchAuth(nyra, *nyra.authFrontEnd, task, known);
      return known;
    case NyraOpCodes::kAssetFamily:
      if (!nyra.assetFrontEnd) return false;
      result = DispatchAsset(*nyra.assetFrontEnd, task, known);
      return known;
    case NyraOpCodes::kLeaderboardFamily:
      if (!nyra.leaderboardFrontEnd) return false;
      result = DispatchLeaderboard(*nyra.leaderboardFrontEnd, task, known);
      return known;
    case NyraOpCodes::kMessagingFamily:
      if (!nyra.messagingFrontEnd) return false;
      result = DispatchMessaging(*nyra.messagingFrontEnd, task, known);
      return known;
    case NyraOpCodes::kSocialFamily:
      if (!nyra.socialFrontEnd) return false;
      result = DispatchSocial(*nyra.socialFrontEnd, task, known);
      return known;
    case NyraOpCodes::kConfigFamily:
      if (!nyra.configStore) return false;
      result = DispatchConfig(*nyra.configStore, task, known);
      return known;
    default:
      return false;
  }
}

#undef NYRA_SYNC

}  // namespace

void Nyra::RunRequest(ThreadManager::Worker* /*worker*/, NyraRequest& request) {
  // The handler must do the work now instead of queuing the request again.
  request.State().async = false;
  std::int32_t result = NyraResult::kNoOperation;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra && !RunOperation(*nyra, request, result)) result = NyraResult::kNoOperation;
  }
  request.State().error = result;
  CompleteRequest(request);
}

void Nyra::DispatchTask(ThreadManager::Worker* /*worker*/, NyraTask& task) {
  std::int32_t result = NyraResult::kNoOperation;
  std::string text;
  bool run_job = false;
  {
    const std::shared_ptr<Nyra> nyra = GetInstance().lock();
    if (nyra) {
      if (task.opCode == NyraOpCodes::kJob)
        run_job = static_cast<bool>(task.job);
      else if (!DispatchOperation(*nyra, task, text, result))
        result = NyraResult::kNoOperation;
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
