// Cloud key-value data against the loopback back end: stores and reads by key and credential, the
// paths and parameter texts, visibilities, e-tags, another player's rights, the handlers' checks
// and the refusals that keep a write or a delete off a shorter path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TavikFixture.h"
#include "online-client/core/NyraResult.h"
#include "vtwebtools/Codec.h"

namespace {

using online_test::ReadBytes;
using online_test::TavikTest;
using testkit::HttpRecord;

TEST_F(TavikTest, AStoreReadsBackByteForByteAndASecondStoreReplacesIt) {
  std::string bytes;
  for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
  bytes += std::string("\0 & = + % ?", 11);
  ASSERT_EQ(tavik_->SetData("save", bytes, 20, 0, "", 0, false, {}, nullptr), 0);
  {
    ReadBytes read;
    ASSERT_EQ(tavik_->GetData("save", &read.data, &read.size, 20, 0, "me", false, {}, nullptr), 0);
    EXPECT_EQ(read.Text(), bytes);
    EXPECT_EQ(read.size, static_cast<std::int32_t>(bytes.size()));
  }
  ASSERT_EQ(tavik_->SetData("save", "second", 20, 0, "me", 0, false, {}, nullptr), 0);
  // The handler of op 1002 reads with the request's own authorisation, into the request's text.
  NyraRequest request = Request(R"({"key": "save", "credential": "me"})");
  std::string text;
  request.SetOutText(&text);
  EXPECT_EQ(tavik_->HandleGetDataWithToken(request), 0);
  EXPECT_EQ(text, "second");
  EXPECT_EQ(request.State().error, 0);
  online_test::CloudStorageBackEnd::Entry entry;
  ASSERT_TRUE(storage_->GetEntry(Me(), "save", entry));
  EXPECT_EQ(entry.value, "second");
  EXPECT_EQ(entry.visibility, "private");
}

TEST_F(TavikTest, AMissingKeyGives404AndTheText404) {
  ReadBytes read;
  EXPECT_EQ(tavik_->GetData("never", &read.data, &read.size, 20, 0, "", false, {}, nullptr), 404);
  EXPECT_EQ(read.Text(), "404");
  EXPECT_EQ(read.size, 3);
  NyraRequest request = Request(R"({"key": "never", "credential": "me"})");
  EXPECT_EQ(tavik_->HandleGetDataWithToken(request), 404);
  std::string text;
  EXPECT_EQ(request.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "404");
  // The caller's own token reads the same way, without authorising anything.
  std::string token;
  ASSERT_EQ(auth_->GetAccessToken(20, token), 0);
  const std::size_t grants = backend_.Hits("/authorize");
  ReadBytes withToken;
  EXPECT_EQ(tavik_->GetDataWithToken("never", token, &withToken.data, &withToken.size, false, {}, nullptr), 404);
  EXPECT_EQ(withToken.Text(), "404");
  EXPECT_EQ(backend_.Hits("/authorize"), grants);
}

TEST_F(TavikTest, PathsAndParameterTextsOfTheDataOperations) {
  struct Case {
    const char* name;
    std::function<std::int32_t()> call;
    const char* method;
    const char* path;
    const char* params;  // after the token
  };
  ReadBytes read;
  const Case cases[] = {
      {"own, empty name", [&] { return tavik_->SetData("k", "v", 20, 0, "", 0, false, {}, nullptr); }, "POST",
       "/data/me/k", "&data=v&visibility=private"},
      {"own, \"me\"", [&] { return tavik_->SetData("k", "v", 20, 7, "me", 1, false, {}, nullptr); }, "POST",
       "/data/me/k", "&data=v&visibility=public"},
      {"bob of type 0", [&] { return tavik_->SetData("k", "v w", 20, 0, "bob", 2, false, {}, nullptr); }, "POST",
       "/data/facebook%3Abob/k", "&data=v%20w&visibility=public_write"},
      {"visibility 4", [&] { return tavik_->SetData("k", "v", 20, 0, "", 4, false, {}, nullptr); }, "POST",
       "/data/me/k", "&data=v"},
      {"save-game table",
       [&] {
         return tavik_->GetData("$savegamelib.objects.TOC", &read.data, &read.size, 20, 0, "", false, {}, nullptr);
       },
       "GET", "/data/me/%24savegamelib.objects.TOC", ""},
      {"delete", [&] { return tavik_->DeleteData("a/b", 20, false, {}, nullptr); }, "POST", "/data/me/a%2Fb/delete",
       ""},
      {"e-tag read, empty key",
       [&] {
         delete[] read.data;
         read.data = nullptr;
         return tavik_->GetDataWithEtag("", "", &read.data, &read.size, 20, 0, "", false, {}, nullptr);
       },
       "GET", "/data/me", ""},
      {"handler, empty data",
       [&] {
         NyraRequest request = Request(R"({"key": "k", "data": "", "credential": "me", "visibility": 3})");
         return tavik_->HandleSetData(request);
       },
       "POST", "/data/me/k", "&visibility=restricted"},
      {"handler, e-tag store",
       [&] {
         NyraRequest request =
             Request(R"({"key": "k", "data": "x", "credential": "anonymous:a b", "e-tag": "", "visibility": 4})");
         return tavik_->HandleSetDataWithEtag(request);
       },
       "POST", "/data/anonymous%3Aa%20b/k", "&data=x"},
  };
  for (const Case& c : cases) {
    c.call();
    const HttpRecord sent = LastStorageRequest();
    EXPECT_EQ(sent.method, c.method) << c.name;
    EXPECT_EQ(sent.path, c.path) << c.name;
    EXPECT_EQ(AfterToken(sent), c.params) << c.name;
    EXPECT_FALSE(sent.HasHeader("If-Match") || sent.HasHeader("If-None-Match")) << c.name;
  }
}

TEST_F(TavikTest, ETagsGuardStoresAndReads) {
  ASSERT_EQ(tavik_->SetData("k", "one", 20, 0, "", 0, false, {}, nullptr), 0);
  online_test::CloudStorageBackEnd::Entry first;
  ASSERT_TRUE(storage_->GetEntry(Me(), "k", first));
  ASSERT_EQ(tavik_->SetData("k", "two", 20, 0, "", 0, false, {}, nullptr), 0);
  online_test::CloudStorageBackEnd::Entry current;
  ASSERT_TRUE(storage_->GetEntry(Me(), "k", current));
  ASSERT_NE(first.etag, current.etag);

  EXPECT_EQ(tavik_->SetDataWithEtag("k", first.etag, "stale", 20, 0, "", 0, false, {}, nullptr), 412);
  EXPECT_EQ(LastStorageRequest().Header("If-Match"), first.etag);
  EXPECT_EQ(tavik_->SetDataWithEtag("k", current.etag, "three", 20, 0, "", 0, false, {}, nullptr), 0);
  ASSERT_TRUE(storage_->GetEntry(Me(), "k", current));
  EXPECT_EQ(current.value, "three");

  ReadBytes unchanged;
  EXPECT_EQ(tavik_->GetDataWithEtag("k", current.etag, &unchanged.data, &unchanged.size, 20, 0, "", false, {}, nullptr),
            304);
  EXPECT_EQ(unchanged.size, 0);
  EXPECT_EQ(unchanged.data, nullptr);
  EXPECT_EQ(LastStorageRequest().Header("If-None-Match"), current.etag);

  // The handler hands the bytes over as the request's data.
  NyraRequest changed = Request(R"({"key": "k", "credential": "me", "e-tag": ""})");
  changed.State().params["e-tag"] = first.etag;
  std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
  changed.SetOutBytes(&bytes, &size);
  EXPECT_EQ(tavik_->HandleGetDataWithEtag(changed), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)), "three");
  delete[] bytes;

  // An empty e-tag sends no header: an unconditional store and read.
  EXPECT_EQ(tavik_->SetDataWithEtag("k", "", "four", 20, 0, "", 0, false, {}, nullptr), 0);
  EXPECT_FALSE(LastStorageRequest().HasHeader("If-Match"));
  ReadBytes plain;
  EXPECT_EQ(tavik_->GetDataWithEtag("k", "", &plain.data, &plain.size, 20, 0, "", false, {}, nullptr), 0);
  EXPECT_FALSE(LastStorageRequest().HasHeader("If-None-Match"));
  EXPECT_EQ(plain.Text(), "four");
}

