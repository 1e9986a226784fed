// Groups and clans of the social front-end against the loopback back end: creation and updates
// with what they send, reads by entry point, members (add, join, remove, leave, update, lists) and
// the operation table's choice between them, fields under e-tags and their operations, the three
// searches, the writes and deletes that refuse an empty path value, and the fault plan.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocialFixture.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraOperations.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::SocialTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

class MovranGroupsTest : public SocialTest {
 protected:
  // Creates a group of the player's through the handler and answers its id.
  std::string Create(const std::string& name, std::int32_t membership = 0,
                     const std::map<std::string, std::string>& extra = {}) {
    Json::Value params;
    params["name"] = name;
    params["category"] = "race";
    params["membership"] = membership;
    NyraRequest request = Request(params);
    request.State().extraFields = extra;
    EXPECT_EQ(Social().HandleCreateGroup(request), 0) << name;
    return request.State().responses.empty() ? "" : request.State().responses[0].value["id"].asString();
  }
  // A request run through the operation table's row, as the request runner does.
  std::int32_t RunRow(std::int32_t opCode, NyraRequest& request) {
    const NyraOperation* row = NyraOperations::Find(opCode);
    return row && row->handle ? row->handle(*nyra_, request) : NyraResult::kNoOperation;
  }
  // The header's value, "<none>" when the request has none.
  static std::string HeaderOf(const HttpRecord& record, const std::string& name) {
    const std::string value = online_test::SocialBackEnd::Header(record, name);
    return value.empty() ? "<none>" : value;
  }
  static Json::Value Params(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value params(Json::objectValue);
    for (const auto& [name, value] : members) params[name] = value;
    return params;
  }
  static std::vector<std::string> Ids(const std::vector<NyraResponse>& list) {
    std::vector<std::string> ids;
    for (const NyraResponse& response : list) ids.push_back(response.value["id"].asString());
    return ids;
  }
  static std::vector<std::string> MemberCredentials(const std::vector<NyraResponse>& list) {
    std::vector<std::string> found;
    for (const NyraResponse& response : list) found.push_back(response.value["credential"].asString());
    return found;
  }
  // Waits until the count of completions arrived.
  void WaitFor(const std::vector<std::pair<std::int32_t, std::int32_t>>& delivered, std::size_t count) {
    while (delivered.size() < count) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  }
};

