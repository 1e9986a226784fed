// Profile visibility, profile queries, matchers and statistics against the loopback back end:
// the request of every operation, the limit and further fields of a matcher query, the visibility
// texts, the record kinds, matchers kept by the service, and the fault plan on each reader.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TavikFixture.h"
#include "online-client/core/NyraResult.h"

namespace {

using online_test::ParseJson;
using online_test::TavikTest;
using testkit::HttpRecord;
using testkit::OnlineBackEnd;

TEST_F(TavikTest, RequestsOfTheVisibilityQueryMatcherAndStatisticsOperations) {
  std::vector<NyraResponse> list;
  std::map<std::string, std::string> extra = {{"b", "2"}, {"a", "1"}, {"key", ""}};
  const auto handle = [&](std::int32_t (Nyra_Tavik::*handler)(NyraRequest&), const char* params) {
    NyraRequest request = Request(params);
    return (tavik_->*handler)(request);
  };
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* method;
    const char* path;
    const char* params;  // after the token
  };
  const Case cases[] = {
      {"1010: the game's visibility object",
       [&] {
         handle(&Nyra_Tavik::HandleSetProfileVisibilityOperation,
                R"({"visibility": "{\"*\":\"public\"}\n", "operation": "merge"})");
       },
       "POST", "/profiles/me/myprofile/visibility", "&operation=merge&visibility=%7B%22%2A%22%3A%22public%22%7D%0A"},
      {"1011 public", [&] { tavik_->CreateMatcher(20, "lvl 5", "level=5", false, {}, nullptr); }, "POST",
       "/profiles/matchers/lvl%205", "&condition=level%3D5"},
      {"1011 handler", [&] { handle(&Nyra_Tavik::HandleCreateMatcher, R"({"name": "m", "condition": ""})"); }, "POST",
       "/profiles/matchers/m", ""},
      {"1012 handler, limit 25",
       [&] {
         NyraRequest request = Request(R"({"name": "m", "include_fields": "a"})");
         request.State().params["limit"] = Json::UInt(25);
         request.State().extraFields = {{"b", "2"}, {"a", "1"}};
         tavik_->HandleGetMatches(request);
       },
       "GET", "/profiles/matchers/m/matches", "&limit=25&include_fields=a&a=1&b=2"},
      {"1012 public, limit 0, further fields",
       [&] { tavik_->GetMatches(20, &list, "m", "f", 0, &extra, false, {}, nullptr); }, "GET",
       "/profiles/matchers/m/matches", "&include_fields=f&a=1&b=2&key"},
      {"1013 public", [&] { tavik_->DeleteMatcher(20, "m", false, {}, nullptr); }, "POST",
       "/profiles/matchers/m/delete", ""},
      {"1014 public", [&] { tavik_->GetMatchers(20, &list, false, {}, nullptr); }, "GET", "/profiles/matchers", ""},
      {"1015 public: the styled stream text",
       [&] { tavik_->SetProfileVisibility(20, Json::Value("public"), false, {}, nullptr); }, "POST",
       "/profiles/me/myprofile/visibility", "&visibility=%22public%22%0A"},
      {"1015 handler: the text as written",
       [&] { handle(&Nyra_Tavik::HandleSetProfileVisibility, R"({"visibility": "public"})"); }, "POST",
       "/profiles/me/myprofile/visibility", "&visibility=public"},
      {"1016 public, empty selector",
       [&] { tavik_->SetProfileSelectorVisibility(20, Json::Value(""), Json::Value("public"), false, {}, nullptr); },
       "POST", "/profiles/me/myprofile/visibility", "&visibility=%22public%22%0A"},
      {"1016 public, integer selector",
       [&] { tavik_->SetProfileSelectorVisibility(20, Json::Value(7), Json::Value("public"), false, {}, nullptr); },
       "POST", "/profiles/me/myprofile/visibility/7", "&visibility=%22public%22%0A"},
      {"1016 public, flag selector",
       [&] { tavik_->SetProfileSelectorVisibility(20, Json::Value(true), Json::Value(1), false, {}, nullptr); }, "POST",
       "/profiles/me/myprofile/visibility/true", "&visibility=1%0A"},
      {"1016 handler",
       [&] { handle(&Nyra_Tavik::HandleSetProfileSelectorVisibility, R"({"selector": "a b", "visibility": "x"})"); },
       "POST", "/profiles/me/myprofile/visibility/a%20b", "&visibility=x"},
      {"1017 public", [&] { tavik_->GetProfileVisibility(20, &list, false, {}, nullptr); }, "GET",
       "/profiles/me/myprofile/visibility", ""},
      {"1018 public", [&] { tavik_->GetProfiles(20, &list, "facebook:1,google:2", "level", false, {}, nullptr); },
       "GET", "/profiles", "&credentials=facebook%3A1%2Cgoogle%3A2&include_fields=level"},
      {"1019 handler",
       [&] {
         handle(&Nyra_Tavik::HandleGetProfilesByLocation, R"({"profile_name": "p", "credential": "facebook:123"})");
       },
       "GET", "/profiles/location/facebook%3A123", "&profile_name=p"},
      {"1020 handler",
       [&] { handle(&Nyra_Tavik::HandlePostProfileStats, R"({"clusters": "a b", "credential": "facebook:123"})"); },
       "POST", "/profiles/facebook%3A123/stats/a%20b", ""},
  };
  for (const Case& c : cases) {
    c.call();
    const HttpRecord sent = LastStorageRequest();
    EXPECT_EQ(sent.method, c.method) << c.name;
    EXPECT_EQ(sent.path, c.path) << c.name;
    EXPECT_EQ(AfterToken(sent), c.params) << c.name;
  }
  EXPECT_EQ(storage_->Stats(), (std::vector<std::pair<std::string, std::string>>{{"facebook:123", "a b"}}));
}