TEST_F(TavikTest, AnotherPlayerCannotReadAPrivateKeyButWritesAPublicWriteOne) {
  backend_.AddAccount("facebook:bob", "bob's password");
  ASSERT_EQ(auth_->Login(0, "bob", "bob's password", "storage", false, {}, nullptr), 0);
  ASSERT_EQ(tavik_->SetData("secret", "mine", 20, 0, "", 0, false, {}, nullptr), 0);
  ASSERT_EQ(tavik_->SetData("board", "first", 20, 0, "", 2, false, {}, nullptr), 0);
  const std::string me = AnonymousName();

  ReadBytes refused;
  EXPECT_EQ(tavik_->GetData("secret", &refused.data, &refused.size, 0, 20, me, false, {}, nullptr), 403);
  std::string encoded = "/data/anonymous%3A";
  vtwebtools::Codec::EncodeUrlRFC3986(me, encoded);
  EXPECT_EQ(LastStorageRequest().path, encoded + "/secret");
  EXPECT_EQ(tavik_->SetData("secret", "bob was here", 0, 20, me, 0, false, {}, nullptr), 403);
  EXPECT_EQ(tavik_->SetData("board", "bob was here", 0, 20, me, 4, false, {}, nullptr), 0);

  ReadBytes own;
  ASSERT_EQ(tavik_->GetData("board", &own.data, &own.size, 20, 0, "", false, {}, nullptr), 0);
  EXPECT_EQ(own.Text(), "bob was here");
  ReadBytes secret;
  ASSERT_EQ(tavik_->GetData("secret", &secret.data, &secret.size, 20, 0, "", false, {}, nullptr), 0);
  EXPECT_EQ(secret.Text(), "mine");
}

