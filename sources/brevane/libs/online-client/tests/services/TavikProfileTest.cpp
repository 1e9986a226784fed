// The cloud profile against the loopback back end: creation after a 404 and the quota the cloud
// save reads, the scope of a private store, the device location in whole-profile stores, the text
// forms the handler and the public store send, the two ways an answer is read, and the local user
// profile on the real storage front-end (its start, and a shutdown that does not wait for a held
// request).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "TavikFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/storage/UserProfile.h"

namespace {

using online_test::ParseJson;
using online_test::TavikTest;
using online_test::TavikUserProfileTest;
using testkit::HttpRecord;
using testkit::OnlineBackEnd;

std::string Object(const HttpRecord& record) { return OnlineBackEnd::FormValue(record.body, "object"); }

TEST_F(TavikTest, AProfileIsCreatedAfterA404AndReadBackWithItsQuota) {
  std::vector<NyraResponse> list;
  EXPECT_EQ(tavik_->GetProfile(20, &list, "me", "", "", false, {}, nullptr), 404);
  EXPECT_TRUE(list.empty());

  Json::Value empty(Json::objectValue);
  ASSERT_EQ(tavik_->SetProfile(20, empty, 4, "me", "", "", false, {}, nullptr), 0);
  const HttpRecord stored = LastStorageRequest();
  EXPECT_EQ(stored.method, "POST");
  EXPECT_EQ(stored.path, "/profiles/me/myprofile");
  EXPECT_EQ(AfterToken(stored), "&object=%7B%7D%0A") << "visibility 4 and an empty operation send nothing";

  storage_->SetQuota(Me(), 100, 60, 40);
  ASSERT_EQ(tavik_->GetProfile(20, &list, "me", "", "", false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, 22);
  const Json::Value& quota = list[0].value["@quota"]["@savegamelib"];
  EXPECT_EQ(quota["max"].asInt(), 100);
  EXPECT_EQ(quota["remaining"].asInt(), 60);
  EXPECT_EQ(quota["total"].asInt(), 40);

  // A member by selector, and the whole profile merged through the handler.
  NyraRequest merge = Request(R"({"object": "{\"level\": 3}", "credential": "me", "operation": "merge"})");
  ASSERT_EQ(tavik_->HandleSetProfile(merge), 0);
  EXPECT_EQ(AfterToken(LastStorageRequest()), "&object=%7B%22level%22%3A%203%7D&operation=merge");
  EXPECT_EQ(merge.State().params["scope"], "storage") << "no visibility: the plain scope";
  // The handler reads its answer strictly, as every service answer is read: a member that is a
  // bare number is no answer of records (-12, none stored); an object member is one record.
  NyraRequest member = Request(R"({"credential": "me", "include_fields": "", "selector": "level"})");
  std::vector<NyraResponse> records;
  member.SetOutResponses(&records);
  EXPECT_EQ(tavik_->HandleGetProfile(member), -12);
  EXPECT_EQ(LastStorageRequest().path, "/profiles/me/myprofile/level");
  EXPECT_TRUE(records.empty());
  NyraRequest stats = Request(R"({"object": "{\"stats\": {\"runs\": 3}}", "credential": "me", "operation": "merge"})");
  ASSERT_EQ(tavik_->HandleSetProfile(stats), 0);
  NyraRequest object = Request(R"({"credential": "me", "include_fields": "", "selector": "stats"})");
  object.SetOutResponses(&records);
  ASSERT_EQ(tavik_->HandleGetProfile(object), 0);
  EXPECT_EQ(LastStorageRequest().path, "/profiles/me/myprofile/stats");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].value["runs"], 3);

  // The delete always addresses the caller's own profile.
  ASSERT_EQ(tavik_->DeleteProfile(20, false, {}, nullptr), 0);
  EXPECT_EQ(LastStorageRequest().path, "/profiles/me/myprofile/delete");
  EXPECT_TRUE(storage_->Profile(Me()).isNull());
  // Another player's profile is read under its credential.
  EXPECT_EQ(tavik_->GetProfile(20, &list, "facebook:123", "a,b", "", false, {}, nullptr), 404);
  EXPECT_EQ(LastStorageRequest().path, "/profiles/facebook%3A123/myprofile");
  EXPECT_EQ(AfterToken(LastStorageRequest()), "&include_fields=a%2Cb");
}

