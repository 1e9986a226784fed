// The configuration service against the loopback back end: the config store's download (6502) and
// start-up (6503) through the real client, the read's request and its entity tags (6501), and the
// back end's faults.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LiveServiceFixture.h"
#include "storage/ConfigStoreFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraServiceDirectory.h"
#include "online-client/services/Domra.h"
#include "online-client/services/Nyra_Domra.h"
#include "online-client/storage/ConfigStore.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// One version of a configuration: its body and entity tag, and whether a 304 names the tag.
struct ConfigVersion {
  std::string body;
  // Sent and compared exactly as written, quotation marks included. Left empty, the answer carries
  // no tag and a 304 is never given.
  std::string etag;
  // False leaves the header out of the 304, which the client must treat differently from one that
  // names the tag.
  bool etagOn304 = true;
};

class DomraTest : public online_test::LiveServiceTest {
 protected:
  // The route is registered before the client starts. It looks versions_ up at each request, so a
  // test can publish a new version between two calls.
  void BeforeStart() override {
    // "/configs/users/me[/selector]": the selector's configuration, 304 for its current tag.
    backend_.OnServiceUnder(
        "/configs/users/me", "config", [this](const HttpRecord& record, const OnlineBackEnd::Grant&) {
          // "/configs/users/me" is 17 characters long. The bare path gives the key "", and
          // "/configs/users/me/a%20b" gives "/a%20b", with its slash and still percent-encoded.
          const std::string selector = record.path.size() > 17 ? record.path.substr(17) : std::string();
          std::lock_guard<std::mutex> lock(mutex_);
          const auto found = versions_.find(selector);
          if (found == versions_.end()) return HttpReply::Text(404, "no configuration");
          const ConfigVersion& version = found->second;
          // A full text match is needed for a 304. A request with an outdated tag falls through to
          // the 200 and gets the body again.
          if (!version.etag.empty() && record.Header("If-None-Match") == version.etag) {
            HttpReply reply = HttpReply::Text(304, "");
            // Spelt "Etag" here and "ETag" on the 200. HTTP header names ignore case, so the
            // client has to find the tag under both.
            if (version.etagOn304) reply.headers.push_back({"Etag", version.etag});
            return reply;
          }
          HttpReply reply = HttpReply::Text(200, version.body, "application/json");
          if (!version.etag.empty()) reply.headers.push_back({"ETag", version.etag});
          return reply;
        });
  }
  // Replaces what the selector had. The key must be in the form the handler cuts from the path: ""
  // or a slash followed by the encoded selector.
  void Publish(const std::string& selector, ConfigVersion version) {
    std::lock_guard<std::mutex> lock(mutex_);
    versions_[selector] = std::move(version);
  }
  // The store is itself a Nyra_Domra, so the tests call the read's handlers on this same object.
  ConfigStore& Store() { return *nyra_->GetServices().Get<ConfigStore>(); }
  std::shared_ptr<Domra> Client() {
    // The cast is unchecked and relies on the directory keeping a Domra under kConfigIndex.
    return std::static_pointer_cast<Domra>(nyra_->GetServices().GetServiceClient(NyraServiceDirectory::kConfigIndex));
  }
  // The last request the configuration service received.
  HttpRecord LastRequest() {
    // Requests to other paths are passed over, and a later match replaces an earlier one. If there
    // was none, the record returned is an empty one.
    HttpRecord last;
    for (const HttpRecord& record : backend_.server.Requests()) {
      if (record.path.rfind("/configs/users/me", 0) == 0) last = record;
    }
    return last;
  }
  NyraRequest Request(const char* json) {
    NyraRequest request;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, json), 0) << json;
    return request;
  }

  std::mutex mutex_;
  std::map<std::string, ConfigVersion> versions_;  // by path piece after "/configs/users/me"
};