TEST_F(TavikTest, HandlersCheckEveryParameterBeforeSending) {
  struct Case {
    const char* params;
    std::int32_t (Nyra_Tavik::*handler)(NyraRequest&);
  };
  const Case cases[] = {
      // An unsigned "visibility", even 1, is not the signed integer asked for.
      {R"({"key": "k", "data": "d", "credential": "me", "visibility": 1})", &Nyra_Tavik::HandleSetData},
      // Two parameters missing: one refusal.
      {R"({"key": "k", "visibility": 0})", &Nyra_Tavik::HandleSetData},
      {R"({"key": "k", "credential": 5})", &Nyra_Tavik::HandleGetDataWithToken},
      {R"({"key": "k", "data": "d", "credential": "me", "e-tag": null, "visibility": 0})",
       &Nyra_Tavik::HandleSetDataWithEtag},
      {R"({"key": "k", "credential": "me"})", &Nyra_Tavik::HandleGetDataWithEtag},
      {R"({"key": 7})", &Nyra_Tavik::HandleDeleteData},
  };
  const std::size_t before = StorageRequests().size();
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    if (std::string(c.params).find("\"visibility\": 1") != std::string::npos)
      request.State().params["visibility"] = Json::UInt(1);
    EXPECT_EQ((tavik_->*c.handler)(request), NyraResult::kBadParameter) << c.params;
    EXPECT_FALSE(request.IsParamsValid()) << c.params;
    EXPECT_EQ(request.State().error, NyraResult::kBadParameter) << c.params;
  }
  EXPECT_EQ(StorageRequests().size(), before);
  EXPECT_EQ(backend_.Hits("/authorize"), 0u) << "nothing is authorised either";
}

