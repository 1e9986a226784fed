// The storage, leaderboard, messaging and social rows of the request runner and the task
// dispatcher, against front-ends that record what they are called with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientFixture.h"
#include "RecordingFrontEnds.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::ClientTest;

// One value for every parameter name the rows read; the types are chosen so the conversions show
// (a real number as an integer, a text or a list as a flag, a number as a text).
constexpr const char* kParams = R"({
  "accountType": 14, "key": "K", "data": "D", "forCredentials": 3, "forUsername": "U", "visibility": 2,
  "keldToken": "T", "Etag": "E", "profile": {"a": 1}, "forCredential": "FC", "selector": "SEL",
  "operation": "OP", "include_fields": "IF", "matcherName": "M", "condition": "C", "limit": 7.9,
  "credentials": "CR", "leaderboard_name": "LB", "isAscendent": "false", "offset": true,
  "for_entry_id": 42, "entry_name": "EN", "around_me": 0, "for_credential": "FCR", "display_name": "DN",
  "score": 12.9, "replaceScoreIf": "R", "expiration_date": "ED", "expiration_duration": "EDU",
  "endpoint": "EP", "transport": 5, "receiver_username": "RU", "receiver_credential_type": 6,
  "replace_label": "RL", "delay": 9, "payload": "PAY", "alert_lumet": 1, "forTransport": 4,
  "deleteAfterRetrieval": [], "msgid": "MID", "msgids": "MIDS", "listName": "LN",
  "connection_type": 2, "targetAccountType": 8, "targetUsername": "TU", "requester_credential": "RC",
  "required_approval": "RA", "secret": "S", "import_type": "IT", "game_name": "GN", "online": null,
  "seconds_since_last_login": 60, "request_type": 3, "status": "ST", "request_id": "RID",
  "username": "UN", "lang": "LG", "country": "CO", "statusLine": "SL", "group_type": 1,
  "group_name": "GNM", "group_category": "GC", "group_description": "GD", "member_limit": 50,
  "group_id": "GID", "membership": 2, "promote_owners": ["a"], "demote_owners": null, "owners": true,
  "event_name": "EVN", "event_description": "EVD", "event_category": "EVC", "startDate": "SD",
  "endDate": "ND", "tournamentObj": "TO", "eventId": "EID", "keywords": "KW", "event_type": "ET",
  "leaderboard": "LBD", "deliveryType": 1, "start_rank": 1, "end_rank": 10, "gift": "G",
  "percentile": "P", "object_type": 3, "object_id": "OID", "text": "TX", "language": "LA",
  "sort_type": "SO", "trophy_id": "TR", "game": "GM", "activity_id": "AID", "activity_type": "AT",
  "URL": "http://u", "group_field_name": "GFN", "group_field_value": "GFV", "type": 4, "groupID": "GI",
  "field": "F", "object": "O", "participantId": "PID",
  "password": "PW", "scope": "SC", "serviceName": "SVC", "accountType1": 1, "accountType2": 2,
  "username2": "U2", "password2": "P2", "credentialType": 5, "model": "MO", "carrier": "CA",
  "firmware": "FW", "width": 640, "height": 480.5, "contact_address": "CAD", "credential_type": 6,
  "credentialsToLinkTo": 7, "if_exists": "IE", "account_type": 9, "credential_username": "CU",
  "scopes": "SCS", "token": "TK", "nonce": "NO", "grant_type": "GT", "refresh_token": "RT", "alias": "AL",
  "asset_name": "AN", "fromOffset": 10, "toOffset": 20, "dataSize": 30, "_override": 1,
  "only_this_client": "", "coupon_length": 8, "number_of_coupons": 2, "coupon_uses": 3, "coupon_code": "CC"
})";

class NyraOperationTablesTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    const std::weak_ptr<Nyra> self = nyra_;
    auto storage = std::make_unique<online_test::RecordingTavik>(self);
    auto leaderboard = std::make_unique<online_test::RecordingSorvel>(self);
    auto messaging = std::make_unique<online_test::RecordingPilvo>(self);
    auto social = std::make_unique<online_test::RecordingMovran>(self);
    auto auth = std::make_unique<online_test::RecordingKeld>(self);
    auto asset = std::make_unique<online_test::RecordingQuen>(self);
    auto global_id = std::make_unique<online_test::RecordingGlobalDeviceID>(self);
    auth_ = auth.get();
    asset_ = asset.get();
    globalId_ = global_id.get();
    nyra_->authFrontEnd = std::move(auth);
    nyra_->assetFrontEnd = std::move(asset);
    nyra_->globalDeviceIdFrontEnd = std::move(global_id);
    storage_ = storage.get();
    leaderboard_ = leaderboard.get();
    messaging_ = messaging.get();
    social_ = social.get();
    nyra_->storageFrontEnd = std::move(storage);
    nyra_->leaderboardFrontEnd = std::move(leaderboard);
    nyra_->messagingFrontEnd = std::move(messaging);
    nyra_->socialFrontEnd = std::move(social);
    auto& known = online_test::KnownObjects();
    known = {{&list_, "list"}, {&extra_, "extra"}, {&slot1_, "slot1"}, {&slot2_, "slot2"}};
  }

  // Every record the four front-ends made since the last call.
  std::vector<std::string> Records() {
    std::vector<std::string> all;
    for (online_test::Calls* calls : {&storage_->calls, &leaderboard_->calls, &messaging_->calls, &social_->calls,
                                      &auth_->calls, &asset_->calls, &globalId_->calls}) {
      for (std::string& record : calls->Take()) all.push_back(std::move(record));
    }
    return all;
  }

  // Runs a task of the code with the given parameters (kParams when null); the result delivered.
  std::int32_t Dispatch(std::int32_t code, const char* params = kParams) {
    NyraTask task;
    task.opCode = code;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(task.params, params), 0);
    task.resultList = &list_;
    task.extraFields = &extra_;
    task.slot1 = &slot1_;
    task.slot2 = &slot2_;
    std::int32_t result = 1;
    task.callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { result = error; };
    Nyra::DispatchTask(nullptr, task);
    Nyra::DispatchPendingCallbacks();
    return result;
  }

  std::int32_t Run(std::int32_t code, const char* params = "{}") {
    NyraRequest request;
    request.State().opCode = code;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, params), 0);
    std::int32_t result = 1;
    request.SetCallback([&](NyraRequest& r) { result = r.State().error; }, nullptr, false);
    Nyra::RunRequest(nullptr, request);
    Nyra::DispatchPendingCallbacks();
    return result;
  }

  // A row: the code and the one record it makes (null: no operation, completed with -1996).
  struct Row {
    std::int32_t code;
    const char* record;
  };
  template <typename Entry>
  void ExpectRows(const std::vector<Row>& rows, Entry entry) {
    for (const Row& row : rows) {
      const std::int32_t result = entry(row.code);
      const std::vector<std::string> records = Records();
      if (!row.record) {
        EXPECT_EQ(result, -1996) << row.code;
        EXPECT_TRUE(records.empty()) << row.code;
        continue;
      }
      EXPECT_EQ(result, 0) << row.code;
      EXPECT_EQ(records, std::vector<std::string>{row.record}) << row.code;
    }
  }

  online_test::RecordingTavik* storage_ = nullptr;
  online_test::RecordingSorvel* leaderboard_ = nullptr;
  online_test::RecordingPilvo* messaging_ = nullptr;
  online_test::RecordingMovran* social_ = nullptr;
  online_test::RecordingKeld* auth_ = nullptr;
  online_test::RecordingQuen* asset_ = nullptr;
  online_test::RecordingGlobalDeviceID* globalId_ = nullptr;
  std::vector<NyraResponse> list_;
  std::map<std::string, std::string> extra_;
  long slot1_ = 0;
  long slot2_ = 0;
};