TEST_F(DomraTest, TheStoreDownloadsOnceThenA304WritesNothingAndTheStartUpUsesTheDownload) {
  Publish("", {R"({"expiry": "2030-01-01T00:00:00Z", "offline_store": {"items": ["gem"]}})", "\"v1\""});
  std::vector<DownloadStatus> reports;
  const auto consumer = [&](const DownloadStatus& status) { reports.push_back(status); };
  // With false the download runs to its end before the call returns, so the request, the stored
  // file and the report can be checked straight away.
  ASSERT_EQ(Store().DownloadConfig(1, consumer, false, NyraCallback(), nullptr), 0);
  HttpRecord first = LastRequest();
  // Nothing is stored yet, so there is no tag to send.
  EXPECT_FALSE(first.HasHeader("If-None-Match"));
  EXPECT_EQ(OnlineBackEnd::FormValue(first.query, "profile_name"), "myprofile");
  EXPECT_EQ(OnlineBackEnd::FormValue(first.query, "clusters_space"), "default");
  const std::map<std::int64_t, StoredConfigFile> stored = Store().GetStoredFiles();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.begin()->second.etag, "\"v1\"");
  const std::filesystem::path file = documents_.Path() / stored.begin()->second.fileName;
  const std::filesystem::path list = documents_.Path() / ConfigStore::kFilesConfigName;
  // The file's time and the list's bytes are kept from before the second download. Comparing them
  // afterwards shows a rewrite even if the content had stayed the same.
  const auto fileTime = std::filesystem::last_write_time(file);
  const std::vector<std::uint8_t> listBytes = online_test::ReadBytes(list);

  // The stored tag goes out as If-None-Match and the back end answers 304. That status is the
  // call's result, while the consumer is told that the configuration is up to date.
  ASSERT_EQ(Store().DownloadConfig(1, consumer, false, NyraCallback(), nullptr), 304);
  EXPECT_EQ(LastRequest().Header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(Store().GetStoredFiles().size(), 1u);
  EXPECT_EQ(std::filesystem::last_write_time(file), fileTime);
  EXPECT_EQ(online_test::ReadBytes(list), listBytes);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[0].newConfig);
  EXPECT_TRUE(reports[1].upToDate);
  EXPECT_FALSE(reports[1].newConfig);

  // The start-up hands the downloaded configuration's catalogue section on.
  std::vector<std::string> sections;
  Store().SetOfflineStoreCallback([&](const std::string& section) {
    sections.push_back(section);
    return 0;
  });
  std::vector<std::uint8_t> fallback;
  // The fallback is passed in encrypted form. Its item is "default" and the downloaded one is
  // "gem", so the section handed on tells which configuration was used.
  ASSERT_EQ(ConfigStore::EncryptBlob(R"({"offline_store": {"items": ["default"]}})", fallback), 0);
  ConfigInitParams params;
  params.defaultConfig = fallback;
  InitStatus status;
  EXPECT_EQ(Store().Initialize(
                params, [&](const InitStatus& s) { status = s; }, false, NyraCallback(), nullptr),
            0);
  EXPECT_TRUE(status.offlineItemsReady);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_NE(sections[0].find("gem"), std::string::npos) << sections[0];
}

