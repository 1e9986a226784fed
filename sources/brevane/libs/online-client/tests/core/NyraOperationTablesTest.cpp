// The rows of the operation table: their order and workers, and the storage, leaderboard, messaging,
// social, authentication, global device id and asset rows of the request runner and the task
// dispatcher against front-ends that record what they are called with.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "RecordingFrontEnds.h"
#include "vtwebtools/Json.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraOperations.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"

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

// Puts recording front-ends into the client and sends one code at a time through either entry
// point: Dispatch for a task, Run for a request. A row is right when both the delivered result and
// the records left behind match. The recorders hold their records until they are taken, so every
// check has to collect them before the next code runs.
class NyraOperationTablesTest : public ClientTest {
 protected:
  // The base set-up goes first because it provides the client whose services are filled here.
  void SetUp() override {
    ClientTest::SetUp();
    // The recorders get a weak reference. The client's services come to own them, so a shared
    // reference back to the client would form a cycle that keeps both alive.
    const std::weak_ptr<Nyra> self = nyra_;
    auto storage = std::make_unique<online_test::RecordingTavik>(self);
    auto leaderboard = std::make_unique<online_test::RecordingSorvel>(self);
    auto messaging = std::make_unique<online_test::RecordingPilvo>(self);
    auto social = std::make_unique<online_test::RecordingMovran>(self);
    auto auth = std::make_unique<online_test::RecordingKeld>(self);
    auto asset = std::make_unique<online_test::RecordingQuen>(self);
    auto globalId = std::make_unique<online_test::RecordingGlobalDeviceID>(self);
    // The plain pointers are taken before the moves, since a moved-from unique_ptr is null. They
    // let the tests read the records while the services own the objects.
    auth_ = auth.get();
    asset_ = asset.get();
    globalId_ = globalId.get();
    // Registered under the front-end's type and not the recorder's, so code that asks the services
    // for that front-end is given the recorder.
    nyra_->GetServices().Set<Nyra_Keld>(std::move(auth));
    nyra_->GetServices().Set<Nyra_Quen>(std::move(asset));
    nyra_->GetServices().Set<Nyra_GlobalDeviceID>(std::move(globalId));
    storage_ = storage.get();
    leaderboard_ = leaderboard.get();
    messaging_ = messaging.get();
    social_ = social.get();
    nyra_->GetServices().Set<Nyra_Tavik>(std::move(storage));
    nyra_->GetServices().Set<Nyra_Sorvel>(std::move(leaderboard));
    nyra_->GetServices().Set<Nyra_Pilvo>(std::move(messaging));
    nyra_->GetServices().Set<Nyra_Movran>(std::move(social));
    // Gives the fixture's output objects names, so a pointer argument is recorded as "list" or
    // "slot1" and not as an address that changes between runs. The whole map is replaced for each
    // test, because each test has a new fixture object and so new addresses.
    auto& known = online_test::KnownObjects();
    known = {{&list_, "list"}, {&extra_, "extra"}, {&slot1_, "slot1"}, {&slot2_, "slot2"}};
  }

  // Every record the four front-ends made since the last call.
  std::vector<std::string> Records() {
    // Gathers from all seven recorders in a fixed order. The result is grouped by front-end and
    // does not show the order of calls across them, which is enough for rows that make one record
    // each.
    std::vector<std::string> all;
    for (online_test::Calls* calls : {&storage_->calls, &leaderboard_->calls, &messaging_->calls, &social_->calls,
                                      &auth_->calls, &asset_->calls, &globalId_->calls}) {
      for (std::string& record : calls->Take()) all.push_back(std::move(record));
    }
    return all;
  }

  // Runs a task of the code with the given parameters (kParams when null); the result delivered.
  std::int32_t Dispatch(std::int32_t code, const char* params = kParams) {
    // The task is built, run and delivered on this thread, so the recorders and the fixture's
    // members are used without locks.
    NyraTask task;
    task.opCode = code;
    // The parser returns 0 on success. A misspelt JSON text in a test is reported here and not
    // just as odd arguments in a record.
    EXPECT_EQ(vtwebtools::JsonReader::Parse(task.params, params), 0);
    // All four output targets are set for every code, whichever of them the row passes on. A row
    // that picks the wrong one shows it in its record, for example slot2 where slot1 is expected.
    task.resultList = &list_;
    task.extraFields = &extra_;
    task.slot1 = &slot1_;
    task.slot2 = &slot2_;
    // Starts at a value that is neither 0 nor -1996, so a task whose callback is never called
    // matches no expected result.
    std::int32_t result = 1;
    task.callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { result = error; };
    Nyra::DispatchTask(nullptr, task);
    // The dispatcher only queues the callback. It has to be delivered before the return, both to
    // fill in the result and because the callback refers to this function's local variable.
    Nyra::DispatchPendingCallbacks();
    return result;
  }