TEST_F(TavikTest, APrivateStoreAsksForTheRestrictedScope) {
  Json::Value profile = ParseJson(R"({"level": 1})");
  ASSERT_EQ(tavik_->SetProfile(20, profile, 0, "me", "", "", false, {}, nullptr), 0);
  EXPECT_EQ(LastGrantScope(), "storage storage_restricted");
  EXPECT_EQ(OnlineBackEnd::FormValue(LastStorageRequest().body, "visibility"), "private");
}

TEST_F(TavikTest, ARefusedPrivateStoreSendsNothing) {
  // The account may not have any storage scope.
  backend_.AddAccount(Me(), AnonymousPassword(), {"leaderboard"});
  Json::Value profile(Json::objectValue);
  EXPECT_EQ(tavik_->SetProfile(20, profile, 0, "me", "", "", false, {}, nullptr), 403);
  EXPECT_EQ(LastGrantScope(), "storage storage_restricted");
  NyraRequest request = Request(R"({"object": "{}", "credential": "me", "visibility": 0})");
  EXPECT_EQ(tavik_->HandleSetProfile(request), 403);
  EXPECT_EQ(request.State().params["scope"], "storage storage_restricted");
  EXPECT_TRUE(StorageRequests().empty());
}

TEST_F(TavikTest, TheDeviceLocationJoinsWholeProfileStoresOnly) {
  // The locator of this platform has no source: nothing is added.
  NyraRequest plain = Request(R"({"object": "{}", "credential": "me"})");
  ASSERT_EQ(tavik_->HandleSetProfile(plain), 0);
  EXPECT_EQ(Object(LastStorageRequest()), "{}");
  Json::Value unchanged = ParseJson(R"({"level": 2})");
  ASSERT_EQ(tavik_->SetProfile(20, unchanged, 4, "me", "", "", false, {}, nullptr), 0);
  EXPECT_FALSE(unchanged.isMember("location"));

  GiveLocatorAFix(48.5, 2.25);
  NyraRequest handler = Request(R"({"object": "{}", "credential": "me"})");
  ASSERT_EQ(tavik_->HandleSetProfile(handler), 0);
  EXPECT_EQ(Object(LastStorageRequest()), "{\"location\":{\"lat\":48.5,\"lon\":2.25}}\n");

  Json::Value whole = ParseJson(R"({"level": 2, "location": "old"})");
  ASSERT_EQ(tavik_->SetProfile(20, whole, 4, "me", "", "", false, {}, nullptr), 0);
  EXPECT_EQ(whole["location"], ParseJson(R"({"lat": 48.5, "lon": 2.25})")) << "the caller's value keeps it";
  EXPECT_EQ(storage_->Profile(Me())["location"]["lat"].asDouble(), 48.5);

  // A member store never adds the location itself, in either form.
  Json::Value member = ParseJson(R"({"lat": 1, "lon": 2})");
  ASSERT_EQ(tavik_->SetProfile(20, member, 4, "me", "location", "", false, {}, nullptr), 0);
  EXPECT_EQ(LastStorageRequest().path, "/profiles/me/myprofile/location");
  EXPECT_EQ(member, ParseJson(R"({"lat": 1, "lon": 2})"));
  NyraRequest selected = Request(R"({"object": "{}", "credential": "me", "selector": "location"})");
  ASSERT_EQ(tavik_->HandleSetProfile(selected), 0);
  EXPECT_EQ(Object(LastStorageRequest()), "{}");
  // A text that is not an object goes out as the caller wrote it.
  NyraRequest broken = Request(R"({"object": "{\"level\": ", "credential": "me"})");
  tavik_->HandleSetProfile(broken);
  EXPECT_EQ(Object(LastStorageRequest()), "{\"level\": ");
}