TEST_F(TavikTest, EmptyPathValuesOfWritesAndDeletesAndOutOfTableNumbersAreRefused) {
  std::vector<NyraResponse> list;
  Json::Value profile(Json::objectValue);
  struct Case {
    const char* name;
    std::function<std::int32_t()> call;
  };
  const auto handle = [&](std::int32_t (Nyra_Tavik::*handler)(NyraRequest&), const char* params) {
    NyraRequest request = Request(params);
    return (tavik_->*handler)(request);
  };
  const Case cases[] = {
      {"1001 key",
       [&] { return handle(&Nyra_Tavik::HandleSetData, R"({"key":"","data":"d","credential":"me","visibility":0})"); }},
      {"1004 key", [&] { return handle(&Nyra_Tavik::HandleDeleteData, R"({"key":""})"); }},
      {"1005 key",
       [&] {
         return handle(&Nyra_Tavik::HandleSetDataWithEtag,
                       R"({"key":"","data":"d","credential":"me","e-tag":"","visibility":0})");
       }},
      {"1011 name", [&] { return handle(&Nyra_Tavik::HandleCreateMatcher, R"({"name":"","condition":"c"})"); }},
      {"1013 name", [&] { return handle(&Nyra_Tavik::HandleDeleteMatcher, R"({"name":""})"); }},
      {"1020 credential",
       [&] { return handle(&Nyra_Tavik::HandlePostProfileStats, R"({"clusters":"a","credential":""})"); }},
      {"1020 clusters",
       [&] { return handle(&Nyra_Tavik::HandlePostProfileStats, R"({"clusters":"","credential":"me"})"); }},
      {"1011 public", [&] { return tavik_->CreateMatcher(20, "", "c", false, {}, nullptr); }},
      {"1013 public", [&] { return tavik_->DeleteMatcher(20, "", false, {}, nullptr); }},
      {"1007 public credential", [&] { return tavik_->SetProfile(20, profile, 4, "", "", "", false, {}, nullptr); }},
      {"1007 public visibility 5",
       [&] { return tavik_->SetProfile(20, profile, 5, "me", "", "", false, {}, nullptr); }},
      {"1007 handler visibility -1",
       [&] { return handle(&Nyra_Tavik::HandleSetProfile, R"({"object":"{}","credential":"me","visibility":-1})"); }},
      {"1001 visibility 5", [&] { return tavik_->SetData("k", "d", 20, 0, "", 5, false, {}, nullptr); }},
      {"1001 handler visibility 9",
       [&] {
         return handle(&Nyra_Tavik::HandleSetData, R"({"key":"k","data":"d","credential":"me","visibility":9})");
       }},
      {"1005 visibility -1", [&] { return tavik_->SetDataWithEtag("k", "", "d", 20, 0, "", -1, false, {}, nullptr); }},
      {"1003 type 23",
       [&] {
         ReadBytes read;
         return tavik_->GetData("k", &read.data, &read.size, 20, 23, "bob", false, {}, nullptr);
       }},
      {"1001 type -1", [&] { return tavik_->SetData("k", "d", 20, -1, "bob", 0, false, {}, nullptr); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), NyraResult::kBadParameter) << c.name;
  EXPECT_TRUE(StorageRequests().empty());
  // The named type is read only for another player's credential: "me" ignores it.
  EXPECT_EQ(tavik_->SetData("k", "d", 20, 99, "me", 0, false, {}, nullptr), 0);
}

TEST_F(TavikTest, QueuedDataCallsRunOnTheStorageWorker) {
  online_test::Events done;
  std::int32_t stored = -1, readResult = -1;
  ASSERT_EQ(tavik_->SetData(
                "q", "queued", 20, 0, "", 4, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  stored = error;
                  done.Add();
                },
                nullptr),
            0);
  while (done.Count() < 1) Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(stored, 0);
  ReadBytes read;
  ASSERT_EQ(tavik_->GetData(
                "q", &read.data, &read.size, 20, 0, "", true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  readResult = error;
                  done.Add();
                },
                nullptr),
            0);
  while (done.Count() < 2) Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(readResult, 0);
  EXPECT_EQ(read.Text(), "queued");
  // A queued handler request: the copy's result reaches the caller's request.
  NyraRequest request = Request(R"({"key": "q", "credential": "me"})");
  request.SetCallback([&](NyraRequest&) { done.Add(); }, nullptr, false);
  ASSERT_EQ(tavik_->HandleGetDataWithToken(request), 0);
  while (done.Count() < 3) Nyra::DispatchPendingCallbacks();
  std::string text;
  EXPECT_EQ(request.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "queued");
}

}  // namespace