  // The request counterpart of Dispatch. The parameters default to an empty object because a
  // handler is recorded by its name alone; they matter just where a parameter selects the handler,
  // as with joining and leaving a group.
  std::int32_t Run(std::int32_t code, const char* params = "{}") {
    NyraRequest request;
    request.State().opCode = code;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, params), 0);
    // As in Dispatch, 1 is a result that no row expects, so a missing callback is noticed.
    std::int32_t result = 1;
    request.SetCallback([&](NyraRequest& r) { result = r.State().error; }, nullptr, false);
    Nyra::RunRequest(nullptr, request);
    Nyra::DispatchPendingCallbacks();
    return result;
  }

  // A row: the code and the one record it makes (null: no operation, completed with -1996).
  struct Row {
    std::int32_t code;
    // The text must match in full, with the operation's name and its arguments in order, or just
    // the handler's name for the request form.
    const char* record;
  };
  // The entry point is passed in as a callable that takes a code and returns the delivered result,
  // so the same checks serve tasks and requests.
  template <typename Entry>
  void ExpectRows(const std::vector<Row>& rows, Entry entry) {
    for (const Row& row : rows) {
      const std::int32_t result = entry(row.code);
      // Collected for every row, also where none is expected, so that a stray record is charged to
      // the code that made it and not to the next row.
      const std::vector<std::string> records = Records();
      if (!row.record) {
        EXPECT_EQ(result, NyraResult::kNoOperation) << row.code;
        EXPECT_TRUE(records.empty()) << row.code;
        // Must skip the comparison below, since building a string from a null pointer is
        // undefined.
        continue;
      }
      EXPECT_EQ(result, 0) << row.code;
      // Comparing the whole list rejects a second call, and a call that reached another front-end,
      // as well as wrong arguments.
      EXPECT_EQ(records, std::vector<std::string>{row.record}) << row.code;
    }
  }

  // These seven pointers do not own anything: the client's services do. They are valid only while
  // the client lives and keeps these front-ends registered.
  online_test::RecordingTavik* storage_ = nullptr;
  online_test::RecordingSorvel* leaderboard_ = nullptr;
  online_test::RecordingPilvo* messaging_ = nullptr;
  online_test::RecordingMovran* social_ = nullptr;
  online_test::RecordingKeld* auth_ = nullptr;
  online_test::RecordingQuen* asset_ = nullptr;
  online_test::RecordingGlobalDeviceID* globalId_ = nullptr;
  // The objects the tasks point to. They are members so that their addresses stay the same from
  // SetUp, which names them, to the last row of the test.
  std::vector<NyraResponse> list_;
  std::map<std::string, std::string> extra_;
  // Two separate variables, so a row that passes its outputs in the wrong order is told apart by
  // the names slot1 and slot2.
  long slot1_ = 0;
  long slot2_ = 0;
};