TEST_F(TavikTest, TheMatcherLimitMustBeUnsignedInTheHandler) {
  for (const Json::Value& limit : {Json::Value(10), Json::Value(10.0), Json::Value("10"), Json::Value()}) {
    NyraRequest request = Request(R"({"name": "m", "include_fields": ""})");
    request.State().params["limit"] = limit;
    EXPECT_EQ(tavik_->HandleGetMatches(request), NyraResult::kBadParameter) << limit.toStyledString();
  }
  EXPECT_TRUE(StorageRequests().empty());
}

TEST_F(TavikTest, MatchersQueriesAndVisibilityAgainstTheService) {
  storage_->PutProfile(Me(), ParseJson(R"({"level": 5})"));
  storage_->PutProfile("facebook:9", ParseJson(R"({"level": 5, "location": {"lat": 1, "lon": 2}})"));
  storage_->PutProfile("google:1", ParseJson(R"({"level": 2})"));

  ASSERT_EQ(tavik_->CreateMatcher(20, "five", "level=5", false, {}, nullptr), 0);
  std::vector<NyraResponse> matchers;
  ASSERT_EQ(tavik_->GetMatchers(20, &matchers, false, {}, nullptr), 0);
  ASSERT_EQ(matchers.size(), 1u);
  EXPECT_EQ(matchers[0].tag, 22);
  EXPECT_EQ(matchers[0].value["name"], "five");

  std::vector<NyraResponse> matches;
  ASSERT_EQ(tavik_->GetMatches(20, &matches, "five", "", 0, nullptr, false, {}, nullptr), 0);
  EXPECT_EQ(matches.size(), 2u);
  NyraRequest limited = Request(R"({"name": "five", "include_fields": ""})");
  limited.State().params["limit"] = Json::UInt(1);
  ASSERT_EQ(tavik_->HandleGetMatches(limited), 0);
  std::vector<NyraResponse> one;
  ASSERT_EQ(limited.GetResponses(one), 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].tag, 22);

  // Queued: the list and the further fields travel with the task.
  std::map<std::string, std::string> extra = {{"x", "y"}};
  std::vector<NyraResponse> queued;
  online_test::Events done;
  std::int32_t queuedResult = -1;
  ASSERT_EQ(tavik_->GetMatches(
                20, &queued, "five", "", 1, &extra, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  queuedResult = error;
                  done.Add();
                },
                nullptr),
            0);
  while (done.Count() < 1) Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(queuedResult, 0);
  EXPECT_EQ(queued.size(), 1u);
  EXPECT_EQ(AfterToken(LastStorageRequest()), "&limit=1&x=y");

  ASSERT_EQ(tavik_->DeleteMatcher(20, "five", false, {}, nullptr), 0);
  EXPECT_EQ(tavik_->DeleteMatcher(20, "five", false, {}, nullptr), 404);
  // Op 1014's public call runs its handler on a request of its own, queued when asked.
  std::int32_t listed = -1;
  ASSERT_EQ(tavik_->GetMatchers(
                20, &matchers, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  listed = error;
                  done.Add();
                },
                nullptr),
            0);
  while (done.Count() < 2) Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(listed, 0);
  EXPECT_TRUE(matchers.empty());

  std::vector<NyraResponse> profiles;
  ASSERT_EQ(tavik_->GetProfiles(20, &profiles, "facebook:9,google:1", "", false, {}, nullptr), 0);
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[1].value["credential"], "google:1");
  NyraRequest nearby = Request(R"({"profile_name": "", "credential": "me"})");
  ASSERT_EQ(tavik_->HandleGetProfilesByLocation(nearby), 0);
  ASSERT_EQ(nearby.GetResponses(profiles), 0);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].value["credential"], "facebook:9");

  ASSERT_EQ(tavik_->SetProfileVisibility(20, Json::Value("public"), false, {}, nullptr), 0);
  NyraRequest gender = Request(R"({"selector": "gender", "visibility": "\"private\""})");
  ASSERT_EQ(tavik_->HandleSetProfileSelectorVisibility(gender), 0);
  std::vector<NyraResponse> visibility;
  ASSERT_EQ(tavik_->GetProfileVisibility(20, &visibility, false, {}, nullptr), 0);
  ASSERT_EQ(visibility.size(), 1u);
  EXPECT_EQ(visibility[0].tag, 23);
  EXPECT_EQ(visibility[0].value, ParseJson(R"({"*": "public", "gender": "private"})"));
  NyraRequest read = Request("");
  ASSERT_EQ(tavik_->HandleGetProfileVisibility(read), 0);
  ASSERT_EQ(read.GetResponses(visibility), 0);
  ASSERT_EQ(visibility.size(), 1u);
  EXPECT_EQ(visibility[0].tag, 23);
}