TEST_F(NyraOperationTablesTest, EveryTaskRowCallsItsOperationWithConvertedArguments) {
  ExpectRows(
      {
          {1001, R"(SetData("K","D",14,3,"U",2))"},
          {1002, R"(GetDataWithToken("K","T",slot1,slot2))"},
          {1003, R"(GetData("K",slot1,slot2,14,3,"U"))"},
          {1004, R"(DeleteData("K",14))"},
          {1005, R"(SetDataWithEtag("K","E","D",14,3,"U",2))"},
          {1006, R"(GetDataWithEtag("K","E",slot1,slot2,14,3,"U"))"},
          {1007, R"(SetProfile(14,{"a":1},2,"FC","SEL","OP"))"},
          {1008, R"(GetProfile(14,list,"FC","IF","SEL"))"},
          {1009, R"(DeleteProfile(14))"},
          {1010, nullptr},
          {1011, R"(CreateMatcher(14,"M","C"))"},
          {1012, R"(GetMatches(14,list,"M","IF",7,extra))"},
          {1013, R"(DeleteMatcher(14,"M"))"},
          {1014, R"(GetMatchers(14,list))"},
          {1015, R"(SetProfileVisibility(14,2))"},
          {1016, R"(SetProfileSelectorVisibility(14,"SEL",2))"},
          {1017, R"(GetProfileVisibility(14,list))"},
          {1018, R"(GetProfiles(14,list,"CR","IF"))"},
          {1019, nullptr},
          {1020, nullptr},
          {2001, R"(GetLeaderboardPage(14,"LB",list,true,1,7,"42"))"},
          {2002, R"(GetLeaderboardAroundEntry(14,"LB",list,"EN",true,7))"},
          {2003, R"(GetLeaderboard(14,"LB",list,true,7))"},
          {2004, R"(ClearLeaderboard(14,"LB"))"},
          {2005, R"(GetLeaderboardFriends(14,"LB",list,true,7,1,false))"},
          {2006, R"(PostScoreForCredential(14,"LB","FCR","EN","DN",12,true,"R","ED","EDU",slot1))"},
          {2007, R"(PostScore(14,"LB","DN",12,true,"R","ED","EDU",slot1))"},
          {2008, nullptr},
          {2009, nullptr},
          {2010, nullptr},
          {2011, nullptr},
          {3501, R"(RegisterEndpoint(14,"EP",5))"},
          {3502, R"(UnregisterEndpoint(14,5))"},
          {3503, R"(SendMessage(14,5,"RU",6,"RL",9,slot1,bytes:PAY,true))"},
          {3504, R"(SendMessageToCredentials(14,"CR",slot1,bytes:PAY))"},
          {3505, R"(RetrieveMessages(14,4,list,false))"},
          {3506, R"(GetMessage(14,4,"MID",list,false))"},
          {3507, R"(DeleteMessage(14,4,"MID"))"},
          {3508, R"(DeleteMessages(14,4,"MIDS"))"},
          {3509, R"(SubscribeToList(14,"LN"))"},
          {3510, R"(GetLists(14,list))"},
          {3511, R"(GetEndpoints(14,4,list))"},
          {4001, R"(AddConnection(14,2,8,"TU","RC","RA",true))"},
          {4002, R"(DeleteConnection(14,2,8,"TU"))"},
          {4003, R"(GetConnection(14,2,8,"TU"))"},
          {4004, R"(ImportConnections(14,list,2,8,"TU","S"))"},
          {4005, R"(ImportAccount(14,list,8,"TU","S","IT"))"},
          {4006, R"(GetConnections(14,2,list,7,1,"GN",false,60))"},
          {4007, R"(GetRequests(14,list,3,7,1,"ST"))"},
          {4008, R"(GetSentRequests(14,list,3,7,1))"},
          {4009, R"(CancelRequest(14,"RID"))"},
          {4010, R"(AcceptRequest(14,"RID"))"},
          {4011, R"(RejectRequest(14,"RID"))"},
          {4012, R"(IgnoreRequest(14,"RID"))"},
          {4013, R"(UpdateAccount(14,"UN","LG","CO"))"},
          {4014, R"(GetAccount(14,list,8,"TU"))"},
          {4015, R"(SetStatusLine(14,"SL"))"},
          {4016, R"(CreateGroup(14,list,1,"GNM","GC","GD",50,"GID",2,extra))"},
          {4017, R"(UpdateGroup(14,list,"GNM","GC","GD",50,"GID",2,extra,["a"],null))"},
          {4018, R"(DeleteGroup(14,"GID"))"},
          {4019, R"(GetGroup(14,list,"GID"))"},
          {4020, R"(ListGroups(14,list,"GC",7,1))"},
          {4021, R"(GetGroupMember(14,list,"GID",8,"TU"))"},
          {4022, R"(AddGroupMember(14,"GID",8,"TU"))"},
          {4023, R"(RemoveGroupMember(14,"GID",8,"TU"))"},
          {4024, R"(UpdateGroupMember("GID",extra,14,8,"TU"))"},
          {4025, R"(GetGroupMembers(14,list,"GID",7,1,true))"},
          {4026, R"(CreateEvent(14,list,"EVN","EVD","EVC","SD","ND","GID","TO",extra))"},
          {4027, R"(UpdateEvent(14,list,"EID","EVN","EVD","EVC","SD","ND","GID","TO",extra))"},
          {4028, R"(DeleteEvent(14,"EID"))"},
          {4029, R"(GetEvent(14,list,"EID"))"},
          {4030, nullptr},
          {4031, R"(SearchEvents(14,list,"EVC","ST","KW",7,1))"},
          {4032, R"(SetEventTournament(14,list,"EID","ET","LBD",1))"},
          {4033, R"(SetEventAwards(14,"EID",1,10,"G","P"))"},
          {4034, R"(DeleteEventAwards(14,"EID",1))"},
          {4035, R"(PostToWall(14,3,"OID","TX","LA"))"},
          {4036, R"(GetWall(14,list,3,"OID","SO","LA"))"},
          {4037, R"(GetFeed(14,list,2,8,"TU","LA","SO"))"},
          {4038, R"(GetTrophy(14,"TR"))"},
          {4039, R"(GetTrophies(14,list,8,"TU","GM"))"},
          {4040, R"(VoteWallActivity(14,3,"OID","AID","AT"))"},
          {4041, R"(SendUrlRequest("http://u",slot1,slot2))"},
          {4042, R"(SetGroupField(14,list,"GID","GFN","GFV"))"},
          {4043, R"(GetGroupField(14,slot1,"GID","GFN"))"},
          {4044, R"(GroupObjectOperation(14,list,4,"GI","F","O"))"},
          {4045, nullptr},
          {4046, R"(GetMyEventAwards(14,list,"EID"))"},
          {4047, R"(AwardEventParticipant(14,list,"EID","PID"))"},
          {4048, nullptr},
          {4049, nullptr},
          {4050, nullptr},
          {4051, nullptr},
      },
      [this](std::int32_t code) { return Dispatch(code); });
}

TEST_F(NyraOperationTablesTest, EveryRequestRowCallsItsHandler) {
  ExpectRows(
      {
          {1001, "HandleSetData"},
          {1002, "HandleGetDataWithToken"},
          {1003, nullptr},
          {1004, "HandleDeleteData"},
          {1005, "HandleSetDataWithEtag"},
          {1006, "HandleGetDataWithEtag"},
          {1007, "HandleSetProfile"},
          {1008, "HandleGetProfile"},
          {1009, "HandleDeleteProfile"},
          {1010, "HandleSetProfileVisibilityOperation"},
          {1011, "HandleCreateMatcher"},
          {1012, "HandleGetMatches"},
          {1013, "HandleDeleteMatcher"},
          {1014, "HandleGetMatchers"},
          {1015, "HandleSetProfileVisibility"},
          {1016, "HandleSetProfileSelectorVisibility"},
          {1017, "HandleGetProfileVisibility"},
          {1018, "HandleGetProfiles"},
          {1019, "HandleGetProfilesByLocation"},
          {1020, "HandleGetProfileClusters"},
          {1021, nullptr},
          {2001, "HandleGetLeaderboardPage"},
          {2002, "HandleGetLeaderboardAroundEntry"},
          {2003, "HandleGetLeaderboard"},
          {2004, "HandleClearLeaderboard"},
          {2005, "HandleGetLeaderboardFriends"},
          {2006, "HandlePostScoreForCredential"},
          {2007, "HandlePostScore"},
          {2008, "HandleDeleteMyScore"},
          {2009, "HandleGetLeaderboardByLocation"},
          {2010, "HandleGetLeaderboardBuckets"},
          {2011, "HandleDeleteEntry"},
          {2012, nullptr},
          {3501, "HandleRegisterEndpoint"},
          {3502, "HandleUnregisterEndpoint"},
          {3503, "HandleSendMessage"},
          {3504, "HandleSendMessageToCredentials"},
          {3505, "HandleRetrieveMessages"},
          {3506, "HandleGetMessage"},
          {3507, "HandleDeleteMessage"},
          {3508, "HandleDeleteMessages"},
          {3509, "HandleUnsubscribe"},
          {3510, "HandleGetLists"},
          {3511, "HandleGetEndpoints"},
          {3512, nullptr},
          {4001, "HandleAddConnection"},
          {4002, "HandleDeleteConnection"},
          {4003, "HandleGetConnection"},
          {4004, "HandleImportConnections"},
          {4005, "HandleImportAccount"},
          {4006, "HandleGetConnections"},
          {4007, "HandleGetRequests"},
          {4008, "HandleGetSentRequests"},
          {4009, "HandleCancelRequest"},
          {4010, "HandleAcceptRequest"},
          {4011, "HandleRejectRequest"},
          {4012, "HandleIgnoreRequest"},
          {4013, "HandleUpdateAccount"},
          {4014, "HandleGetAccount"},
          {4015, "HandleSetStatusLine"},
          {4016, "HandleCreateGroup"},
          {4017, "HandleUpdateGroup"},
          {4018, "HandleDeleteGroup"},
          {4019, "HandleGetGroup"},
          {4020, "HandleListGroups"},
          {4021, "HandleGetGroupMember"},
          {4022, "HandleJoinGroup"},
          {4023, "HandleLeaveGroup"},
          {4024, "HandleUpdateGroupMember"},
          {4025, "HandleGetGroupMembers"},
          {4026, "HandleCreateEvent"},
          {4027, "HandleUpdateEvent"},
          {4028, "HandleDeleteEvent"},
          {4029, "HandleGetEvent"},
          {4030, "HandleGetEvents"},
          {4031, "HandleSearchEvents"},
          {4032, "HandleSetEventTournament"},
          {4033, "HandleSetEventAwards"},
          {4034, "HandleDeleteEventAwards"},
          {4035, "HandlePostToWall"},
          {4036, "HandleGetWall"},
          {4037, "HandleGetFeed"},
          {4038, "HandleGetTrophy"},
          {4039, "HandleGetTrophies"},
          {4040, "HandleVoteWallActivity"},
          {4041, "HandleSendUrlRequest"},
          {4042, "HandleSetGroupField"},
          {4043, "HandleGetGroupField"},
          {4044, "HandleGroupObjectOperation"},
          {4045, "HandleGetEventParticipant"},
          {4046, "HandleGetMyEventAwards"},
          {4047, "HandleAwardEventParticipant"},
          {4048, "HandleCountConnections"},
          {4049, "HandleFindGroupsByMatchmakingScore"},
          {4050, "HandleFindGroupsByRecommendationScore"},
          {4051, "HandleFindGroupsByKeyword"},
          {4052, nullptr},
      },
      [this](std::int32_t code) { return Run(code); });
}

TEST_F(NyraOperationTablesTest, ArgumentsThatChooseTheOperation) {
  struct Case {
    std::int32_t code;
    const char* params;
    const char* call;
  };
  const Case cases[] = {
      // A non-empty text is true, so "false" unsubscribes; without the flag the list is subscribed.
      {3509, R"({"accountType": 1, "listName": "L", "unsubscribe": "false"})", R"(UnsubscribeFromList(1,"L"))"},
      {3509, R"({"accountType": 1, "listName": "L"})", R"(SubscribeToList(1,"L"))"},
      {3509, R"({"accountType": 1, "listName": "L", "unsubscribe": ""})", R"(SubscribeToList(1,"L"))"},
      // Scores: a real number is truncated, a text is no number.
      {2007, R"({"score": 12.9})", R"(PostScore(0,"","",12,false,"","","",slot1))"},
      {2007, R"({"score": "12"})", R"(PostScore(0,"","",0,false,"","","",slot1))"},
      // An empty member name joins or leaves the group itself.
      {4022, R"({"accountType": 2, "group_id": "G", "targetUsername": ""})", R"(JoinGroup(2,"G"))"},
      {4023, R"({"accountType": 2, "group_id": "G"})", R"(LeaveGroup(2,"G"))"},
      // The alert and online flags are passed as they are queued.
      {4001, R"({"alert_lumet": true})", R"(AddConnection(0,0,0,"","","",true))"},
      {4001, R"({})", R"(AddConnection(0,0,0,"","","",false))"},
      {4006, R"({"online": 1})", R"(GetConnections(0,0,list,0,0,"",true,0))"},
      {4006, R"({})", R"(GetConnections(0,0,list,0,0,"",false,0))"},
      // An account type given as a text is 0; as a real number it is truncated; a flag is 0 or 1.
      {1004, R"({"accountType": "20", "key": 42})", R"(DeleteData("42",0))"},
      {1004, R"({"accountType": 20.9, "key": 4.5})", R"(DeleteData("",20))"},
      {1004, R"({"accountType": true})", R"(DeleteData("",1))"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dispatch(c.code, c.params), 0) << c.params;
    EXPECT_EQ(Records(), std::vector<std::string>{c.call}) << c.params;
  }
  // The request form decides 4022 and 4023 on "credential": present and not null adds a member,
  // even as the empty text.
  const struct {
    std::int32_t code;
    const char* params;
    const char* handler;
  } requests[] = {
      {4022, R"({"credential": ""})", "HandleAddGroupMember"},
      {4022, R"({"credential": 0})", "HandleAddGroupMember"},
      {4022, R"({"credential": null})", "HandleJoinGroup"},
      {4022, R"({"targetUsername": "X"})", "HandleJoinGroup"},
      {4023, R"({"credential": "c"})", "HandleRemoveGroupMember"},
      {4023, R"({})", "HandleLeaveGroup"},
  };
  for (const auto& r : requests) {
    EXPECT_EQ(Run(r.code, r.params), 0) << r.params;
    EXPECT_EQ(Records(), std::vector<std::string>{r.handler}) << r.code << r.params;
  }
}

TEST_F(NyraOperationTablesTest, AuthenticationGlobalDeviceIdAndAssetRows) {
  ExpectRows(
      {
          {2501, R"(Login(14,"UN","PW","SC"))"},
          {2502, R"(Authorize("SVC",14))"},
          {2503, R"(AuthorizeWithAccessToken(slot1,"SC",14))"},
          {2504, R"(AuthorizeWithPassword(slot1,"SC",14,"UN","PW"))"},
          {2505, R"(GetCredentialsList(list))"},
          {2506, R"(MergeAccounts(1,2,"U2","P2",list))"},
          {2507, R"(GetUserInfo(14,"UN","PW",list))"},
          {2508, R"(Authenticate("UN","PW",5))"},
          {2509, R"(RegisterDevice(14,"MO","CA","CO","LA","FW",*640,*480))"},
          {2510, nullptr},
          {2511, R"(CreateAccount("UN",5,"PW","CAD","LA"))"},
          {2512, R"(ResetPassword("UN",14))"},
          {2513, R"(AddCredential("UN","PW",6,7,"IE"))"},
          {2514, nullptr},
          {2515, R"(UnlinkCredential(9,6,"CU"))"},
          {2516, R"(GetPermissions("UN",14,7,"SCS"))"},
          {2517, R"(EncryptToken("TK","NO",slot1,slot2))"},
          {2518, nullptr},
          {2519, R"(RefreshAccessToken(slot1,"GT","RT","SC"))"},
          {2520, R"(CreateAlias(14,slot1))"},
          {2521, nullptr},
          {2522, R"(FindAlias(14,slot1,"AL"))"},
          {2523, nullptr},
          {2524, nullptr},
          {2525, nullptr},
          {2526, nullptr},
          {2527, nullptr},
          {8001, nullptr},
          {8002, nullptr},
          {8003, nullptr},
          {8004, nullptr},
          {4501, R"(GetAsset("AN",slot1,slot2,10,20))"},
          {4502, nullptr},
          {4503, R"(UploadAsset(14,"AN",slot1,30,true,false))"},
          {4504, R"(GetAssetMetadata("AN",list))"},
          {4505, R"(GetAssetSize("AN",list))"},
          {4506, R"(CreateCoupons(14,"D",slot1,8,2,3))"},
          {4507, R"(RedeemCoupon("CC",slot1,slot2))"},
          {4508, R"(GetAssetUrl("AN",slot1))"},
          {4509, R"(GetAssetETag("AN",slot1))"},
          {4510, nullptr},
          {4511, nullptr},
          {4512, nullptr},
      },
      [this](std::int32_t code) { return Dispatch(code); });
  ExpectRows(
      {
          {2501, "HandleLogin"},
          {2502, "HandleAuthorize"},
          {2503, "HandleAuthorizeWithAccessToken"},
          {2504, nullptr},
          {2505, nullptr},
          {2506, nullptr},
          {2507, nullptr},
          {2508, "HandleAuthenticate"},
          {2509, "HandleRegisterDevice"},
          {2510, nullptr},
          {2511, "HandleCreateAccount"},
          {2512, "HandleResetPassword"},
          {2513, "HandleAddCredential"},
          {2514, "HandleAddCredentialAndSwitch"},
          {2515, "HandleUnlinkCredential"},
          {2516, "HandleGetPermissions"},
          {2517, "HandleEncryptToken"},
          {2518, nullptr},
          {2519, "HandleRefreshAccessToken"},
          {2520, "HandleCreateAlias"},
          {2521, "HandleSetAlias"},
          {2522, "HandleFindAlias"},
          {2523, "HandleSetApproval"},
          {2524, nullptr},
          {2525, "HandleChangePassword"},
          {2526, "HandleGetTransferCode"},
          {2527, "HandleLoginWithTransferCode"},
          {8001, "HandleAssignGlobalId"},
          {8002, "HandleUpdateDeviceId"},
          {8003, "HandleGetDeviceId"},
          {8004, "HandleGetGlobalId"},
          {8005, nullptr},
          {4501, "HandleGetAsset"},
          {4502, "HandleGetAssetRange"},
          {4503, "HandleUploadAsset"},
          {4504, "HandleGetAssetMetadata"},
          {4505, "HandleGetAssetSize"},
          {4506, "HandleCreateCoupons"},
          {4507, "HandleRedeemCoupon"},
          {4508, "HandleGetAssetUrl"},
          {4509, "HandleGetAssetETag"},
          {4510, "HandleDownloadAssetToFile"},
          {4511, "HandleGetCoupon"},
          {4512, "HandleUploadAssetWithGeolocation"},
      },
      [this](std::int32_t code) { return Run(code); });
  // Login chooses its form by "scope" being there and not null; Authorize reads only "serviceName".
  const struct {
    std::int32_t code;
    const char* params;
    const char* call;
  } cases[] = {
      {2501, R"({"scope": ""})", R"(Login(0,"","",""))"},
      {2501, R"({"scope": null, "username": "u"})", R"(LoginWithPassword(0,"u",""))"},
      {2501, R"({})", R"(LoginWithPassword(0,"",""))"},
      {2502, R"({"scope": "storage", "accountType": 3})", R"(Authorize("",3))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dispatch(c.code, c.params), 0) << c.params;
    EXPECT_EQ(Records(), std::vector<std::string>{c.call}) << c.params;
  }
}

}  // namespace