TEST_F(MovranGroupsTest, ACreateWithNameAndCategoryOnlySendsAnOpenGroupLast) {
  NyraRequest plain = Request(Params({{"name", "Night Owls"}, {"category", "race"}}));
  EXPECT_EQ(Social().HandleCreateGroup(plain), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/groups");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&name=Night%20Owls&category=race&membership=open&type=group");
  EXPECT_EQ(plain.State().params["scope"].asString(), "social_group");
  ASSERT_EQ(plain.State().responses.size(), 1u);
  EXPECT_EQ(plain.State().responses[0].tag, Nyra_Movran::kGroups);
  const std::string id = plain.State().responses[0].value["id"].asString();
  EXPECT_EQ(social_->Group(id)["owners"][0].asString(), Me());

  // Everything given, in order, then the extra fields by key; a key holding "&" and "=" stays one key.
  NyraRequest full = Request(Params({{"name", "Clan"},
                                     {"category", "race"},
                                     {"description", "fast"},
                                     {"member_limit", 3u},
                                     {"group_id", "clan one"},
                                     {"membership", 1},
                                     {"type", 1u}}));
  full.State().extraFields = {{"z", "1"}, {"a&b=c", "v"}, {"empty", ""}};
  EXPECT_EQ(Social().HandleCreateGroup(full), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Clan&category=race&description=fast&member_limit=3&group_id=clan%20one"
            "&membership=owner_approved&type=clan&a%26b%3Dc=v&&z=1");
  const Json::Value clan = social_->Group("clan one");
  EXPECT_EQ(clan["a&b=c"].asString(), "v");
  EXPECT_FALSE(clan.isMember("b")) << "no parameter was forged";
  EXPECT_EQ(clan["type"].asString(), "clan");

  // Exact types and the tables: nothing is sent for a refused create.
  const std::size_t before = SocialRequests().size();
  const Json::Value refused[] = {
      Params({{"name", "n"}, {"category", "c"}, {"member_limit", 3}}),
      Params({{"name", "n"}, {"category", "c"}, {"membership", 4}}),
      Params({{"name", "n"}, {"category", "c"}, {"membership", -1}}),
      Params({{"name", "n"}, {"category", "c"}, {"membership", 1u}}),
      Params({{"name", "n"}, {"category", "c"}, {"type", 2u}}),
      Params({{"name", "n"}, {"category", "c"}, {"type", 1}}),
      Params({{"category", "c"}}),
  };
  for (const Json::Value& params : refused) {
    NyraRequest request = Request(params);
    EXPECT_EQ(Social().HandleCreateGroup(request), NyraResult::kBadParameter) << params.toStyledString();
  }
  EXPECT_EQ(SocialRequests().size(), before);
  NyraRequest zero = Request(Params({{"name", "Zero"}, {"category", "c"}, {"member_limit", 0u}}));
  EXPECT_EQ(Social().HandleCreateGroup(zero), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&name=Zero&category=c&membership=open&type=group");

  // The public call: its own map, the reading's result.
  std::vector<NyraResponse> list;
  std::map<std::string, std::string> extra{{"motto", "go"}};
  EXPECT_EQ(Social().CreateGroup(20, &list, 1, "Pub", "race", "", 0, "", 3, &extra, false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Pub&category=race&membership=member_approved&type=clan&motto=go");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["name"].asString(), "Pub");
  EXPECT_EQ(Social().CreateGroup(20, &list, 2, "P", "c", "", 0, "", 0, nullptr, false, {}, nullptr),
            NyraResult::kBadParameter);
  EXPECT_EQ(Social().CreateGroup(20, &list, 0, "P", "c", "", 0, "", 4, nullptr, true, {}, nullptr),
            NyraResult::kBadParameter);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(MovranGroupsTest, UpdatesSendOnlyWhatIsGivenAndOwnerListsAsStyledText) {
  const std::string id = Create("Owls");
  NyraRequest bare = Request(Params({{"group_id", id}}));
  EXPECT_EQ(Social().HandleUpdateGroup(bare), 0);
  EXPECT_EQ(Last().path, "/groups/" + id);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  EXPECT_EQ(bare.State().params["scope"].asString(), "social_group");
  ASSERT_EQ(bare.State().responses.size(), 1u);

  struct Case {
    const char* what;
    Json::Value params;
    const char* sent;  // after the token; null: refused with -22
  };
  Json::Value two(Json::arrayValue);
  two.append("anonymous:a");
  two.append("anonymous:b");
  Json::Value justB(Json::arrayValue);
  justB.append("anonymous:b");
  const Case cases[] = {
      {"owners as text", Params({{"group_id", id}, {"promote_owners", "anonymous:a"}}), ""},
      {"empty owner list", Params({{"group_id", id}, {"promote_owners", Json::Value(Json::arrayValue)}}),
       "&promote_owners=%5B%5D%0A"},
      {"two owners", Params({{"group_id", id}, {"promote_owners", two}}),
       "&promote_owners=%5B%20%22anonymous%3Aa%22%2C%20%22anonymous%3Ab%22%20%5D%0A"},
      {"demoted", Params({{"group_id", id}, {"demote_owners", justB}}),
       "&demote_owners=%5B%20%22anonymous%3Ab%22%20%5D%0A"},
      {"membership unchanged", Params({{"group_id", id}, {"membership", 4}, {"member_limit", 0u}}), ""},
      {"private", Params({{"group_id", id}, {"name", "Owls II"}, {"membership", 2}, {"member_limit", 9u}}),
       "&name=Owls%20II&member_limit=9&membership=private"},
      {"membership past the table", Params({{"group_id", id}, {"membership", 5}}), nullptr},
      {"signed member limit", Params({{"group_id", id}, {"member_limit", 9}}), nullptr},
      {"no group", Params({{"name", "x"}}), nullptr},
  };
  for (const Case& c : cases) {
    const std::size_t before = SocialRequests().size();
    NyraRequest request = Request(c.params);
    EXPECT_EQ(Social().HandleUpdateGroup(request), c.sent ? 0 : NyraResult::kBadParameter) << c.what;
    if (!c.sent) {
      EXPECT_EQ(SocialRequests().size(), before) << c.what;
      continue;
    }
    EXPECT_EQ(ParamsWithoutToken(Last()), std::string("access_token=…") + c.sent) << c.what;
  }
  const Json::Value group = social_->Group(id);
  EXPECT_EQ(group["name"].asString(), "Owls II");
  EXPECT_EQ(group["membership"].asString(), "private");
  EXPECT_EQ(group["owners"].size(), 2u) << "the player and a; b was demoted";

  // The public update: owner lists as given; the whole answer as one record.
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().UpdateGroup(20, &list, "Owls III", "", "", 0, id, 4, nullptr, Json::Value("x"),
                                 Json::Value(Json::arrayValue), false, {}, nullptr),
            0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&name=Owls%20III&demote_owners=%5B%5D%0A");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["name"].asString(), "Owls III");
  EXPECT_EQ(list[0].tag, Nyra_Movran::kGroups);
  for (const std::int32_t membership : {5, -1}) {
    EXPECT_EQ(Social().UpdateGroup(20, &list, "n", "", "", 0, id, membership, nullptr, {}, {}, false, {}, nullptr),
              NyraResult::kBadParameter);
  }
}

TEST_F(MovranGroupsTest, TheAnswersOfGroupAndMemberReadsByEntryPoint) {
  struct Case {
    const char* body;
    std::int32_t handler;
    std::size_t handlerRecords;
    std::int32_t publicCall;
  };
  const Case cases[] = {
      {R"([{"id":"a"},{"id":"b"}])", 0, 2, 0},
      {"null", 0, 0, 0},
      {"", NyraResult::kBadParameter, 0, -12},
      {"nope", -12, 0, -12},
  };
  for (const Case& c : cases) {
    social_->Answer("/groups/x", HttpReply::Text(200, c.body, "application/json"));
    social_->Answer("/groups/x/members/anonymous%3Ay", HttpReply::Text(200, c.body, "application/json"));
    NyraRequest group = Request(Params({{"group_id", "x"}}));
    EXPECT_EQ(Social().HandleGetGroup(group), c.handler) << c.body;
    EXPECT_EQ(group.State().responses.size(), c.handlerRecords) << c.body;
    NyraRequest member = Request(Params({{"group_id", "x"}, {"credential", "anonymous:y"}}));
    EXPECT_EQ(Social().HandleGetGroupMember(member), c.handler) << c.body;
    EXPECT_EQ(member.State().responses.size(), c.handlerRecords) << c.body;
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetGroup(20, &list, "x", false, {}, nullptr), c.publicCall) << c.body;
    EXPECT_EQ(Social().GetGroupMember(20, &list, "x", 20, "y", false, {}, nullptr), c.publicCall) << c.body;
    EXPECT_EQ(Last().path, "/groups/x/members/anonymous%3Ay");
    ASSERT_EQ(list.size(), c.publicCall == 0 ? 2u : 0u) << c.body;
    if (c.publicCall == 0) {
      Json::Value whole;
      ASSERT_EQ(vtwebtools::JsonReader::Parse(whole, c.body), 0);
      EXPECT_EQ(list[0].value, whole) << c.body;
      EXPECT_EQ(list[0].tag, Nyra_Movran::kGroups);
      EXPECT_EQ(list[1].tag, Nyra_Movran::kAccounts);
    }
  }

  // Lists page by category; an empty group id of a read keeps the shorter path.
  const std::string first = Create("One");
  Create("Two");
  Create("Three");
  NyraRequest paged = Request(Params({{"category", "race"}, {"offset", 1u}, {"limit", 1u}}));
  EXPECT_EQ(Social().HandleListGroups(paged), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&category=race&offset=1&limit=1");
  EXPECT_EQ(paged.State().responses.size(), 1u);
  std::vector<NyraResponse> listed;
  EXPECT_EQ(Social().ListGroups(20, &listed, "race", 0, 0, false, {}, nullptr), 0);
  EXPECT_EQ(listed.size(), 3u);
  NyraRequest unnamed = Request(Params({{"group_id", ""}}));
  EXPECT_EQ(Social().HandleGetGroup(unnamed), 0);
  EXPECT_EQ(Last().path, "/groups");
  EXPECT_EQ(Social().GetGroup(20, &listed, first, false, {}, nullptr), 0);
  EXPECT_EQ(listed.back().value["name"].asString(), "One");
}

TEST_F(MovranGroupsTest, TheOperationTableRoutesMembersByCredentialAndTasksByUserName) {
  const std::string mine = Create("Mine");
  social_->AddGroup("open2", Params({{"category", "race"}, {"membership", "open"}}), "anonymous:other");
  social_->AddGroup("asked", Params({{"category", "race"}, {"membership", "owner_approved"}}), "anonymous:other");

  // Requests: "credential" present adds that member; absent joins as "me".
  NyraRequest add = Request(Params({{"group_id", mine}, {"credential", "anonymous:m1"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kJoinGroup, add), 0);
  EXPECT_EQ(Last().path, "/groups/" + mine + "/members");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&credential=anonymous%3Am1");
  NyraRequest join = Request(Params({{"group_id", "open2"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kJoinGroup, join), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&credential=me");
  EXPECT_TRUE(social_->Group("open2")["members"].isMember(Me()));
  NyraRequest ask = Request(Params({{"group_id", "asked"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kJoinGroup, ask), 0) << "the owner is asked (202)";
  EXPECT_FALSE(social_->Group("asked")["members"].isMember(Me()));

  NyraRequest leave = Request(Params({{"group_id", "open2"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kLeaveGroup, leave), 0);
  EXPECT_EQ(Last().path, "/groups/open2/members/me/delete");
  EXPECT_FALSE(social_->Group("open2")["members"].isMember(Me()));
  NyraRequest remove = Request(Params({{"group_id", mine}, {"credential", "anonymous:m1"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kLeaveGroup, remove), 0);
  EXPECT_EQ(Last().path, "/groups/" + mine + "/members/anonymous%3Am1/delete");
  EXPECT_FALSE(social_->Group(mine)["members"].isMember("anonymous:m1"));
  // A present but empty credential is a removal without its member: refused, the group stays.
  NyraRequest noMember = Request(Params({{"group_id", mine}, {"credential", ""}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kLeaveGroup, noMember), NyraResult::kBadParameter);

  // Tasks: a target user name adds or removes that member; an empty one joins or leaves.
  std::vector<std::pair<std::int32_t, std::int32_t>> delivered;
  const NyraCallback callback = [&](std::int32_t opCode, const std::string&, std::int32_t error, void*) {
    delivered.emplace_back(opCode, error);
  };
  ASSERT_EQ(Social().AddGroupMember(20, mine, 20, "m2", true, callback, nullptr), 0);
  WaitFor(delivered, 1);
  EXPECT_TRUE(social_->Group(mine)["members"].isMember("anonymous:m2"));
  ASSERT_EQ(Social().AddGroupMember(20, "open2", 20, "", true, callback, nullptr), 0);
  WaitFor(delivered, 2);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&credential=me");
  ASSERT_EQ(Social().RemoveGroupMember(20, "open2", 20, "", true, callback, nullptr), 0);
  WaitFor(delivered, 3);
  EXPECT_EQ(Last().path, "/groups/open2/members/me/delete");
  ASSERT_EQ(Social().RemoveGroupMember(20, mine, 20, "m2", true, callback, nullptr), 0);
  WaitFor(delivered, 4);
  EXPECT_EQ(Last().path, "/groups/" + mine + "/members/anonymous%3Am2/delete");
  for (const auto& [op, error] : delivered) EXPECT_EQ(error, 0) << op;
}

TEST_F(MovranGroupsTest, MembersAreUpdatedListedAndLimited) {
  const std::string id = Create("Crew");
  ASSERT_EQ(Social().AddGroupMember(20, id, 20, "m1", false, {}, nullptr), 0);
  ASSERT_EQ(Social().AddGroupMember(20, id, 20, "m2", false, {}, nullptr), 0);

  NyraRequest update = Request(Params({{"group_id", id}, {"credential", "anonymous:m1"}}));
  update.State().extraFields = {{"rank", "2"}, {"note", ""}};
  EXPECT_EQ(Social().HandleUpdateGroupMember(update), 0);
  EXPECT_EQ(Last().path, "/groups/" + id + "/members/anonymous%3Am1");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&&rank=2");
  std::map<std::string, std::string> extra{{"rank", "3"}};
  EXPECT_EQ(Social().UpdateGroupMember(id, &extra, 20, 20, "m2", false, {}, nullptr), 0);
  EXPECT_EQ(social_->Group(id)["members"]["anonymous:m1"]["rank"].asString(), "2");
  EXPECT_EQ(social_->Group(id)["members"]["anonymous:m2"]["rank"].asString(), "3");

  // "&owners=" always goes, after the offset and the limit.
  NyraRequest all = Request(Params({{"group_id", id}}));
  EXPECT_EQ(Social().HandleGetGroupMembers(all), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&owners=False");
  EXPECT_EQ(all.State().responses.size(), 3u);
  EXPECT_EQ(all.State().responses[0].tag, Nyra_Movran::kAccounts);
  NyraRequest owners = Request(Params({{"group_id", id}, {"owners", true}, {"offset", 0u}, {"limit", 5u}}));
  EXPECT_EQ(Social().HandleGetGroupMembers(owners), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=5&owners=True");
  EXPECT_EQ(MemberCredentials(owners.State().responses), std::vector<std::string>{Me()});
  NyraRequest textOwners = Request(Params({{"group_id", id}, {"owners", "true"}}));
  EXPECT_EQ(Social().HandleGetGroupMembers(textOwners), NyraResult::kBadParameter);
  std::vector<NyraResponse> page;
  EXPECT_EQ(Social().GetGroupMembers(20, &page, id, 1, 1, false, false, {}, nullptr), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&offset=1&limit=1&owners=False");
  EXPECT_EQ(page.size(), 1u);

  // A full group refuses to grow; the member read names the member.
  NyraRequest limit = Request(Params({{"group_id", id}, {"member_limit", 3u}}));
  ASSERT_EQ(Social().HandleUpdateGroup(limit), 0);
  EXPECT_EQ(Social().AddGroupMember(20, id, 20, "m3", false, {}, nullptr), 409);
  std::vector<NyraResponse> member;
  EXPECT_EQ(Social().GetGroupMember(20, &member, id, 20, "m2", false, {}, nullptr), 0);
  ASSERT_EQ(member.size(), 1u);
  EXPECT_EQ(member[0].value["rank"].asString(), "3");
}

TEST_F(MovranGroupsTest, NothingButTheGroupsDeletionReachesItsDeletePath) {
  const std::string id = Create("Keep");
  ASSERT_EQ(Social().AddGroupMember(20, id, 20, "m1", false, {}, nullptr), 0);
  const std::size_t before = SocialRequests().size();
  struct Case {
    const char* what;
    std::int32_t (Nyra_Movran::*handler)(NyraRequest&);
    Json::Value params;
  };
  const Case cases[] = {
      {"4017 group", &Nyra_Movran::HandleUpdateGroup, Params({{"group_id", ""}, {"name", "n"}})},
      {"4018 group", &Nyra_Movran::HandleDeleteGroup, Params({{"group_id", ""}})},
      {"4022 add, group", &Nyra_Movran::HandleAddGroupMember, Params({{"group_id", ""}, {"credential", "x:y"}})},
      {"4022 join, group", &Nyra_Movran::HandleJoinGroup, Params({{"group_id", ""}})},
      {"4023 remove, group", &Nyra_Movran::HandleRemoveGroupMember,
       Params({{"group_id", ""}, {"credential", "anonymous:m1"}})},
      {"4023 remove, credential", &Nyra_Movran::HandleRemoveGroupMember,
       Params({{"group_id", id}, {"credential", ""}})},
      {"4023 leave, group", &Nyra_Movran::HandleLeaveGroup, Params({{"group_id", ""}})},
      {"4024 group", &Nyra_Movran::HandleUpdateGroupMember, Params({{"group_id", ""}, {"credential", "anonymous:m1"}})},
      {"4024 credential", &Nyra_Movran::HandleUpdateGroupMember, Params({{"group_id", id}, {"credential", ""}})},
      {"4042 group", &Nyra_Movran::HandleSetGroupField, Params({{"group_id", ""}, {"field", "f"}, {"object", "o"}})},
      {"4042 field", &Nyra_Movran::HandleSetGroupField, Params({{"group_id", id}, {"field", ""}, {"object", "o"}})},
      {"4044 group", &Nyra_Movran::HandleGroupObjectOperation,
       Params({{"group_id", ""}, {"field", "f"}, {"object", "1"}, {"operation", 0}})},
      {"4044 field", &Nyra_Movran::HandleGroupObjectOperation,
       Params({{"group_id", id}, {"field", ""}, {"object", "1"}, {"operation", 0}})},
      {"4044 operation", &Nyra_Movran::HandleGroupObjectOperation,
       Params({{"group_id", id}, {"field", "f"}, {"object", "1"}, {"operation", 2}})},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((Social().*c.handler)(request), NyraResult::kBadParameter) << c.what;
  }
  std::vector<NyraResponse> list;
  const std::function<std::int32_t()> calls[] = {
      [&] { return Social().DeleteGroup(20, "", false, {}, nullptr); },
      [&] { return Social().UpdateGroup(20, &list, "n", "", "", 0, "", 4, nullptr, {}, {}, false, {}, nullptr); },
      [&] { return Social().AddGroupMember(20, "", 20, "m2", false, {}, nullptr); },
      [&] { return Social().JoinGroup(20, "", true, {}, nullptr); },
      [&] { return Social().RemoveGroupMember(20, "", 20, "m1", false, {}, nullptr); },
      [&] { return Social().LeaveGroup(20, "", false, {}, nullptr); },
      [&] { return Social().UpdateGroupMember("", nullptr, 20, 20, "m1", false, {}, nullptr); },
      [&] { return Social().SetGroupField(20, &list, "", "f", "o", false, {}, nullptr); },
      [&] { return Social().SetGroupField(20, &list, id, "", "o", false, {}, nullptr); },
      [&] { return Social().GroupObjectOperation(20, &list, 0, "", "f", "1", false, {}, nullptr); },
      [&] { return Social().GroupObjectOperation(20, &list, 0, id, "", "1", false, {}, nullptr); },
      [&] { return Social().GroupObjectOperation(20, &list, 2, id, "f", "1", false, {}, nullptr); },
  };
  for (const auto& call : calls) EXPECT_EQ(call(), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), before);
  EXPECT_EQ(backend_.Hits("/groups/" + id + "/delete"), 0u);
  EXPECT_TRUE(social_->Group(id)["members"].isMember("anonymous:m1"));

  EXPECT_EQ(Social().DeleteGroup(20, id, false, {}, nullptr), 0);
  EXPECT_EQ(Last().path, "/groups/" + id + "/delete");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…");
  EXPECT_TRUE(social_->Group(id).isNull());
}

TEST_F(MovranGroupsTest, FieldsAreWrittenUnderTheirETagsAndReadAsText) {
  const std::string id = Create("Fields");
  NyraRequest first = Request(Params({{"group_id", id}, {"field", "motto"}, {"object", "go fast"}}));
  EXPECT_EQ(Social().HandleSetGroupField(first), 0);
  EXPECT_EQ(Last().method, "POST");
  EXPECT_EQ(Last().path, "/groups/" + id + "/fields/motto");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&object=go%20fast");
  EXPECT_EQ(HeaderOf(Last(), "If-Match"), "<none>");
  const std::string e1 = social_->GroupField(id, "motto")["etag"].asString();
  EXPECT_EQ(first.State().params["etag"].asString(), e1);
  ASSERT_EQ(first.State().responses.size(), 1u);
  EXPECT_EQ(first.State().responses[0].tag, Nyra_Movran::kGroups);
  EXPECT_EQ(first.State().responses[0].value["object"].asString(), "go fast");

  // With the e-tag: "If-Match" carries it, and the answer's new e-tag replaces it.
  NyraRequest second = Request(Params({{"group_id", id}, {"field", "motto"}, {"object", "go"}, {"etag", e1}}));
  EXPECT_EQ(Social().HandleSetGroupField(second), 0);
  EXPECT_EQ(HeaderOf(Last(), "If-Match"), e1);
  const std::string e2 = social_->GroupField(id, "motto")["etag"].asString();
  EXPECT_NE(e2, e1);
  EXPECT_EQ(second.State().params["etag"].asString(), e2);

  // A stale e-tag: refused by the service, the request keeps the e-tag it had.
  NyraRequest stale = Request(Params({{"group_id", id}, {"field", "motto"}, {"object", "no"}, {"etag", e1}}));
  EXPECT_EQ(Social().HandleSetGroupField(stale), 412);
  EXPECT_EQ(stale.State().params["etag"].asString(), e1);
  EXPECT_TRUE(stale.State().responses.empty());
  EXPECT_EQ(social_->GroupField(id, "motto")["object"].asString(), "go");

  // An answer without an e-tag empties it; an e-tag no header can carry is refused unsent.
  social_->Answer("/groups/" + id + "/fields/plain", HttpReply::Text(200, R"({"object":"p"})", "application/json"));
  NyraRequest plain = Request(Params({{"group_id", id}, {"field", "plain"}, {"object", "p"}, {"etag", "e0"}}));
  EXPECT_EQ(Social().HandleSetGroupField(plain), 0);
  EXPECT_EQ(plain.State().params["etag"].asString(), "");
  const std::size_t before = SocialRequests().size();
  NyraRequest injected =
      Request(Params({{"group_id", id}, {"field", "motto"}, {"object", "x"}, {"etag", e2 + "\r\nX-Extra: 1"}}));
  EXPECT_EQ(Social().HandleSetGroupField(injected), NyraResult::kBadParameter);
  EXPECT_EQ(SocialRequests().size(), before);

  // The read: no "If-Match", the body as the request's text, the e-tag kept; a number as e-tag is refused.
  NyraRequest read = Request(Params({{"group_id", id}, {"field", "motto"}, {"etag", "old"}}));
  EXPECT_EQ(RunRow(NyraOpCodes::kGetGroupField, read), 0);
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(HeaderOf(Last(), "If-Match"), "<none>");
  EXPECT_EQ(read.GetResultKind(), NyraRequest::kResultText);
  EXPECT_EQ(read.State().text, "go");
  EXPECT_EQ(read.State().params["etag"].asString(), e2);
  NyraRequest numeric = Request(Params({{"group_id", id}, {"field", "motto"}, {"etag", 7}}));
  EXPECT_EQ(Social().HandleGetGroupField(numeric), NyraResult::kBadParameter);
  NyraRequest missing = Request(Params({{"group_id", id}, {"field", "nothing"}, {"etag", "kept"}}));
  EXPECT_EQ(Social().HandleGetGroupField(missing), 404);
  EXPECT_EQ(missing.State().text, "404") << "the answer is stored whatever the result";
  EXPECT_EQ(missing.State().params["etag"].asString(), "kept");

  // The public calls: no e-tag sent or kept; the read writes the caller's text.
  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().SetGroupField(20, &list, id, "motto", "public", false, {}, nullptr), 0);
  EXPECT_EQ(HeaderOf(Last(), "If-Match"), "<none>");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["object"].asString(), "public");
  std::string value;
  EXPECT_EQ(Social().GetGroupField(20, &value, id, "motto", false, {}, nullptr), 0);
  EXPECT_EQ(value, "public");
  EXPECT_EQ(Social().GetGroupField(20, nullptr, id, "motto", false, {}, nullptr), 0);
  social_->Answer("/groups/" + id + "/fields/odd", HttpReply::Text(200, "not json"));
  EXPECT_EQ(Social().GetGroupField(20, &value, id, "odd", false, {}, nullptr), 0) << "the read parses nothing";
  EXPECT_EQ(value, "not json");
}

TEST_F(MovranGroupsTest, FieldOperationsCountWithTheClanScope) {
  const std::string id = Create("Clan");
  NyraRequest up = Request(Params({{"group_id", id}, {"field", "score"}, {"object", "5"}, {"operation", 0}}));
  EXPECT_EQ(Social().HandleGroupObjectOperation(up), 0);
  EXPECT_EQ(Last().path, "/groups/" + id + "/fields/score");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&object=5&operation=inc");
  EXPECT_EQ(up.State().params["scope"].asString(), "social_clan");
  ASSERT_EQ(up.State().responses.size(), 1u);
  EXPECT_EQ(up.State().responses[0].value["object"].asString(), "5");
  NyraRequest down = Request(Params({{"group_id", id}, {"field", "score"}, {"object", "2"}, {"operation", 1}}));
  EXPECT_EQ(Social().HandleGroupObjectOperation(down), 0);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&object=2&operation=dec");
  EXPECT_EQ(social_->GroupField(id, "score")["object"].asString(), "3");
  NyraRequest unsignedOperation =
      Request(Params({{"group_id", id}, {"field", "score"}, {"object", "2"}, {"operation", 1u}}));
  EXPECT_EQ(Social().HandleGroupObjectOperation(unsignedOperation), NyraResult::kBadParameter);

  std::vector<NyraResponse> list;
  EXPECT_EQ(Social().GroupObjectOperation(20, &list, 0, id, "score", "10", false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value["object"].asString(), "13");
}

TEST_F(MovranGroupsTest, SearchesFindTheGroupsOfACategory) {
  const std::string near = Create("Night Owls", 0, {{"matchmaking_score", "48"}, {"recommendation_score", "10"}});
  const std::string far = Create("Day Owls", 1, {{"matchmaking_score", "90"}, {"recommendation_score", "11"}});
  const std::string middle = Create("Night Larks", 0, {{"matchmaking_score", "60"}, {"recommendation_score", "30"}});

  NyraRequest matched = Request(Params({{"category", "race"}, {"score", 50u}, {"limit", 2u}}));
  EXPECT_EQ(Social().HandleFindGroupsByMatchmakingScore(matched), 0);
  EXPECT_EQ(Last().method, "GET");
  EXPECT_EQ(Last().path, "/groups/categories/race/find/matchmaking_score");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&score=50&limit=2");
  EXPECT_EQ(Ids(matched.State().responses), (std::vector<std::string>{near, middle}));
  EXPECT_EQ(matched.State().responses[0].tag, Nyra_Movran::kFoundGroups);

  NyraRequest recommended = Request(Params({{"category", "race"}, {"score", 12u}, {"filter", "open"}}));
  EXPECT_EQ(Social().HandleFindGroupsByRecommendationScore(recommended), 0);
  EXPECT_EQ(Last().path, "/groups/categories/race/find/recommendation_score");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&score=12&filter=open");
  EXPECT_EQ(Ids(recommended.State().responses), (std::vector<std::string>{near, middle}));

  NyraRequest keyword = Request(Params({{"category", "race"}, {"keywords", "Night Owls"}, {"limit", 5u}}));
  EXPECT_EQ(Social().HandleFindGroupsByKeyword(keyword), 0);
  EXPECT_EQ(Last().path, "/groups/categories/race/find/keyword");
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&keywords=Night%20Owls&limit=5");
  EXPECT_EQ(Ids(keyword.State().responses), std::vector<std::string>{near});
  EXPECT_NE(far, near);

  // An empty search fails after the authorisation and sends nothing; a mistyped offset before it.
  const std::size_t before = SocialRequests().size();
  NyraRequest empty = Request(Params({{"category", "race"}, {"keywords", ""}}));
  EXPECT_EQ(Social().HandleFindGroupsByKeyword(empty), NyraResult::kBadParameter);
  EXPECT_EQ(empty.State().params["scope"].asString(), "social") << "authorised first";
  NyraRequest textOffset = Request(Params({{"category", "race"}, {"keywords", "x"}, {"offset", "1"}}));
  EXPECT_EQ(Social().HandleFindGroupsByKeyword(textOffset), NyraResult::kBadParameter);
  EXPECT_FALSE(textOffset.State().params.isMember("scope")) << "refused before the authorisation";
  EXPECT_EQ(SocialRequests().size(), before);
}

TEST_F(MovranGroupsTest, TheFaultPlanGivesItsCodesAndAFailedFieldExchangeKeepsItsETag) {
  const std::string id = Create("Faults");
  ASSERT_EQ(Social().SetGroupField(20, nullptr, id, "f", "v", false, {}, nullptr), 0);
  struct Case {
    const char* what;
    OnlineBackEnd::Fault fault;
    std::int32_t read;   // 4019 by handler and by public call
    std::int32_t write;  // 4042 by handler
    const char* etag;    // the request's e-tag after the write
    std::int32_t field;  // 4043 by handler
  };
  const Case cases[] = {
      {"server error", OnlineBackEnd::Fault(500), 500, 500, "keep", 500},
      {"not found", OnlineBackEnd::Fault(404), 404, 404, "keep", 404},
      {"malformed JSON", OnlineBackEnd::Fault::MalformedJson(), -12, -12, "", 0},
      {"an array", OnlineBackEnd::Fault::NotObject(), 0, 0, "", 0},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401, 401, "keep", 401},
  };
  for (const Case& c : cases) {
    backend_.FailUnder("/groups/" + id, c.fault.Times(4));
    NyraRequest read = Request(Params({{"group_id", id}}));
    EXPECT_EQ(Social().HandleGetGroup(read), c.read) << c.what;
    std::vector<NyraResponse> list;
    EXPECT_EQ(Social().GetGroup(20, &list, id, false, {}, nullptr), c.read) << c.what;
    NyraRequest write = Request(Params({{"group_id", id}, {"field", "f"}, {"object", "w"}, {"etag", "keep"}}));
    EXPECT_EQ(Social().HandleSetGroupField(write), c.write) << c.what;
    EXPECT_EQ(write.State().params["etag"].asString(), c.etag) << c.what;
    NyraRequest field = Request(Params({{"group_id", id}, {"field", "f"}, {"etag", "keep"}}));
    EXPECT_EQ(Social().HandleGetGroupField(field), c.field) << c.what;
    EXPECT_EQ(field.State().params["etag"].asString(), c.field == 0 ? "" : "keep") << c.what;
    backend_.ClearFault("/groups/" + id);
  }
  EXPECT_EQ(social_->GroupField(id, "f")["object"].asString(), "v") << "no faulted write reached the field";
}

// Queued public calls reach the same call through the task dispatcher with every argument read back
// under its task name: the caller's list, map and text, the owner lists, the operation.
TEST_F(MovranGroupsTest, QueuedPublicCallsCarryEveryArgumentToTheSentRequest) {
  std::vector<std::pair<std::int32_t, std::int32_t>> delivered;
  const NyraCallback callback = [&](std::int32_t opCode, const std::string&, std::int32_t error, void*) {
    delivered.emplace_back(opCode, error);
  };
  std::vector<NyraResponse> created;
  std::map<std::string, std::string> extra{{"motto", "go"}};
  ASSERT_EQ(Social().CreateGroup(20, &created, 1, "Q", "race", "d", 7, "q1", 2, &extra, true, callback, nullptr), 0);
  WaitFor(delivered, 1);
  EXPECT_EQ(ParamsWithoutToken(Last()),
            "access_token=…&name=Q&category=race&description=d&member_limit=7&group_id=q1&membership=private"
            "&type=clan&motto=go");
  ASSERT_EQ(created.size(), 1u);

  Json::Value promote(Json::arrayValue);
  promote.append("anonymous:p");
  std::vector<NyraResponse> updated;
  ASSERT_EQ(Social().UpdateGroup(20, &updated, "Q2", "", "", 0, "q1", 4, nullptr, promote, Json::Value(), true,
                                 callback, nullptr),
            0);
  WaitFor(delivered, 2);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&name=Q2&promote_owners=%5B%20%22anonymous%3Ap%22%20%5D%0A");
  EXPECT_EQ(updated.size(), 1u);

  std::vector<NyraResponse> counted;
  ASSERT_EQ(Social().GroupObjectOperation(20, &counted, 1, "q1", "wins", "4", true, callback, nullptr), 0);
  WaitFor(delivered, 3);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&object=4&operation=dec");
  std::string value;
  ASSERT_EQ(Social().GetGroupField(20, &value, "q1", "wins", true, callback, nullptr), 0);
  WaitFor(delivered, 4);
  EXPECT_EQ(value, "-4");
  std::vector<NyraResponse> owners;
  ASSERT_EQ(Social().GetGroupMembers(20, &owners, "q1", 3, 0, true, true, callback, nullptr), 0);
  WaitFor(delivered, 5);
  EXPECT_EQ(ParamsWithoutToken(Last()), "access_token=…&limit=3&owners=True");
  EXPECT_EQ(MemberCredentials(owners), std::vector<std::string>{Me()}) << "the promoted owner is no member";
  for (const auto& [op, error] : delivered) EXPECT_EQ(error, 0) << op;
}

}  // namespace