TEST_F(TavikTest, TheFaultPlanOnEveryReader) {
  struct Reader {
    const char* name;
    std::function<std::int32_t(std::size_t&)> call;  // the result; the records it left
    std::int32_t malformed;                          // the result for malformed JSON
    std::int32_t empty;                              // the result for an empty answer
  };
  const auto handler = [&](std::int32_t (Nyra_Tavik::*h)(NyraRequest&), const char* params) {
    return [this, h, params](std::size_t& records) {
      NyraRequest request = Request(params);
      if (std::string(params).find("\"name\"") != std::string::npos) request.State().params["limit"] = Json::UInt(0);
      std::vector<NyraResponse> list;
      request.SetOutResponses(&list);
      const std::int32_t result = std::invoke(h, *tavik_, request);
      records = list.size();
      return result;
    };
  };
  const Reader readers[] = {
      {"1008 handler", handler(&Nyra_Tavik::HandleGetProfile, R"({"credential": "me", "include_fields": ""})"), -12,
       NyraResult::kBadParameter},
      {"1012 handler", handler(&Nyra_Tavik::HandleGetMatches, R"({"name": "m", "include_fields": ""})"), -12,
       NyraResult::kBadParameter},
      {"1014 handler", handler(&Nyra_Tavik::HandleGetMatchers, ""), -12, NyraResult::kBadParameter},
      {"1017 handler", handler(&Nyra_Tavik::HandleGetProfileVisibility, ""), -12, NyraResult::kBadParameter},
      {"1018 handler", handler(&Nyra_Tavik::HandleGetProfiles, R"({"credentials": "", "include_fields": ""})"), -12,
       NyraResult::kBadParameter},
      {"1019 handler", handler(&Nyra_Tavik::HandleGetProfilesByLocation, R"({"profile_name": "", "credential": "me"})"),
       -12, NyraResult::kBadParameter},
      {"1008 public",
       [&](std::size_t& records) {
         std::vector<NyraResponse> list;
         const std::int32_t result = tavik_->GetProfile(20, &list, "me", "", "", false, {}, nullptr);
         records = list.size();
         return result;
       },
       -12, -12},
      {"1012 public",
       [&](std::size_t& records) {
         std::vector<NyraResponse> list;
         const std::int32_t result = tavik_->GetMatches(20, &list, "m", "", 0, nullptr, false, {}, nullptr);
         records = list.size();
         return result;
       },
       0, 0},
      {"1017 public",
       [&](std::size_t& records) {
         std::vector<NyraResponse> list;
         const std::int32_t result = tavik_->GetProfileVisibility(20, &list, false, {}, nullptr);
         records = list.size();
         return result;
       },
       -12, -12},
      {"1018 public",
       [&](std::size_t& records) {
         std::vector<NyraResponse> list;
         const std::int32_t result = tavik_->GetProfiles(20, &list, "", "", false, {}, nullptr);
         records = list.size();
         return result;
       },
       0, 0},
  };
  for (const Reader& reader : readers) {
    std::size_t records = 99;
    backend_.FailUnder("/profiles", OnlineBackEnd::Fault::MalformedJson());
    EXPECT_EQ(reader.call(records), reader.malformed) << reader.name;
    EXPECT_EQ(records, 0u) << reader.name;
    backend_.FailUnder("/profiles", 503);
    EXPECT_EQ(reader.call(records), 503) << reader.name;
    EXPECT_EQ(records, 0u) << reader.name;
    backend_.ClearFault("/profiles");
    // An empty answer at every path the readers ask.
    for (const char* path : {"/profiles/me/myprofile", "/profiles/matchers/m/matches", "/profiles/matchers",
                             "/profiles/me/myprofile/visibility", "/profiles", "/profiles/location/me"})
      storage_->PutAnswer(path, "");
    EXPECT_EQ(reader.call(records), reader.empty) << reader.name;
    EXPECT_EQ(records, 0u) << reader.name;
  }
  // The writes give the status, and the reads of data the status as their text.
  backend_.FailUnder("/data/", 500);
  EXPECT_EQ(tavik_->SetData("k", "v", 20, 0, "", 0, false, {}, nullptr), 500);
  online_test::ReadBytes read;
  EXPECT_EQ(tavik_->GetData("k", &read.data, &read.size, 20, 0, "", false, {}, nullptr), 500);
  EXPECT_EQ(read.Text(), "500");
  backend_.FailUnder("/profiles", 502);
  Json::Value profile(Json::objectValue);
  EXPECT_EQ(tavik_->SetProfile(20, profile, 4, "me", "", "", false, {}, nullptr), 502);
  EXPECT_EQ(tavik_->CreateMatcher(20, "m", "c", false, {}, nullptr), 502);
}

}  // namespace