// The rows share kParams, whose types differ on purpose from what the operations take. For
// kGetLeaderboardPage the text "false" becomes the flag true, the offset true becomes 1, the limit
// 7.9 becomes 7 and the entry id 42 becomes "42", which gives (14,"LB",list,true,1,7,"42"). For
// kRetrieveMessages the empty list becomes false.
TEST_F(NyraOperationTablesTest, EveryTaskRowCallsItsOperationWithConvertedArguments) {
  // A null record marks a code without a task form; many of these, such as kDeleteMyScore, do have
  // a request handler. Limit and offset differ (7 and 1) so that their order shows: the page row
  // passes 1,7 and the friends row 7,1. The join and leave rows name a member operation because
  // kParams holds a non-empty targetUsername. The owner lists of kUpdateGroup pass through as
  // JSON, ["a"] and null, without conversion.
  ExpectRows(
      {
          {NyraOpCodes::kSetData, R"(SetData("K","D",14,3,"U",2))"},
          {NyraOpCodes::kGetDataWithToken, R"(GetDataWithToken("K","T",slot1,slot2))"},
          {NyraOpCodes::kGetData, R"(GetData("K",slot1,slot2,14,3,"U"))"},
          {NyraOpCodes::kDeleteData, R"(DeleteData("K",14))"},
          {NyraOpCodes::kSetDataWithEtag, R"(SetDataWithEtag("K","E","D",14,3,"U",2))"},
          {NyraOpCodes::kGetDataWithEtag, R"(GetDataWithEtag("K","E",slot1,slot2,14,3,"U"))"},
          {NyraOpCodes::kSetProfile, R"(SetProfile(14,{"a":1},2,"FC","SEL","OP"))"},
          {NyraOpCodes::kGetProfile, R"(GetProfile(14,list,"FC","IF","SEL"))"},
          {NyraOpCodes::kDeleteProfile, R"(DeleteProfile(14))"},
          {NyraOpCodes::kSetProfileVisibilityOperation, nullptr},
          {NyraOpCodes::kCreateMatcher, R"(CreateMatcher(14,"M","C"))"},
          {NyraOpCodes::kGetMatches, R"(GetMatches(14,list,"M","IF",7,extra))"},
          {NyraOpCodes::kDeleteMatcher, R"(DeleteMatcher(14,"M"))"},
          {NyraOpCodes::kGetMatchers, R"(GetMatchers(14,list))"},
          {NyraOpCodes::kSetProfileVisibility, R"(SetProfileVisibility(14,2))"},
          {NyraOpCodes::kSetProfileSelectorVisibility, R"(SetProfileSelectorVisibility(14,"SEL",2))"},
          {NyraOpCodes::kGetProfileVisibility, R"(GetProfileVisibility(14,list))"},
          {NyraOpCodes::kGetProfiles, R"(GetProfiles(14,list,"CR","IF"))"},
          {NyraOpCodes::kGetProfilesByLocation, nullptr},
          {NyraOpCodes::kPostProfileStats, nullptr},
          {NyraOpCodes::kGetLeaderboardPage, R"(GetLeaderboardPage(14,"LB",list,true,1,7,"42"))"},
          {NyraOpCodes::kGetLeaderboardAroundEntry, R"(GetLeaderboardAroundEntry(14,"LB",list,"EN",true,7))"},
          {NyraOpCodes::kGetLeaderboardAroundMe, R"(GetLeaderboardAroundMe(14,"LB",list,true,7))"},
          {NyraOpCodes::kClearLeaderboard, R"(ClearLeaderboard(14,"LB"))"},
          {NyraOpCodes::kGetLeaderboardFriends, R"(GetLeaderboardFriends(14,"LB",list,true,7,1,false))"},
          {NyraOpCodes::kPostScoreForCredential,
           R"(PostScoreForCredential(14,"LB","FCR","EN","DN",12,true,"R","ED","EDU",slot1))"},
          {NyraOpCodes::kPostScore, R"(PostScore(14,"LB","DN",12,true,"R","ED","EDU",slot1))"},
          {NyraOpCodes::kDeleteMyScore, nullptr},
          {NyraOpCodes::kGetLeaderboardByLocation, nullptr},
          {NyraOpCodes::kGetLeaderboardBuckets, nullptr},
          {NyraOpCodes::kDeleteEntry, nullptr},
          {NyraOpCodes::kRegisterEndpoint, R"(RegisterEndpoint(14,"EP",5))"},
          {NyraOpCodes::kUnregisterEndpoint, R"(UnregisterEndpoint(14,5))"},
          {NyraOpCodes::kSendMessage, R"(SendMessage(14,5,"RU",6,"RL",9,slot1,bytes:PAY,true))"},
          {NyraOpCodes::kSendMessageToCredentials, R"(SendMessageToCredentials(14,"CR",slot1,bytes:PAY))"},
          {NyraOpCodes::kRetrieveMessages, R"(RetrieveMessages(14,4,list,false))"},
          {NyraOpCodes::kGetMessage, R"(GetMessage(14,4,"MID",list,false))"},
          {NyraOpCodes::kDeleteMessage, R"(DeleteMessage(14,4,"MID"))"},
          {NyraOpCodes::kDeleteMessages, R"(DeleteMessages(14,4,"MIDS"))"},
          {NyraOpCodes::kListSubscription, R"(SubscribeToList(14,"LN"))"},
          {NyraOpCodes::kGetLists, R"(GetLists(14,list))"},
          {NyraOpCodes::kGetEndpoints, R"(GetEndpoints(14,4,list))"},
          {NyraOpCodes::kAddConnection, R"(AddConnection(14,2,8,"TU","RC","RA",true))"},
          {NyraOpCodes::kDeleteConnection, R"(DeleteConnection(14,2,8,"TU"))"},
          {NyraOpCodes::kGetConnection, R"(GetConnection(14,2,8,"TU"))"},
          {NyraOpCodes::kImportConnections, R"(ImportConnections(14,list,2,8,"TU","S"))"},
          {NyraOpCodes::kImportAccount, R"(ImportAccount(14,list,8,"TU","S","IT"))"},
          {NyraOpCodes::kGetConnections, R"(GetConnections(14,2,list,7,1,"GN",false,60))"},
          {NyraOpCodes::kGetRequests, R"(GetRequests(14,list,3,7,1,"ST"))"},
          {NyraOpCodes::kGetSentRequests, R"(GetSentRequests(14,list,3,7,1))"},
          {NyraOpCodes::kCancelRequest, R"(CancelRequest(14,"RID"))"},
          {NyraOpCodes::kAcceptRequest, R"(AcceptRequest(14,"RID"))"},
          {NyraOpCodes::kRejectRequest, R"(RejectRequest(14,"RID"))"},
          {NyraOpCodes::kIgnoreRequest, R"(IgnoreRequest(14,"RID"))"},
          {NyraOpCodes::kUpdateAccount, R"(UpdateAccount(14,"UN","LG","CO"))"},
          {NyraOpCodes::kGetAccount, R"(GetAccount(14,list,8,"TU"))"},
          {NyraOpCodes::kSetStatusLine, R"(SetStatusLine(14,"SL"))"},
          {NyraOpCodes::kCreateGroup, R"(CreateGroup(14,list,1,"GNM","GC","GD",50,"GID",2,extra))"},
          {NyraOpCodes::kUpdateGroup, R"(UpdateGroup(14,list,"GNM","GC","GD",50,"GID",2,extra,["a"],null))"},
          {NyraOpCodes::kDeleteGroup, R"(DeleteGroup(14,"GID"))"},
          {NyraOpCodes::kGetGroup, R"(GetGroup(14,list,"GID"))"},
          {NyraOpCodes::kListGroups, R"(ListGroups(14,list,"GC",7,1))"},
          {NyraOpCodes::kGetGroupMember, R"(GetGroupMember(14,list,"GID",8,"TU"))"},
          {NyraOpCodes::kJoinGroup, R"(AddGroupMember(14,"GID",8,"TU"))"},
          {NyraOpCodes::kLeaveGroup, R"(RemoveGroupMember(14,"GID",8,"TU"))"},
          {NyraOpCodes::kUpdateGroupMember, R"(UpdateGroupMember("GID",extra,14,8,"TU"))"},
          {NyraOpCodes::kGetGroupMembers, R"(GetGroupMembers(14,list,"GID",7,1,true))"},
          {NyraOpCodes::kCreateEvent, R"(CreateEvent(14,list,"EVN","EVD","EVC","SD","ND","GID","TO",extra))"},
          {NyraOpCodes::kUpdateEvent, R"(UpdateEvent(14,list,"EID","EVN","EVD","EVC","SD","ND","GID","TO",extra))"},
          {NyraOpCodes::kDeleteEvent, R"(DeleteEvent(14,"EID"))"},
          {NyraOpCodes::kGetEvent, R"(GetEvent(14,list,"EID"))"},
          {NyraOpCodes::kGetEvents, nullptr},
          {NyraOpCodes::kSearchEvents, R"(SearchEvents(14,list,"EVC","ST","KW",7,1))"},
          {NyraOpCodes::kSetEventTournament, R"(SetEventTournament(14,list,"EID","ET","LBD",1))"},
          {NyraOpCodes::kSetEventAwards, R"(SetEventAwards(14,"EID",1,10,"G","P"))"},
          {NyraOpCodes::kDeleteEventAwards, R"(DeleteEventAwards(14,"EID",1))"},
          {NyraOpCodes::kPostToWall, R"(PostToWall(14,3,"OID","TX","LA"))"},
          {NyraOpCodes::kGetWall, R"(GetWall(14,list,3,"OID","SO","LA"))"},
          {NyraOpCodes::kGetFeed, R"(GetFeed(14,list,2,8,"TU","LA","SO"))"},
          {NyraOpCodes::kAddTrophy, R"(AddTrophy(14,"TR"))"},
          {NyraOpCodes::kGetTrophies, R"(GetTrophies(14,list,8,"TU","GM"))"},
          {NyraOpCodes::kVoteWallActivity, R"(VoteWallActivity(14,3,"OID","AID","AT"))"},
          {NyraOpCodes::kSendUrlRequest, R"(SendUrlRequest("http://u",slot1,slot2))"},
          {NyraOpCodes::kSetGroupField, R"(SetGroupField(14,list,"GID","GFN","GFV"))"},
          {NyraOpCodes::kGetGroupField, R"(GetGroupField(14,slot1,"GID","GFN"))"},
          {NyraOpCodes::kGroupObjectOperation, R"(GroupObjectOperation(14,list,4,"GI","F","O"))"},
          {NyraOpCodes::kAddEventParticipant, nullptr},
          {NyraOpCodes::kGetMyEventAwards, R"(GetMyEventAwards(14,list,"EID"))"},
          {NyraOpCodes::kAwardEventParticipant, R"(AwardEventParticipant(14,list,"EID","PID"))"},
          {NyraOpCodes::kCountConnections, nullptr},
          {NyraOpCodes::kFindGroupsByMatchmakingScore, nullptr},
          {NyraOpCodes::kFindGroupsByRecommendationScore, nullptr},
          {NyraOpCodes::kFindGroupsByKeyword, nullptr},
      },
      [this](std::int32_t code) { return Dispatch(code); });
}

// Checks only which handler a code reaches. The handlers receive the request itself and not
// converted arguments, so there is no argument list to compare as there is for tasks.
TEST_F(NyraOperationTablesTest, EveryRequestRowCallsItsHandler) {
  // The two forms do not cover the same codes: kGetData has a task operation but no handler, while
  // kGetProfilesByLocation is the reverse. The bare numbers are codes with no operation, which
  // must complete with -1996 and call nobody. Run passes an empty object, so joining and leaving
  // take the branch without a credential. Handler names need not follow the code's name, as
  // kListSubscription shows.
  ExpectRows(
      {
          {NyraOpCodes::kSetData, "HandleSetData"},
          {NyraOpCodes::kGetDataWithToken, "HandleGetDataWithToken"},
          {NyraOpCodes::kGetData, nullptr},
          {NyraOpCodes::kDeleteData, "HandleDeleteData"},
          {NyraOpCodes::kSetDataWithEtag, "HandleSetDataWithEtag"},
          {NyraOpCodes::kGetDataWithEtag, "HandleGetDataWithEtag"},
          {NyraOpCodes::kSetProfile, "HandleSetProfile"},
          {NyraOpCodes::kGetProfile, "HandleGetProfile"},
          {NyraOpCodes::kDeleteProfile, "HandleDeleteProfile"},
          {NyraOpCodes::kSetProfileVisibilityOperation, "HandleSetProfileVisibilityOperation"},
          {NyraOpCodes::kCreateMatcher, "HandleCreateMatcher"},
          {NyraOpCodes::kGetMatches, "HandleGetMatches"},
          {NyraOpCodes::kDeleteMatcher, "HandleDeleteMatcher"},
          {NyraOpCodes::kGetMatchers, "HandleGetMatchers"},
          {NyraOpCodes::kSetProfileVisibility, "HandleSetProfileVisibility"},
          {NyraOpCodes::kSetProfileSelectorVisibility, "HandleSetProfileSelectorVisibility"},
          {NyraOpCodes::kGetProfileVisibility, "HandleGetProfileVisibility"},
          {NyraOpCodes::kGetProfiles, "HandleGetProfiles"},
          {NyraOpCodes::kGetProfilesByLocation, "HandleGetProfilesByLocation"},
          {NyraOpCodes::kPostProfileStats, "HandlePostProfileStats"},
          {1021, nullptr},
          {NyraOpCodes::kGetLeaderboardPage, "HandleGetLeaderboardPage"},
          {NyraOpCodes::kGetLeaderboardAroundEntry, "HandleGetLeaderboardAroundEntry"},
          {NyraOpCodes::kGetLeaderboardAroundMe, "HandleGetLeaderboardAroundMe"},
          {NyraOpCodes::kClearLeaderboard, "HandleClearLeaderboard"},
          {NyraOpCodes::kGetLeaderboardFriends, "HandleGetLeaderboardFriends"},
          {NyraOpCodes::kPostScoreForCredential, "HandlePostScoreForCredential"},
          {NyraOpCodes::kPostScore, "HandlePostScore"},
          {NyraOpCodes::kDeleteMyScore, "HandleDeleteMyScore"},
          {NyraOpCodes::kGetLeaderboardByLocation, "HandleGetLeaderboardByLocation"},
          {NyraOpCodes::kGetLeaderboardBuckets, "HandleGetLeaderboardBuckets"},
          {NyraOpCodes::kDeleteEntry, "HandleDeleteEntry"},
          {2012, nullptr},
          {NyraOpCodes::kRegisterEndpoint, "HandleRegisterEndpoint"},
          {NyraOpCodes::kUnregisterEndpoint, "HandleUnregisterEndpoint"},
          {NyraOpCodes::kSendMessage, "HandleSendMessage"},
          {NyraOpCodes::kSendMessageToCredentials, "HandleSendMessageToCredentials"},
          {NyraOpCodes::kRetrieveMessages, "HandleRetrieveMessages"},
          {NyraOpCodes::kGetMessage, "HandleGetMessage"},
          {NyraOpCodes::kDeleteMessage, "HandleDeleteMessage"},
          {NyraOpCodes::kDeleteMessages, "HandleDeleteMessages"},
          {NyraOpCodes::kListSubscription, "HandleSetListSubscription"},
          {NyraOpCodes::kGetLists, "HandleGetLists"},
          {NyraOpCodes::kGetEndpoints, "HandleGetEndpoints"},
          {3512, nullptr},
          {NyraOpCodes::kAddConnection, "HandleAddConnection"},
          {NyraOpCodes::kDeleteConnection, "HandleDeleteConnection"},
          {NyraOpCodes::kGetConnection, "HandleGetConnection"},
          {NyraOpCodes::kImportConnections, "HandleImportConnections"},
          {NyraOpCodes::kImportAccount, "HandleImportAccount"},
          {NyraOpCodes::kGetConnections, "HandleGetConnections"},
          {NyraOpCodes::kGetRequests, "HandleGetRequests"},
          {NyraOpCodes::kGetSentRequests, "HandleGetSentRequests"},
          {NyraOpCodes::kCancelRequest, "HandleCancelRequest"},
          {NyraOpCodes::kAcceptRequest, "HandleAcceptRequest"},
          {NyraOpCodes::kRejectRequest, "HandleRejectRequest"},
          {NyraOpCodes::kIgnoreRequest, "HandleIgnoreRequest"},
          {NyraOpCodes::kUpdateAccount, "HandleUpdateAccount"},
          {NyraOpCodes::kGetAccount, "HandleGetAccount"},
          {NyraOpCodes::kSetStatusLine, "HandleSetStatusLine"},
          {NyraOpCodes::kCreateGroup, "HandleCreateGroup"},
          {NyraOpCodes::kUpdateGroup, "HandleUpdateGroup"},
          {NyraOpCodes::kDeleteGroup, "HandleDeleteGroup"},
          {NyraOpCodes::kGetGroup, "HandleGetGroup"},
          {NyraOpCodes::kListGroups, "HandleListGroups"},
          {NyraOpCodes::kGetGroupMember, "HandleGetGroupMember"},
          {NyraOpCodes::kJoinGroup, "HandleJoinGroup"},
          {NyraOpCodes::kLeaveGroup, "HandleLeaveGroup"},
          {NyraOpCodes::kUpdateGroupMember, "HandleUpdateGroupMember"},
          {NyraOpCodes::kGetGroupMembers, "HandleGetGroupMembers"},
          {NyraOpCodes::kCreateEvent, "HandleCreateEvent"},
          {NyraOpCodes::kUpdateEvent, "HandleUpdateEvent"},
          {NyraOpCodes::kDeleteEvent, "HandleDeleteEvent"},
          {NyraOpCodes::kGetEvent, "HandleGetEvent"},
          {NyraOpCodes::kGetEvents, "HandleGetEvents"},
          {NyraOpCodes::kSearchEvents, "HandleSearchEvents"},
          {NyraOpCodes::kSetEventTournament, "HandleSetEventTournament"},
          {NyraOpCodes::kSetEventAwards, "HandleSetEventAwards"},
          {NyraOpCodes::kDeleteEventAwards, "HandleDeleteEventAwards"},
          {NyraOpCodes::kPostToWall, "HandlePostToWall"},
          {NyraOpCodes::kGetWall, "HandleGetWall"},
          {NyraOpCodes::kGetFeed, "HandleGetFeed"},
          {NyraOpCodes::kAddTrophy, "HandleAddTrophy"},
          {NyraOpCodes::kGetTrophies, "HandleGetTrophies"},
          {NyraOpCodes::kVoteWallActivity, "HandleVoteWallActivity"},
          {NyraOpCodes::kSendUrlRequest, "HandleSendUrlRequest"},
          {NyraOpCodes::kSetGroupField, "HandleSetGroupField"},
          {NyraOpCodes::kGetGroupField, "HandleGetGroupField"},
          {NyraOpCodes::kGroupObjectOperation, "HandleGroupObjectOperation"},
          {NyraOpCodes::kAddEventParticipant, "HandleAddEventParticipant"},
          {NyraOpCodes::kGetMyEventAwards, "HandleGetMyEventAwards"},
          {NyraOpCodes::kAwardEventParticipant, "HandleAwardEventParticipant"},
          {NyraOpCodes::kCountConnections, "HandleCountConnections"},
          {NyraOpCodes::kFindGroupsByMatchmakingScore, "HandleFindGroupsByMatchmakingScore"},
          {NyraOpCodes::kFindGroupsByRecommendationScore, "HandleFindGroupsByRecommendationScore"},
          {NyraOpCodes::kFindGroupsByKeyword, "HandleFindGroupsByKeyword"},
          {4052, nullptr},
      },
      [this](std::int32_t code) { return Run(code); });
}

// Covers codes where a parameter's presence or type changes the operation or its arguments. Tasks
// and requests are tested apart, because for joining and leaving a group the two forms look at
// different parameters.
TEST_F(NyraOperationTablesTest, ArgumentsThatChooseTheOperation) {
  struct Case {
    std::int32_t code;
    // Only the parameters under test are given. Each one left out reads as null and converts to 0,
    // an empty text or false, depending on the type asked for; this is why {"score": 12.9} gives
    // PostScore(0,"","",12,false,"","","",slot1).
    const char* params;
    const char* call;
  };
  // In the key rows a whole number turns into its digits, so 42 becomes "42", but a real number
  // has no text form, so 4.5 becomes "".
  const Case cases[] = {
      // A non-empty text is true, so "false" unsubscribes; without the flag the list is subscribed.
      {NyraOpCodes::kListSubscription, R"({"accountType": 1, "listName": "L", "unsubscribe": "false"})",
       R"(UnsubscribeFromList(1,"L"))"},
      {NyraOpCodes::kListSubscription, R"({"accountType": 1, "listName": "L"})", R"(SubscribeToList(1,"L"))"},
      {NyraOpCodes::kListSubscription, R"({"accountType": 1, "listName": "L", "unsubscribe": ""})",
       R"(SubscribeToList(1,"L"))"},
      // Scores: a real number is truncated, a text is no number.
      {NyraOpCodes::kPostScore, R"({"score": 12.9})", R"(PostScore(0,"","",12,false,"","","",slot1))"},
      {NyraOpCodes::kPostScore, R"({"score": "12"})", R"(PostScore(0,"","",0,false,"","","",slot1))"},
      // An empty member name joins or leaves the group itself.
      {NyraOpCodes::kJoinGroup, R"({"accountType": 2, "group_id": "G", "targetUsername": ""})", R"(JoinGroup(2,"G"))"},
      {NyraOpCodes::kLeaveGroup, R"({"accountType": 2, "group_id": "G"})", R"(LeaveGroup(2,"G"))"},
      // The alert and online flags are passed as they are queued.
      {NyraOpCodes::kAddConnection, R"({"alert_lumet": true})", R"(AddConnection(0,0,0,"","","",true))"},
      {NyraOpCodes::kAddConnection, R"({})", R"(AddConnection(0,0,0,"","","",false))"},
      {NyraOpCodes::kGetConnections, R"({"online": 1})", R"(GetConnections(0,0,list,0,0,"",true,0))"},
      {NyraOpCodes::kGetConnections, R"({})", R"(GetConnections(0,0,list,0,0,"",false,0))"},
      // An account type given as a text is 0; as a real number it is truncated; a flag is 0 or 1.
      {NyraOpCodes::kDeleteData, R"({"accountType": "20", "key": 42})", R"(DeleteData("42",0))"},
      {NyraOpCodes::kDeleteData, R"({"accountType": 20.9, "key": 4.5})", R"(DeleteData("",20))"},
      {NyraOpCodes::kDeleteData, R"({"accountType": true})", R"(DeleteData("",1))"},
  };
  for (const Case& c : cases) {
    // An unusual or missing argument is not refused at this level: the operation is still called
    // and the task completes with 0.
    EXPECT_EQ(Dispatch(c.code, c.params), 0) << c.params;
    // The parameters are printed on failure because several cases share one code.
    EXPECT_EQ(Records(), std::vector<std::string>{c.call}) << c.params;
  }
  // The request form decides 4022 and 4023 on "credential": present and not null adds a member,
  // even as the empty text.
  const struct {
    std::int32_t code;
    // The value's truth does not count here: a credential of 0 still selects the member handler,
    // although 0 would be false as a flag. The targetUsername, which decides the task form,
    // changes nothing for a request.
    const char* params;
    const char* handler;
  } requests[] = {
      {NyraOpCodes::kJoinGroup, R"({"credential": ""})", "HandleAddGroupMember"},
      {NyraOpCodes::kJoinGroup, R"({"credential": 0})", "HandleAddGroupMember"},
      {NyraOpCodes::kJoinGroup, R"({"credential": null})", "HandleJoinGroup"},
      {NyraOpCodes::kJoinGroup, R"({"targetUsername": "X"})", "HandleJoinGroup"},
      {NyraOpCodes::kLeaveGroup, R"({"credential": "c"})", "HandleRemoveGroupMember"},
      {NyraOpCodes::kLeaveGroup, R"({})", "HandleLeaveGroup"},
  };
  for (const auto& r : requests) {
    EXPECT_EQ(Run(r.code, r.params), 0) << r.params;
    // Taking the records after each request also empties the recorders, so each comparison sees
    // one handler.
    EXPECT_EQ(Records(), std::vector<std::string>{r.handler}) << r.code << r.params;
  }
}

// Runs the same codes first as tasks and then as requests on one fixture. That works because
// ExpectRows empties the recorders after every row, so the second table starts with no records.
TEST_F(NyraOperationTablesTest, AuthenticationGlobalDeviceIdAndAssetRows) {
  // More conversions show here: the height 480.5 arrives as 480, and in kUploadAsset the override
  // 1 becomes true while the empty text of only_this_client becomes false. The two account types
  // of kGetMergeConflicts have different values, 1 and 2, so swapping them would be seen. The four
  // codes from kAssignGlobalId to kGetGlobalId have no task form, so that front-end is reached
  // through requests alone.
  ExpectRows(
      {
          {NyraOpCodes::kLogin, R"(Login(14,"UN","PW","SC"))"},
          {NyraOpCodes::kAuthorize, R"(Authorize("SVC",14))"},
          {NyraOpCodes::kRequestAccessToken, R"(RequestAccessToken(slot1,"SC",14))"},
          {NyraOpCodes::kAuthorizeWithPassword, R"(AuthorizeWithPassword(slot1,"SC",14,"UN","PW"))"},
          {NyraOpCodes::kGetCredentialsList, R"(GetCredentialsList(list))"},
          {NyraOpCodes::kGetMergeConflicts, R"(GetMergeConflicts(1,2,"U2","P2",list))"},
          {NyraOpCodes::kGetUserInfo, R"(GetUserInfo(14,"UN","PW",list))"},
          {NyraOpCodes::kAuthenticate, R"(Authenticate("UN","PW",5))"},
          {NyraOpCodes::kRegisterDevice, R"(RegisterDevice(14,"MO","CA","CO","LA","FW",*640,*480))"},
          {2510, nullptr},
          {NyraOpCodes::kCreateAccount, R"(CreateAccount("UN",5,"PW","CAD","LA"))"},
          {NyraOpCodes::kResetPassword, R"(ResetPassword("UN",14))"},
          {NyraOpCodes::kAddCredential, R"(AddCredential("UN","PW",6,7,"IE"))"},
          {NyraOpCodes::kAddCredentialAndSwitch, nullptr},
          {NyraOpCodes::kUnlinkCredential, R"(UnlinkCredential(9,6,"CU"))"},
          {NyraOpCodes::kGetPermissions, R"(GetPermissions("UN",14,7,"SCS"))"},
          {NyraOpCodes::kEncryptToken, R"(EncryptToken("TK","NO",slot1,slot2))"},
          {2518, nullptr},
          {NyraOpCodes::kRefreshAccessToken, R"(RefreshAccessToken(slot1,"GT","RT","SC"))"},
          {NyraOpCodes::kCreateAlias, R"(CreateAlias(14,slot1))"},
          {NyraOpCodes::kObtainAlias, nullptr},
          {NyraOpCodes::kFindAlias, R"(FindAlias(14,slot1,"AL"))"},
          {NyraOpCodes::kSetApproval, nullptr},
          {2524, nullptr},
          {NyraOpCodes::kChangePassword, nullptr},
          {NyraOpCodes::kGetTransferCode, nullptr},
          {NyraOpCodes::kLoginWithTransferCode, nullptr},
          {NyraOpCodes::kAssignGlobalId, nullptr},
          {NyraOpCodes::kUpdateDeviceId, nullptr},
          {NyraOpCodes::kGetDeviceId, nullptr},
          {NyraOpCodes::kGetGlobalId, nullptr},
          {NyraOpCodes::kGetAsset, R"(GetAsset("AN",slot1,slot2,10,20))"},
          {NyraOpCodes::kGetAssetRange, nullptr},
          {NyraOpCodes::kUploadAsset, R"(UploadAsset(14,"AN",slot1,30,true,false))"},
          {NyraOpCodes::kGetAssetHash, R"(GetAssetHash("AN",list))"},
          {NyraOpCodes::kGetAssetSize, R"(GetAssetSize("AN",list))"},
          {NyraOpCodes::kCreateCoupons, R"(CreateCoupons(14,"D",slot1,8,2,3))"},
          {NyraOpCodes::kRedeemCoupon, R"(RedeemCoupon("CC",slot1,slot2))"},
          {NyraOpCodes::kGetAssetUrl, R"(GetAssetUrl("AN",slot1))"},
          {NyraOpCodes::kGetAssetETag, R"(GetAssetETag("AN",slot1))"},
          {NyraOpCodes::kDownloadAssetToFile, nullptr},
          {NyraOpCodes::kGetCoupon, nullptr},
          {NyraOpCodes::kGetAssetRule, nullptr},
      },
      [this](std::int32_t code) { return Dispatch(code); });
  // The gaps differ from the task table. The four codes kAuthorizeWithPassword,
  // kGetCredentialsList, kGetMergeConflicts and kGetUserInfo work only as tasks, while codes such
  // as kAddCredentialAndSwitch, kObtainAlias and kChangePassword work only as requests. A caller
  // therefore cannot swap one form for the other without checking the code.
  ExpectRows(
      {
          {NyraOpCodes::kLogin, "HandleLogin"},
          {NyraOpCodes::kAuthorize, "HandleAuthorize"},
          {NyraOpCodes::kRequestAccessToken, "HandleRequestAccessToken"},
          {NyraOpCodes::kAuthorizeWithPassword, nullptr},
          {NyraOpCodes::kGetCredentialsList, nullptr},
          {NyraOpCodes::kGetMergeConflicts, nullptr},
          {NyraOpCodes::kGetUserInfo, nullptr},
          {NyraOpCodes::kAuthenticate, "HandleAuthenticate"},
          {NyraOpCodes::kRegisterDevice, "HandleRegisterDevice"},
          {2510, nullptr},
          {NyraOpCodes::kCreateAccount, "HandleCreateAccount"},
          {NyraOpCodes::kResetPassword, "HandleResetPassword"},
          {NyraOpCodes::kAddCredential, "HandleAddCredential"},
          {NyraOpCodes::kAddCredentialAndSwitch, "HandleAddCredentialAndSwitch"},
          {NyraOpCodes::kUnlinkCredential, "HandleUnlinkCredential"},
          {NyraOpCodes::kGetPermissions, "HandleGetPermissions"},
          {NyraOpCodes::kEncryptToken, "HandleEncryptToken"},
          {2518, nullptr},
          {NyraOpCodes::kRefreshAccessToken, "HandleRefreshAccessToken"},
          {NyraOpCodes::kCreateAlias, "HandleCreateAlias"},
          {NyraOpCodes::kObtainAlias, "HandleObtainAlias"},
          {NyraOpCodes::kFindAlias, "HandleFindAlias"},
          {NyraOpCodes::kSetApproval, "HandleSetApproval"},
          {2524, nullptr},
          {NyraOpCodes::kChangePassword, "HandleChangePassword"},
          {NyraOpCodes::kGetTransferCode, "HandleGetTransferCode"},
          {NyraOpCodes::kLoginWithTransferCode, "HandleLoginWithTransferCode"},
          {NyraOpCodes::kAssignGlobalId, "HandleAssignGlobalId"},
          {NyraOpCodes::kUpdateDeviceId, "HandleUpdateDeviceId"},
          {NyraOpCodes::kGetDeviceId, "HandleGetDeviceId"},
          {NyraOpCodes::kGetGlobalId, "HandleGetGlobalId"},
          {8005, nullptr},
          {NyraOpCodes::kGetAsset, "HandleGetAsset"},
          {NyraOpCodes::kGetAssetRange, "HandleGetAssetRange"},
          {NyraOpCodes::kUploadAsset, "HandleUploadAsset"},
          {NyraOpCodes::kGetAssetHash, "HandleGetAssetHash"},
          {NyraOpCodes::kGetAssetSize, "HandleGetAssetSize"},
          {NyraOpCodes::kCreateCoupons, "HandleCreateCoupons"},
          {NyraOpCodes::kRedeemCoupon, "HandleRedeemCoupon"},
          {NyraOpCodes::kGetAssetUrl, "HandleGetAssetUrl"},
          {NyraOpCodes::kGetAssetETag, "HandleGetAssetETag"},
          {NyraOpCodes::kDownloadAssetToFile, "HandleDownloadAssetToFile"},
          {NyraOpCodes::kGetCoupon, "HandleGetCoupon"},
          {NyraOpCodes::kGetAssetRule, "HandleGetAssetRule"},
      },
      [this](std::int32_t code) { return Run(code); });
  // Login chooses its form by "scope" being there and not null; Authorize reads only "serviceName".
  const struct {
    std::int32_t code;
    // An empty scope still counts as present and selects Login, unlike an empty targetUsername,
    // which is treated as missing when a task joins a group. In the last case the scope "storage"
    // does not stand in for the absent serviceName: the service arrives as an empty text, while
    // the account type 3 is passed on.
    const char* params;
    const char* call;
  } cases[] = {
      {NyraOpCodes::kLogin, R"({"scope": ""})", R"(Login(0,"","",""))"},
      {NyraOpCodes::kLogin, R"({"scope": null, "username": "u"})", R"(LoginWithPassword(0,"u",""))"},
      {NyraOpCodes::kLogin, R"({})", R"(LoginWithPassword(0,"",""))"},
      {NyraOpCodes::kAuthorize, R"({"scope": "storage", "accountType": 3})", R"(Authorize("",3))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dispatch(c.code, c.params), 0) << c.params;
    // The comparison covers the form chosen as well as its arguments, as the two login forms are
    // recorded under different names.
    EXPECT_EQ(Records(), std::vector<std::string>{c.call}) << c.params;
  }
}

// Reads the table directly and needs no client, hence no fixture. It checks the rules that hold
// for every row, where the tests above check what single rows do.
TEST(NyraOperationTable, RowsAscendAndRunOnTheirServicesWorker) {
  const std::span<const NyraOperation> rows = NyraOperations::All();
  ASSERT_FALSE(rows.empty());
  // Starting at 0 with a strict comparison means that every code is positive, that the rows ascend
  // and that no code appears twice.
  std::int32_t previous = 0;
  std::size_t handlers = 0;
  std::size_t calls = 0;
  for (const NyraOperation& row : rows) {
    EXPECT_GT(row.code, previous);
    previous = row.code;
    // The worker is known in two places, the row's service index and the thread manager's mapping
    // from codes. They have to agree for every code, so a change to one needs the other.
    EXPECT_EQ(row.serviceIndex, ThreadManager::WorkerIndexForOpCode(row.code)) << row.code;
    // A row may lack one of its two forms but not both. With neither, it would behave like a code
    // that is not in the table.
    EXPECT_TRUE(row.handle || row.call) << row.code;
    // Compares addresses: the lookup returns the table's own row and not a copy, and finds every
    // code that is listed.
    EXPECT_EQ(NyraOperations::Find(row.code), &row);
    // Rows with both forms are counted in both totals, so the totals add up to more than the
    // number of rows.
    handlers += row.handle ? 1 : 0;
    calls += row.call ? 1 : 0;
  }
  // The runner knows 136 codes and the dispatcher 127 (the job's code among them, which is no row).
  EXPECT_EQ(handlers, 136u);
  // The job's code is added by hand, so 126 rows have a task form. Adding or removing an operation
  // means changing these totals along with the tables above.
  EXPECT_EQ(calls + 1, 127u);
  // The lookup gives null for a code without a row, and does not fall back to a neighbouring row.
  // Zero is included, as are numbers such as 1021 and 2510 that the tests above list without an
  // operation.
  for (std::int32_t code : {0, 500, 504, 1021, 1032, 2510, 3004, 5000, 9002, 10000})
    EXPECT_EQ(NyraOperations::Find(code), nullptr) << code;
}

// Walks the table itself and not a written list, so a new row on one of these services is checked
// without being added here. It complements the tests above: they fix names and arguments, while
// this one fixes that each form calls its own front-end once and no other.
TEST_F(NyraOperationTablesTest, EveryRowOfAFrontEndReachesThatFrontEndOnce) {
  // The front-ends that record, by their service index; the profile's rows (on the storage
  // service's worker) have tests of their own.
  const std::map<std::int32_t, online_test::Calls*> recording = {
      {NyraServiceDirectory::kStorageIndex, &storage_->calls},
      {NyraServiceDirectory::kLeaderboardIndex, &leaderboard_->calls},
      {NyraServiceDirectory::kMessageIndex, &messaging_->calls},
      {NyraServiceDirectory::kSocialIndex, &social_->calls},
      {NyraServiceDirectory::kAuthIndex, &auth_->calls},
      {NyraServiceDirectory::kAssetIndex, &asset_->calls},
      {NyraServiceDirectory::kGlobalIdIndex, &globalId_->calls}};
  // Counts the rows really checked, since the loop would also pass if it skipped them all.
  std::size_t checked = 0;
  for (const NyraOperation& row : NyraOperations::All()) {
    const auto own = recording.find(row.serviceIndex);
    // Rows of a service without a recorder are skipped. The profile codes need their own range
    // test, inclusive at both ends, because their service index is the same as that of the storage
    // rows.
    if (own == recording.end() || (row.code >= NyraOpCodes::kFirstProfileOp && row.code <= NyraOpCodes::kLastProfileOp))
      continue;
    ++checked;
    // The request form goes first, with empty parameters. A row without a handler must complete
    // with -1996 and leave no record.
    EXPECT_EQ(Run(row.code), row.handle ? 0 : NyraResult::kNoOperation) << row.code;
    // Taking the records here empties this recorder, so the second Take below sees only what the
    // task form adds.
    const std::vector<std::string> handled = own->second->Take();
    EXPECT_EQ(handled.size(), row.handle ? 1u : 0u) << row.code;
    // The count above does not stop the test when it fails, so this guards front() against an
    // empty list.
    if (!handled.empty()) {
      // With the search limited to position 0, rfind returns 0 only when the text begins with
      // "Handle". It is a prefix test, not a search of the whole record.
      EXPECT_EQ(handled.front().rfind("Handle", 0), 0u) << row.code;
    }
    // The same code as a task, with the full kParams, so that every parameter a row reads has a
    // value.
    EXPECT_EQ(Dispatch(row.code), row.call ? 0 : NyraResult::kNoOperation) << row.code;
    const std::vector<std::string> called = own->second->Take();
    EXPECT_EQ(called.size(), row.call ? 1u : 0u) << row.code;
    if (!called.empty()) {
      // The opposite check: the task form has to call the operation directly, not go through the
      // request's handler.
      EXPECT_NE(called.front().rfind("Handle", 0), 0u) << row.code;
    }
    // The row's own recorder has been emptied twice by now, so whatever is left came from another
    // front-end, during either of the two runs.
    EXPECT_TRUE(Records().empty()) << row.code;  // no other front-end was called
  }
  // A lower bound and not an exact count, so it holds when rows are added but fails if the filter
  // above starts to drop most of them.
  EXPECT_GT(checked, 100u);
}

}  // namespace
