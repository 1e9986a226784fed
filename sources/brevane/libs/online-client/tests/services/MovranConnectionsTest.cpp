// Connections, imports, requests and the connection count of the social front-end against the
// loopback back end: both entry points, what goes on the wire, the scopes, what comes back, the
// writes that refuse an empty path value before anything is sent, and the fault plan.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocialFixture.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Keld.h"

namespace {

using online_test::SocialTest;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// The tests set up the back end's state through `social_`, drive the front end through a
// `Handle...` method or the matching public call, then check the returned code, the last request
// on the wire and the state left behind. The static helpers build common parameters and flatten
// records into plain vectors, so one comparison covers content, length and order.
class MovranConnectionsTest : public SocialTest {
 protected:
  // Type 0 becomes the path segment "friend". Tests add the optional keys to the returned value,
  // so a key absent here is absent from the request unless the test sets it.
  static Json::Value AddParams(const std::string& target) {
    Json::Value params;
    params["connection_type"] = 0;
    params["target_credential"] = target;
    return params;
  }
  // The types of the records.
  static std::vector<std::int32_t> Tags(const std::vector<NyraResponse>& list) {
    std::vector<std::int32_t> tags;
    for (const NyraResponse& response : list) tags.push_back(response.tag);
    return tags;
  }
  // The handlers that answer or cancel a request need nothing beyond its id, because the id alone
  // completes the path.
  static Json::Value Params(const std::string& requestId) {
    Json::Value params;
    params["request_id"] = requestId;
    return params;
  }
  // A record without a "credential" key shows up as an empty string instead of vanishing, so the
  // result has one entry for each record.
  static std::vector<std::string> Credentials(const std::vector<NyraResponse>& list) {
    std::vector<std::string> found;
    for (const NyraResponse& response : list) found.push_back(response.value["credential"].asString());
    return found;
  }
};

TEST_F(MovranConnectionsTest, AConnectionNamingItsApprovalTakesTheOverrideScopeAndSendsTheAlertLast) {
  Json::Value params = AddParams("anonymous:bob");
  params["required_approval"] = "none";
  params["alert_lumet"] = true;
  params["requester_credential"] = "game:me";
  NyraRequest direct = Request(params);
  EXPECT_EQ(Social().HandleAddConnection(direct), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/accounts/me/connections/friend");
  // The comparison is on the whole string because the order of the parameters is part of what is
  // checked. A colon in a credential is sent as %3A, and the JSON true is sent as the text "True".
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&target_credential=anonymous%3Abob&requester_credential=game%3Ame"
            "&required_approval=none&alert_lumet=True");
  // The handler writes the scope it chose back into the request's parameters, where it can be read
  // after the call. The next check looks at the grant itself, since the stored text alone would
  // not show what was asked for.
  EXPECT_EQ(direct.State().params["scope"].asString(), "social social_connection_override");
  EXPECT_EQ(Keld::SplitScopes(LastGrantScope()).count("social_connection_override"), 1u);
  // An approval of "none" makes the back end connect at once, which is why bob is listed without
  // having accepted anything.
  EXPECT_EQ(social_->Connections(Me(), "friend"), std::vector<std::string>{"anonymous:bob"});

  // Without an approval: "social", no approval and no alert key; the service asks the target.
  Json::Value plain = AddParams("anonymous:carol");
  // A false flag is left out of the body altogether, not sent as "False".
  plain["alert_lumet"] = false;
  NyraRequest asked = Request(plain);
  EXPECT_EQ(Social().HandleAddConnection(asked), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&target_credential=anonymous%3Acarol");
  EXPECT_EQ(asked.State().params["scope"].asString(), "social");
  EXPECT_EQ(social_->Connections(Me(), "friend").size(), 1u) << "carol has not approved yet";

  // The flag is a JSON boolean: its text is refused before anything is sent.
  const std::size_t before = SocialRequests().size();
  Json::Value textFlag = AddParams("anonymous:dan");
  textFlag["alert_lumet"] = "true";
  NyraRequest refused = Request(textFlag);
  EXPECT_EQ(Social().HandleAddConnection(refused), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), before);

  // The public call builds the target's credential; the alert still goes last.
  EXPECT_EQ(Social().AddConnection(20, 1, 20, "abc", "", "", true, false, {}, nullptr), 0);
  // Type 1 selects "neighbor". The 20 just before the name turns "abc" into "anonymous:abc", and
  // the empty requester and approval arguments leave their keys out of the body.
  EXPECT_EQ(Last().path, "/accounts/me/connections/neighbor");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&target_credential=anonymous%3Aabc&alert_lumet=True");
  EXPECT_EQ(Social().AddConnection(20, 0, 20, "eve", "", "yes", false, false, {}, nullptr), 0);
  // The two friends are bob and eve, who were both added with an approval. Carol is still waiting,
  // and abc was asked for as a neighbor.
  EXPECT_EQ(social_->Connections(Me(), "friend").size(), 2u);
}

TEST_F(MovranConnectionsTest, ConnectionsAreReadListedWithTheirFiltersAndDeleted) {
  Json::Value online;
  online["online"] = true;
  online["game"] = "run";
  // ann and cat are online in the game "run", while ben has neither field. Both the "online" and
  // the "game" filter therefore drop ben and keep the other two.
  social_->AddAccount("anonymous:ann", online);
  social_->AddAccount("anonymous:ben", Json::Value(Json::objectValue));
  social_->AddAccount("anonymous:cat", online);
  // The later checks compare ordered lists and use an offset, so they depend on connecting the
  // friends in this order.
  for (const char* friendName : {"anonymous:ann", "anonymous:ben", "anonymous:cat"})
    social_->Connect(Me(), friendName, "friend");

  // A single connection: the answer is not read, only the code counts.
  Json::Value one;
  one["connection_type"] = 0;
  one["target_credential"] = "anonymous:ann";
  NyraRequest read = Request(one);
  EXPECT_EQ(Social().HandleGetConnection(read), 0);
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(Last().path, "/accounts/me/connections/friend/anonymous%3Aann");
  EXPECT_EQ(read.GetResultKind(), NyraRequest::kResultNone);
  // "nobody" becomes a well-formed credential that is not connected, so the request is sent and
  // the service's 404 comes back unchanged as the return value.
  EXPECT_EQ(Social().GetConnection(20, 0, 20, "nobody", false, {}, nullptr), 404);

  // "online" is a truth value of any type: the text "0" is true; the offset goes before the limit.
  Json::Value list;
  list["connection_type"] = 0;
  // The key has to be present even when it is empty: an empty game is accepted and left out of the
  // query, while a missing one is refused further down.
  list["game"] = "";
  // The u suffix matters. JSON values keep signed and unsigned integers as distinct types, and the
  // handler accepts only the unsigned one for the limit.
  list["offset"] = 1u;
  list["limit"] = 20u;
  list["online"] = "0";
  NyraRequest listed = Request(list);
  EXPECT_EQ(Social().HandleGetConnections(listed), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&offset=1&limit=20&online=1");
  // Filtering first leaves ann and cat, and the offset of 1 skips ann. Paging first leaves ben and
  // cat, and the filter drops ben. Both orders end with cat, so this check does not settle which
  // one the service uses.
  EXPECT_EQ(Credentials(listed.State().responses), std::vector<std::string>{"anonymous:cat"});
  EXPECT_EQ(Tags(listed.State().responses), std::vector<std::int32_t>{Nyra_Movran::kConnections});

  struct Case {
    const char* what;
    Json::Value online;  // null: absent
    bool sent;
  };
  // Text and arrays count as true when they are not empty, whatever they say, so the text "false"
  // turns the filter on. Numbers count as true when they are not zero.
  const Case cases[] = {{"absent", Json::Value(), false},
                        {"false", Json::Value(false), false},
                        {"zero", Json::Value(0), false},
                        {"empty text", Json::Value(""), false},
                        {"empty array", Json::Value(Json::arrayValue), false},
                        {"one", Json::Value(1), true},
                        {"text false", Json::Value("false"), true}};
  for (const Case& c : cases) {
    Json::Value params;
    params["connection_type"] = 0;
    params["game"] = "run";
    // A null value has to be skipped here: assigning it would create an "online" key holding null,
    // which is not the same as an absent key.
    if (!c.online.isNull()) params["online"] = c.online;
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleGetConnections(request), 0) << c.what;
    // The filter has one form on the wire, "online=1". A false value drops the parameter and never
    // sends "online=0".
    EXPECT_EQ(ParamsWithoutToken(Last()), std::string("access_token=…&game=run") + (c.sent ? "&online=1" : ""))
        << c.what;
  }

  // A signed limit is refused; so are a missing game and a type outside the table.
  Json::Value signedLimit = list;
  // Each of the three bad values is a copy of the accepted list with a single change, so the
  // refusal can have only that cause. Here the same number 20 is merely stored as signed.
  signedLimit["limit"] = 20;
  Json::Value noGame = list;
  noGame.removeMember("game");
  Json::Value thirdType = list;
  thirdType["connection_type"] = 2;
  for (const Json::Value& bad : {signedLimit, noGame, thirdType}) {
    NyraRequest request = Request(bad);
    EXPECT_EQ(Social().HandleGetConnections(request), NyraResult::kBadParameter) << bad.toStyledString();
  }

  // The public list: its game name, its flag; an answer that does not read adds nothing but still 0.
  std::vector<NyraResponse> found;
  EXPECT_EQ(Social().GetConnections(20, 0, &found, 10, 0, "run", true, 0, false, {}, nullptr), 0);
  // The offset and the seconds since the last login were both passed as 0, and a zero leaves its
  // parameter out.
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=10&game=run&online=1");
  EXPECT_EQ(Credentials(found), (std::vector<std::string>{"anonymous:ann", "anonymous:cat"}));
  EXPECT_EQ(Social().GetConnections(20, 2, &found, 10, 0, "run", true, 0, false, {}, nullptr),
            NyraResult::kBadParameter);
  // The body is unfinished JSON under a status of 200. The public call still returns 0 for it,
  // whereas the handler returns -12 for malformed JSON in the fault plan test.
  social_->Answer("/accounts/me/connections/neighbor", HttpReply::Text(200, "[{", "application/json"));
  std::vector<NyraResponse> unread;
  EXPECT_EQ(Social().GetConnections(20, 1, &unread, 0, 0, "", false, 0, false, {}, nullptr), 0);
  EXPECT_TRUE(unread.empty());

  // Deleting names the credential in the path.
  Json::Value removal;
  removal["connection_type"] = 0;
  removal["target_credential"] = "anonymous:ben";
  NyraRequest removed = Request(removal);
  EXPECT_EQ(Social().HandleDeleteConnection(removed), 0);
  // The credential is one percent-encoded path segment followed by "/delete". The body then
  // carries nothing but the token.
  EXPECT_EQ(Last().path, "/accounts/me/connections/friend/anonymous%3Aben/delete");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  EXPECT_EQ(Social().DeleteConnection(20, 0, 20, "ann", false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/accounts/me/connections/friend/anonymous%3Aann/delete");
  EXPECT_EQ(Social().DeleteConnection(20, 0, 20, "ann", false, {}, nullptr), 404) << "gone already";
  EXPECT_EQ(social_->Connections(Me(), "friend"), std::vector<std::string>{"anonymous:cat"});
}

TEST_F(MovranConnectionsTest, ImportsSendTheOtherCredentialsSecretAndReadTheImportedAccounts) {
  const std::string secret = "imp0rt-Secret-5c1b77";
  // The secret is planted before the first call that carries it, so the check of `Leaks()` at the
  // end applies to the whole test.
  secrets_.Plant(secret);
  Json::Value fields;
  fields["country"] = "NO";
  // The other account brings two accounts to connect to and a country. The connection import uses
  // the accounts, and the account import copies the country to this account.
  social_->AddOtherCredential("facebook:fb1", secret, {"anonymous:x1", "anonymous:x2"}, fields);

  Json::Value params;
  params["from_credential"] = "facebook:fb1";
  params["secret"] = secret;
  params["connection_type"] = 1;
  NyraRequest imported = Request(params);
  EXPECT_EQ(Social().HandleImportConnections(imported), 0);
  EXPECT_EQ(Last().path, "/accounts/me/connections/neighbor/import");
  EXPECT_EQ(OnlineBackEnd::FormValue(Last().body, "secret"), secret);
  EXPECT_EQ(Credentials(imported.State().responses), (std::vector<std::string>{"anonymous:x1", "anonymous:x2"}));
  // Imported records are tagged as accounts, not as connections, with one tag for each record.
  EXPECT_EQ(Tags(imported.State().responses),
            (std::vector<std::int32_t>{Nyra_Movran::kAccounts, Nyra_Movran::kAccounts}));
  EXPECT_EQ(social_->Connections(Me(), "neighbor").size(), 2u);

  // The account import: without a type the path ends at "/import".
  Json::Value account;
  account["from_credential"] = "facebook:fb1";
  account["secret"] = secret;
  NyraRequest whole = Request(account);
  EXPECT_EQ(Social().HandleImportAccount(whole), 0);
  EXPECT_EQ(Last().path, "/accounts/me/import");
  // This has to be an assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(whole.State().responses.size(), 1u);
  // With no import type in the parameters, the back end reports that it imported "all".
  EXPECT_EQ(whole.State().responses[0].value["import_type"].asString(), "all");
  EXPECT_EQ(social_->Account(Me())["country"].asString(), "NO");

  // The public calls build the credential from the target; a wrong secret is the service's 403
  // and leaves the caller's list as it was.
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().ImportAccount(20, &list, 0, "fb1", secret, "profile", false, {}, nullptr), 0);
  // The import type is a further path segment after "/import", not a form value.
  EXPECT_EQ(Last().path, "/accounts/me/import/profile");
  // The 0 before the name selects the "facebook" prefix, where the 20 used elsewhere gives
  // "anonymous".
  EXPECT_EQ(OnlineBackEnd::FormValue(Last().body, "from_credential"), "facebook:fb1");
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(Social().ImportConnections(20, &list, 0, 0, "fb1", "wrong", false, {}, nullptr), 403);
  EXPECT_EQ(list.size(), 1u);
  // Here the 2 is the connection type, which lies outside the table. The 0 after it belongs to the
  // credential.
  EXPECT_EQ(Social().ImportConnections(20, &list, 2, 0, "fb1", secret, false, {}, nullptr), NyraResult::kBadParameter);
  EXPECT_TRUE(secrets_.Leaks().empty());
}

TEST_F(MovranConnectionsTest, RequestsAreListedByTypeAndAnsweredByTheirIds) {
  // Two requests come in to this account and one goes out, hence the 2 received and the 1 sent
  // below. The back end makes up the ids, so they are kept for building the expected paths.
  const std::string fromBob = social_->AddRequest("connection_approval", "anonymous:bob", Me());
  const std::string invitation = social_->AddRequest("group_invitation", "anonymous:cid", Me(), "g1");
  const std::string toDan = social_->AddRequest("connection_approval", Me(), "anonymous:dan");
  // The group has to exist before the invitation is accepted, because the test then looks for this
  // account among its members.
  social_->AddGroup("g1", Json::Value(Json::objectValue), "anonymous:cid");

  // Received: all types without "request_type"; type 2 as a path segment; a type outside the table is refused.
  NyraRequest all = Request(Json::Value(Json::objectValue));
  EXPECT_EQ(Social().HandleGetRequests(all), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests");
  EXPECT_EQ(all.State().responses.size(), 2u);
  Json::Value typed;
  typed["request_type"] = 2;
  typed["limit"] = 5u;
  typed["status"] = "pending";
  NyraRequest invitations = Request(typed);
  EXPECT_EQ(Social().HandleGetRequests(invitations), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests/group_invitation");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=5&status=pending");
  ASSERT_EQ(invitations.State().responses.size(), 1u);
  EXPECT_EQ(invitations.State().responses[0].tag, Nyra_Movran::kRequests);
  EXPECT_EQ(invitations.State().responses[0].value["id"].asString(), invitation);
  // The type is signed, so the lower bound has to be checked as well as the upper one.
  for (const std::int32_t type : {4, -1}) {
    Json::Value outside;
    outside["request_type"] = type;
    NyraRequest request = Request(outside);
    EXPECT_EQ(Social().HandleGetRequests(request), NyraResult::kBadParameter) << type;
  }

  // Sent: the type goes as "&request_type=" after the offset and the limit; type 3 sends none.
  Json::Value sent;
  sent["request_type"] = 0;
  // An offset of zero is valid but is not sent, so the expected parameters start with the limit.
  sent["offset"] = 0u;
  sent["limit"] = 10u;
  NyraRequest mine = Request(sent);
  EXPECT_EQ(Social().HandleGetSentRequests(mine), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests/sent");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=10&request_type=connection_approval");
  ASSERT_EQ(mine.State().responses.size(), 1u);
  std::vector<NyraResponse> publicList;
  // The public call takes the limit before the offset, here 0 and 2, while the wire has the offset
  // first. The zero limit is left out.
  EXPECT_EQ(Social().GetSentRequests(20, &publicList, 3, 0, 2, false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&offset=2");
  EXPECT_EQ(Social().GetRequests(20, &publicList, 4, 0, 0, "", false, {}, nullptr), NyraResult::kBadParameter);

  // Cancelling by handler authorises with the empty scope; the public call with "social".
  Json::Value cancel;
  cancel["request_id"] = toDan;
  NyraRequest cancelled = Request(cancel);
  EXPECT_EQ(Social().HandleCancelRequest(cancelled), 0);
  // The path goes through "/sent/" because this account made the request. Answers to received
  // requests leave that segment out.
  EXPECT_EQ(Last().path, "/accounts/me/requests/sent/" + toDan + "/cancel");
  EXPECT_EQ(cancelled.State().params["scope"].asString(), "");
  EXPECT_EQ(social_->FindRequest(toDan)["status"].asString(), "cancelled");
  EXPECT_EQ(Social().CancelRequest(20, toDan, false, {}, nullptr), 409) << "answered already";

  // Accepting a connection request connects; accepting an invitation joins; ignoring and rejecting.
  Json::Value accept;
  accept["request_id"] = fromBob;
  NyraRequest accepted = Request(accept);
  EXPECT_EQ(Social().HandleAcceptRequest(accepted), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests/" + fromBob + "/accept");
  EXPECT_EQ(accepted.State().params["scope"].asString(), "social");
  EXPECT_EQ(social_->Connections(Me(), "friend"), std::vector<std::string>{"anonymous:bob"});
  EXPECT_EQ(Social().AcceptRequest(20, invitation, false, {}, nullptr), 0);
  EXPECT_TRUE(social_->Group("g1")["members"].isMember(Me()));
  // New requests are needed here because the earlier ones have been answered, and a request can be
  // answered only once, as the 409 above shows.
  const std::string later = social_->AddRequest("connection_approval", "anonymous:eve", Me());
  const std::string last = social_->AddRequest("connection_approval", "anonymous:fay", Me());
  EXPECT_EQ(Social().IgnoreRequest(20, later, false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests/" + later + "/ignore");
  Json::Value reject;
  reject["request_id"] = last;
  NyraRequest rejected = Request(reject);
  EXPECT_EQ(Social().HandleRejectRequest(rejected), 0);
  EXPECT_EQ(Last().path, "/accounts/me/requests/" + last + "/reject");
  EXPECT_EQ(social_->FindRequest(later)["status"].asString(), "ignored");
  EXPECT_EQ(social_->FindRequest(last)["status"].asString(), "rejected");
}

// The first authorisations of a fresh client show the scope each entry point asks for.
TEST_F(MovranConnectionsTest, ACancellationByHandlerAsksForNoScopeAndByPublicCallForSocial) {
  const std::string first = social_->AddRequest("connection_approval", Me(), "anonymous:u1");
  const std::string second = social_->AddRequest("connection_approval", Me(), "anonymous:u2");
  // The handler has to go first. Its token carries no scope and does not serve the public call, so
  // the second cancellation brings a second grant whose scope can be read on its own.
  NyraRequest handled = Request(Params(first));
  EXPECT_EQ(Social().HandleCancelRequest(handled), 0);
  ASSERT_EQ(GrantBodies().size(), 1u);
  EXPECT_EQ(OnlineBackEnd::FormValue(GrantBodies()[0], "scope"), "");
  EXPECT_EQ(Social().CancelRequest(20, second, false, {}, nullptr), 0);
  ASSERT_EQ(GrantBodies().size(), 2u);
  // Comparing the whole set also rules out an extra scope, which a search for "social" would miss.
  EXPECT_EQ(Keld::SplitScopes(OnlineBackEnd::FormValue(GrantBodies()[1], "scope")), std::set<std::string>{"social"});
  EXPECT_EQ(social_->FindRequest(second)["status"].asString(), "cancelled");
}

TEST_F(MovranConnectionsTest, WritesAndDeletesWithAnEmptyPathValueSendNothing) {
  // The connection and the pending request are there to be lost: had a write gone through with an
  // empty value, the checks at the end could show it as a change.
  social_->Connect(Me(), "anonymous:keep", "friend");
  const std::string pending = social_->AddRequest("connection_approval", "anonymous:keep2", Me());
  const std::size_t before = SocialRequests().size();
  Json::Value removal;
  removal["connection_type"] = 0;
  removal["target_credential"] = "";
  Json::Value noId;
  noId["request_id"] = "";
  struct Case {
    const char* what;
    // A pointer to the member function lets one loop run five handlers. The call below needs its
    // parentheses because a function call binds tighter than the `.*` operator.
    std::int32_t (Nyra_Movran::*handler)(NyraRequest&);
    Json::Value params;
  };
  const Case cases[] = {
      {"4002", &Nyra_Movran::HandleDeleteConnection, removal}, {"4009", &Nyra_Movran::HandleCancelRequest, noId},
      {"4010", &Nyra_Movran::HandleAcceptRequest, noId},       {"4011", &Nyra_Movran::HandleRejectRequest, noId},
      {"4012", &Nyra_Movran::HandleIgnoreRequest, noId},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((Social().*c.handler)(request), NyraResult::kBadParameter) << c.what;
  }
  // The second call asks to be queued and is still refused through its return value, without
  // waiting for a callback. The last two have a name, and are refused for the connection type 2
  // and for the 23 in front of the name.
  const std::function<std::int32_t()> calls[] = {
      [&] { return Social().CancelRequest(20, "", false, {}, nullptr); },
      [&] { return Social().AcceptRequest(20, "", true, {}, nullptr); },
      [&] { return Social().RejectRequest(20, "", false, {}, nullptr); },
      [&] { return Social().IgnoreRequest(20, "", false, {}, nullptr); },
      [&] { return Social().DeleteConnection(20, 2, 20, "keep", false, {}, nullptr); },
      [&] { return Social().AddConnection(20, 0, 23, "keep", "", "", false, false, {}, nullptr); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), before);
  EXPECT_EQ(social_->Connections(Me(), "friend"), std::vector<std::string>{"anonymous:keep"});
  EXPECT_EQ(social_->FindRequest(pending)["status"].asString(), "pending");
}

// ---- The connection count (op 4048) ----

TEST_F(MovranConnectionsTest, TheCountIsTheAnswersCountOrMinusOneWithTheCode) {
  struct Case {
    const char* body;
    std::int32_t result;
    // The number needs 64 bits because the largest count accepted, 4294967295, does not fit a
    // signed 32-bit integer, and -1 has to stay distinct from it.
    std::int64_t number;
  };
  // A missing or null count reads as 0, true as 1, and 2.9 is cut to 2. The range is checked on
  // the value before the cut: -0.5 would become 0 but is refused. 4294967295 is the last value
  // accepted and 4294967296 the first refused. Text, arrays and bodies that are not an object give
  // -300.
  const Case cases[] = {
      {R"({"count":7})", 0, 7},
      {"{}", 0, 0},
      {R"({"count":null})", 0, 0},
      {R"({"count":true})", 0, 1},
      {R"({"count":2.9})", 0, 2},
      {R"({"count":4294967295})", 0, 4294967295},
      {R"({"count":"7"})", -300, -1},
      {R"({"count":-1})", -300, -1},
      {R"({"count":4294967296})", -300, -1},
      {R"({"count":-0.5})", -300, -1},
      {R"({"count":[7]})", -300, -1},
      {"[]", -300, -1},
      {"7", -300, -1},
      {R"("7")", -300, -1},
      {"", -300, -1},
      {"{", -300, -1},
  };
  for (const Case& c : cases) {
    social_->Answer("/accounts/me/connections/friend/count", HttpReply::Text(200, c.body, "application/json"));
    Json::Value params;
    params["connection_type"] = 0;
    NyraRequest request = Request(params);
    // The start value matches none of the expected numbers, so the check on `out` passes only if
    // the handler wrote to it, also when it failed and wrote -1.
    std::int64_t out = 12345;
    request.SetOutNumber(&out);
    EXPECT_EQ(Social().HandleCountConnections(request), c.result) << c.body;
    EXPECT_EQ(request.State().number, c.number) << c.body;
    EXPECT_EQ(out, c.number) << c.body;
    // The result kind is a number even when the answer could not be read, so a caller has to look
    // at the error to tell a count from the -1.
    EXPECT_EQ(request.GetResultKind(), NyraRequest::kResultNumber) << c.body;
    EXPECT_EQ(request.State().error, c.result) << c.body;
  }
  social_->Answer("/accounts/me/connections/friend/count", HttpReply::Text(404, "gone"));
  Json::Value params;
  params["connection_type"] = 0;
  NyraRequest missing = Request(params);
  // The status decides before the body is read: this body is not JSON either, yet the code is 404
  // and not -300.
  EXPECT_EQ(Social().HandleCountConnections(missing), 404);
  EXPECT_EQ(missing.State().number, -1);
}

TEST_F(MovranConnectionsTest, TheCountSendsItsFiltersAndCountsWhatTheyKeep) {
  Json::Value online;
  online["online"] = true;
  online["game"] = "run";
  social_->AddAccount("anonymous:on", online);
  Json::Value offline;
  // Both accounts play "run" and only the first is online, so the "online" filter is what takes
  // the count from 2 to 1.
  offline["game"] = "run";
  social_->AddAccount("anonymous:off", offline);
  social_->Connect(Me(), "anonymous:on", "neighbor");
  social_->Connect(Me(), "anonymous:off", "neighbor");

  Json::Value params;
  params["connection_type"] = 1;
  params["game"] = "run";
  params["seconds_since_last_login"] = 60u;
  // The flag is text here because the count refuses a numeric "online", unlike the list, which
  // accepts a value of any type.
  params["online"] = "1";
  NyraRequest counted = Request(params);
  EXPECT_EQ(Social().HandleCountConnections(counted), 0);
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(Last().path, "/accounts/me/connections/neighbor/count");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&game=run&seconds_since_last_login=60&online=1");
  EXPECT_EQ(counted.State().number, 1);
  Json::Value all;
  all["connection_type"] = 1;
  NyraRequest everyone = Request(all);
  EXPECT_EQ(Social().HandleCountConnections(everyone), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  EXPECT_EQ(everyone.State().number, 2);
}

TEST_F(MovranConnectionsTest, ABadCountIsRefusedEvenBeforeInitialisationAndAGoodOneQueuedThenFails) {
  // The flag is static and so shared by the whole process. It has to be set back to true before
  // the test ends, or later tests would find the client not initialised.
  Nyra::SetInitializedForTesting(false);
  struct Case {
    const char* what;
    Json::Value params;
  };
  Json::Value signedSeconds;
  signedSeconds["connection_type"] = 0;
  signedSeconds["seconds_since_last_login"] = 5;
  Json::Value numericOnline;
  numericOnline["connection_type"] = 0;
  numericOnline["online"] = 1;
  Json::Value thirdType;
  thirdType["connection_type"] = 2;
  const Case cases[] = {{"no type", Json::Value(Json::objectValue)},
                        {"signed seconds", signedSeconds},
                        {"numeric online", numericOnline},
                        {"type outside the table", thirdType}};
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    // The parameters are checked before the client's state, so these give `kBadParameter` and not
    // `kNotInitialized`.
    EXPECT_EQ(Social().HandleCountConnections(request), NyraResult::kBadParameter) << c.what;
    EXPECT_FALSE(request.IsParamsValid()) << c.what;
  }
  // At once: the authorisation finds the client not initialised, and no number is stored.
  Json::Value good;
  good["connection_type"] = 0;
  NyraRequest now = Request(good);
  EXPECT_EQ(Social().HandleCountConnections(now), NyraResult::kNotInitialized);
  EXPECT_EQ(now.GetResultKind(), NyraRequest::kResultNone);

  // Queued: accepted at once, the run fails in its authorisation.
  std::vector<std::int32_t> delivered;
  NyraRequest queued = Request(good);
  // Having a callback is what makes the handler queue the call. Its return value then says only
  // that the parameters were accepted, and the outcome arrives in the request's own error.
  queued.SetCallback([&](NyraRequest& done) { delivered.push_back(done.State().error); }, nullptr, false);
  EXPECT_EQ(Social().HandleCountConnections(queued), 0);
  // The callbacks are delivered by the dispatch call on this thread, so `delivered` needs no lock.
  // Yielding gives the queued run a chance to proceed.
  while (delivered.empty()) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  // This has to wait until the callback has arrived: set any earlier, the flag could let the
  // queued run authorise and succeed.
  Nyra::SetInitializedForTesting(true);
  EXPECT_EQ(delivered, std::vector<std::int32_t>{NyraResult::kNotInitialized});
  EXPECT_TRUE(SocialRequests().empty());
}

TEST_F(MovranConnectionsTest, TheFaultPlanGivesItsCodes) {
  social_->Connect(Me(), "anonymous:f", "friend");
  struct Case {
    const char* what;
    OnlineBackEnd::Fault fault;
    std::int32_t list;   // 4006 by handler
    std::int32_t count;  // 4048
    std::int64_t number;
    std::int32_t write;  // 4001
  };
  // Error statuses come back unchanged from all three calls, and they differ only over a bad body.
  // The list takes an array but not malformed JSON, the count needs an object, and the write
  // returns 0 in both cases because it does not depend on the body.
  const Case cases[] = {
      {"server error", OnlineBackEnd::Fault(500), 500, 500, -1, 500},
      {"not found", OnlineBackEnd::Fault(404), 404, 404, -1, 404},
      {"malformed JSON", OnlineBackEnd::Fault::MalformedJson(), -12, -300, -1, 0},
      {"an array", OnlineBackEnd::Fault::NotObject(), 0, -300, -1, 0},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401, 401, -1, 401},
  };
  for (const Case& c : cases) {
    // The fault is armed three times, once for each of the list, the count and the write in a
    // round. Clearing it at the end of the round keeps one case from reaching into the next.
    backend_.FailUnder("/accounts/me/connections", c.fault.Times(3));
    Json::Value list;
    list["connection_type"] = 0;
    list["game"] = "";
    NyraRequest listed = Request(list);
    EXPECT_EQ(Social().HandleGetConnections(listed), c.list) << c.what;
    // The array case is left out because that list call succeeds, and nothing is claimed about the
    // records it yields.
    if (c.list != 0) {
      EXPECT_TRUE(listed.State().responses.empty()) << c.what;
    }
    Json::Value count;
    count["connection_type"] = 0;
    NyraRequest counted = Request(count);
    EXPECT_EQ(Social().HandleCountConnections(counted), c.count) << c.what;
    EXPECT_EQ(counted.State().number, c.number) << c.what;
    EXPECT_EQ(Social().AddConnection(20, 0, 20, "g", "", "", false, false, {}, nullptr), c.write) << c.what;
    backend_.ClearFault("/accounts/me/connections");
  }
  // A refused token was dropped: the next read authorises anew and succeeds.
  Json::Value count;
  count["connection_type"] = 0;
  NyraRequest again = Request(count);
  EXPECT_EQ(Social().HandleCountConnections(again), 0);
  // Only "anonymous:f" is counted. The writes to "g" named no approval, so they could at most
  // leave a request waiting.
  EXPECT_EQ(again.State().number, 1);
}

// Queued public calls reach the same call through the task dispatcher with every argument read
// back under its task name.
TEST_F(MovranConnectionsTest, QueuedPublicCallsCarryEveryArgumentToTheSentRequest) {
  std::vector<std::pair<std::int32_t, std::int32_t>> delivered;
  const NyraCallback callback = [&](std::int32_t opCode, const std::string&, std::int32_t error, void*) {
    delivered.emplace_back(opCode, error);
  };
  // The argument is the total number of callbacks since the start of the test, not the number of
  // new ones, because `delivered` is never emptied.
  const auto wait = [&](std::size_t count) {
    while (delivered.size() < count) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  };
  Json::Value online;
  online["online"] = true;
  online["game"] = "run";
  social_->AddAccount("anonymous:q1", online);

  // A refused call would deliver no callback and the wait would not end, so the test stops here
  // unless the call was accepted.
  ASSERT_EQ(Social().AddConnection(20, 1, 20, "q1", "game:me", "auto", true, true, callback, nullptr), 0);
  wait(1);
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&target_credential=anonymous%3Aq1&requester_credential=game%3Ame&required_approval=auto"
            "&alert_lumet=True");
  // The queued run fills this list after the call has returned, so the list has to outlive the
  // wait and is read only after it.
  std::vector<NyraResponse> connections;
  ASSERT_EQ(Social().GetConnections(20, 1, &connections, 5, 0, "run", true, 30, true, callback, nullptr), 0);
  wait(2);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=5&game=run&seconds_since_last_login=30&online=1");
  // The neighbor appears because the "auto" approval above connected it at once, and because its
  // account was set up as online in "run", which both filters require.
  EXPECT_EQ(Credentials(connections), std::vector<std::string>{"anonymous:q1"});
  std::vector<NyraResponse> sent;
  ASSERT_EQ(Social().GetSentRequests(20, &sent, 1, 4, 0, true, callback, nullptr), 0);
  wait(3);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=4&request_type=membership_approval");
  for (const auto& [op, error] : delivered) EXPECT_EQ(error, 0) << op;
}

}  // namespace