TEST_F(DomraTest, TheReadsRequestAndItsEntityTags) {
  Publish("", {R"({"a": 1})", "t1"});
  // The key is the encoded form of the selector "a b". The false makes this version's 304 come
  // without a tag.
  Publish("/a%20b", {R"([{"x": 1}, {"x": 2}])", "t2", false});
  Nyra_Domra& domra = Store();

  // No tag, no selector, no profile: the path alone and the token alone.
  NyraRequest plain = Request(R"({"credential": 20})");
  std::vector<NyraResponse> out;
  plain.SetOutResponses(&out);
  ASSERT_EQ(domra.HandleGetConfig(plain), 0);
  HttpRecord sent = LastRequest();
  EXPECT_EQ(sent.path, "/configs/users/me");
  EXPECT_FALSE(sent.HasHeader("If-None-Match"));
  const auto fields = OnlineBackEnd::FormFields(sent.query);
  // The token is the single field: parameters that were not given are left out of the query, not
  // sent empty.
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].first, "access_token");
  EXPECT_EQ(plain.State().etag, "t1");
  // An object as the answer gives one record that holds the whole object.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].tag, 28);
  EXPECT_EQ(out[0].value["a"].asInt(), 1);
  EXPECT_EQ(plain.GetResultKind(), NyraRequest::kResultResponses);
  EXPECT_EQ(domra.GetLastEtag(), "t1");

  // A blank in the selector and an ampersand in the profile are percent-encoded; an array answer
  // gives one record per element.
  NyraRequest encoded = Request(R"({"credential": 20, "selector": "a b", "profile_name": "p&q", "now": "N"})");
  ASSERT_EQ(domra.HandleGetConfig(encoded), 0);
  sent = LastRequest();
  EXPECT_EQ(sent.target.substr(0, sent.target.find('?')), "/configs/users/me/a%20b");
  // Left unencoded, "p&q" would reach the server as the profile "p" followed by a separate field
  // "q".
  EXPECT_NE(sent.query.find("&profile_name=p%26q"), std::string::npos) << sent.query;
  EXPECT_EQ(OnlineBackEnd::FormValue(sent.query, "now"), "N");
  std::vector<NyraResponse> records;
  ASSERT_EQ(encoded.GetResponses(records), 0);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].tag, 28);
  EXPECT_EQ(records[1].value["x"].asInt(), 2);

  // A 304 with an "Etag" replaces the client's tag; the request keeps no tag and no records.
  Publish("", {R"({"a": 1})", "t3"});
  NyraRequest current = Request(R"({"credential": 20, "etag": "t3"})");
  EXPECT_EQ(domra.HandleGetConfig(current), 304);
  EXPECT_EQ(LastRequest().Header("If-None-Match"), "t3");
  EXPECT_EQ(current.State().error, 304);
  EXPECT_EQ(current.State().etag, "");
  // records still holds the two entries of the earlier read, so finding it empty shows that
  // GetResponses() replaces what the list held.
  ASSERT_EQ(current.GetResponses(records), 0);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(domra.GetLastEtag(), "t3");
  // One without an "Etag" empties it.
  NyraRequest bare = Request(R"({"credential": 20, "etag": "t2", "selector": "a b"})");
  EXPECT_EQ(domra.HandleGetConfig(bare), 304);
  // The client's tag was "t3" before this read, so the empty text shows that the old one was
  // dropped and not kept.
  EXPECT_EQ(domra.GetLastEtag(), "");
  EXPECT_EQ(Client()->GetLastEtag(), "");

  // The public call hands the answer to the list, not the tag back.
  std::vector<NyraResponse> list;
  // "old" matches no published tag, so the back end sends the body with a 200 and the list gets
  // its record.
  EXPECT_EQ(domra.GetConfig(20, "old", &list, "", "", "", "", false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(LastRequest().Header("If-None-Match"), "old");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tag, 28);
}

TEST_F(DomraTest, TheAccountTypeComesFromCredential) {
  Publish("", {R"({"a": 1})", "t1"});
  Nyra_Domra& domra = Store();
  struct Case {
    const char* json;
    std::int32_t result;
  };
  // Account type 0 has no login here: -19 before anything is sent.
  for (const Case& c :
       {Case{R"({"accountType": 20})", -19}, Case{R"({"credential": "20"})", -19}, Case{R"({"credential": -3.5})", -19},
        Case{R"({"credential": 20.9})", 0}, Case{R"({"credential": true})", -19}, Case{R"({"credential": 20})", 0}}) {
    // "accountType" is not looked at, and a number given as text is refused. 20.9 is cut to 20,
    // which can log in; true becomes 1 and -3.5 becomes 0, which cannot.
    NyraRequest request = Request(c.json);
    EXPECT_EQ(domra.HandleGetConfig(request), c.result) << c.json;
    EXPECT_EQ(request.State().error, c.result) << c.json;
  }
  // A negative fraction gives 0, while the negative whole number below is kept as -2.
  EXPECT_EQ(Nyra_Domra::AccountTypeOf(Json::Value(-3.5)), 0);
  // The fraction is cut off, not rounded: 7.9 gives 7 and not 8.
  EXPECT_EQ(Nyra_Domra::AccountTypeOf(Json::Value(7.9)), 7);
  EXPECT_EQ(Nyra_Domra::AccountTypeOf(Json::Value(true)), 1);
  EXPECT_EQ(Nyra_Domra::AccountTypeOf(Json::Value(-2)), -2);
}