TEST_F(TavikTest, ThePublicStoreSendsTheStyledStreamText) {
  Json::Value profile = ParseJson(R"({"name": "Vexil", "level": 3})");
  ASSERT_EQ(tavik_->SetProfile(20, profile, 1, "me", "", "merge", false, {}, nullptr), 0);
  EXPECT_EQ(Object(LastStorageRequest()), "{\n\t\"level\" : 3,\n\t\"name\" : \"Vexil\"\n}\n");
  // Past the right margin of 74 an array goes one element a line.
  Json::Value wide(Json::objectValue);
  for (int i = 0; i < 12; ++i) wide["scores"].append(1000000 + i);
  ASSERT_EQ(tavik_->SetProfile(20, wide, 1, "me", "", "", false, {}, nullptr), 0);
  const std::string text = Object(LastStorageRequest());
  EXPECT_EQ(text.substr(0, 16), "{\n\t\"scores\" : \n\t");
  EXPECT_NE(text.find("\n\t\t1000000,\n\t\t1000001,"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 5), "\t]\n}\n");
  EXPECT_EQ(ParseJson(text), wide);
}

TEST_F(TavikTest, TheHandlerReadsRecordsAndThePublicCallOneDocument) {
  const std::string path = "/profiles/me/myprofile";
  struct Case {
    const char* answer;
    std::int32_t handlerResult;
    std::size_t handlerRecords;
    std::int32_t publicResult;
    std::size_t publicRecords;
  };
  const Case cases[] = {
      {"", NyraResult::kBadParameter, 0, -12, 0},
      {"[{\"a\": 1}, {\"b\": 2}]", 0, 2, 0, 1},
      {"{\"a\": 1}", 0, 1, 0, 1},
      {"null", 0, 0, 0, 1},
      {"{\"a\": ", -12, 0, -12, 0},
  };
  for (const Case& c : cases) {
    storage_->PutAnswer(path, c.answer);
    NyraRequest request = Request(R"({"credential": "me", "include_fields": ""})");
    std::vector<NyraResponse> records = {NyraResponse{Json::Value("earlier"), 1}};
    request.SetOutResponses(&records);
    EXPECT_EQ(tavik_->HandleGetProfile(request), c.handlerResult) << c.answer;
    EXPECT_EQ(records.size(), c.handlerRecords) << c.answer << ": the records replace the list";
    std::vector<NyraResponse> list = {NyraResponse{Json::Value("earlier"), 1}};
    EXPECT_EQ(tavik_->GetProfile(20, &list, "me", "", "", false, {}, nullptr), c.publicResult) << c.answer;
    EXPECT_EQ(list.size(), 1 + c.publicRecords) << c.answer << ": records are appended";
  }
}

TEST_F(TavikUserProfileTest, InitializeCreatesTheLeastProfileAfterA404) {
  ASSERT_EQ(UserProfile::GetInstance()->Initialize(20, false, {}, nullptr), 0);
  EXPECT_EQ(storage_->Profile(Me()), ParseJson(R"({"total_playtime": 0})"));
  std::vector<std::string> seen;
  for (const HttpRecord& record : StorageRequests()) seen.push_back(record.method + " " + record.path);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
            (std::vector<std::string>{"GET /profiles/me/myprofile", "POST /profiles/me/myprofile",
                                      "GET /profiles/me/myprofile"}));
  Json::Value cached;
  ASSERT_EQ(UserProfile::GetInstance()->Load(cached), 0);
  EXPECT_EQ(cached["total_playtime"], 0);
}

TEST_F(TavikUserProfileTest, ShutdownDoesNotWaitForAHeldProfileRequest) {
  backend_.FailUnder("/profiles/", OnlineBackEnd::Fault::Hold());
  std::int32_t result = 1;
  online_test::Events completed;
  ASSERT_EQ(UserProfile::GetInstance()->Initialize(
                20, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  result = error;
                  completed.Add();
                },
                nullptr),
            0);
  // The first read is at the back end and held there.
  while (backend_.Hits("/profiles/me/myprofile") == 0) std::this_thread::yield();
  std::future<void> shutdown = std::async(std::launch::async, [] { UserProfile::Shutdown(); });
  EXPECT_EQ(shutdown.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the shutdown waited";
  while (completed.Count() == 0) Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(result, NyraResult::kCancelled);
  backend_.ClearFault("/profiles/");
  backend_.ReleaseHeld();
  shutdown.wait();
}

}  // namespace