TEST_F(DomraTest, FaultsOfTheBackEnd) {
  Publish("", {R"({"a": 1})", "t1"});
  Nyra_Domra& domra = Store();
  struct Case {
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  };
  for (const Case& c : {Case{500, 500}, Case{404, 404}, Case{OnlineBackEnd::Fault::MalformedJson(), -12},
                        Case{OnlineBackEnd::Fault::ExpiredToken(), 401}}) {
    // The fault is used up by one request. A second attempt would have met the published body and
    // returned 0, so these results also show that the read did not try again.
    backend_.FailUnder("/configs/", c.fault.Times(1));
    std::vector<NyraResponse> list;
    NyraRequest request = Request(R"({"credential": 20})");
    request.SetOutResponses(&list);
    EXPECT_EQ(domra.HandleGetConfig(request), c.result) << c.result;
    EXPECT_TRUE(list.empty());
  }
  // A 200 without a body has nothing to parse.
  backend_.OnService("/configs/users/me/empty", "config",
                     [](const HttpRecord&, const OnlineBackEnd::Grant&) { return HttpReply::Text(200, ""); });
  NyraRequest empty = Request(R"({"credential": 20, "selector": "empty"})");
  // An empty body has a code of its own, -22, apart from the -12 of a body that is malformed JSON.
  EXPECT_EQ(domra.HandleGetConfig(empty), -22);
  // The store reports a failed download and keeps nothing.
  backend_.FailUnder("/configs/", OnlineBackEnd::Fault(503).Times(1));
  DownloadStatus status;
  // The HTTP status is returned as it came, and the consumer is called for the failure too.
  EXPECT_EQ(Store().DownloadConfig(
                1, [&](const DownloadStatus& s) { status = s; }, false, NyraCallback(), nullptr),
            503);
  EXPECT_TRUE(status.failed);
  EXPECT_TRUE(Store().GetStoredFiles().empty());
}

TEST_F(DomraTest, QueuedCallsDeliverOnTheGameThread) {
  Publish("", {R"({"a": 1})", "t1"});
  std::vector<NyraResponse> list;
  // Starts at 1 so that the 0 checked below must have come from the callback.
  std::int32_t delivered = 1;
  bool done = false;
  // A queued call returns 0 once it is accepted. The list and the captured variables are filled
  // later, so they must live until the callback has run.
  ASSERT_EQ(Store().GetConfig(
                20, "", &list, "myprofile", "default", "", "", true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) {
                  delivered = error;
                  done = true;
                },
                nullptr),
            0);
  DeliverUntil([&] { return done; });
  EXPECT_EQ(delivered, 0);
  ASSERT_EQ(list.size(), 1u);

  // The tag matches the published version, so this read ends in a 304.
  NyraRequest request = Request(R"({"credential": 20, "etag": "t1"})");
  bool requestDone = false;
  request.SetCallback([&](NyraRequest&) { requestDone = true; }, nullptr, false);
  // Without a callback the handler returned the 304 itself. With one set it returns 0 for the
  // queueing, and the 304 is found in the request's state, so the request must outlive the wait.
  ASSERT_EQ(Store().HandleGetConfig(request), 0);
  DeliverUntil([&] { return requestDone; });
  EXPECT_EQ(request.State().error, 304);
}

}  // namespace
