// The global device id service against the loopback back end: the client's own assignment through
// the global device id manager, the four handlers' requests and answers, the "ndid" address's
// scheme, a start that replaces the client while a request is in flight, and the back end's faults.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LiveServiceFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/GlobalDeviceIdManager.h"
#include "online-client/services/Nyra_GlobalDeviceID.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Json.h"

namespace {

using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

constexpr const char* kPaths[] = {"/assign_global_id/", "/update_device_id/", "/get_device_id/", "/get_global_id/"};

class GlobalDeviceIDTest : public online_test::LiveServiceTest {
 protected:
  void BeforeStart() override {
    for (const char* path : kPaths) {
      backend_.OnOpenUnder(path, [this, path](const HttpRecord&) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = answers_.find(path);
        return found == answers_.end() ? HttpReply::Text(200, R"({"ndid": "123456789012"})", "application/json")
                                       : found->second;
      });
    }
  }
  void Answer(const std::string& path, HttpReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(reply);
  }
  Nyra_GlobalDeviceID& FrontEnd() { return *nyra_->GetServices().Get<Nyra_GlobalDeviceID>(); }
  NyraRequest Request(const std::string& json) {
    NyraRequest request;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(request.State().params, json), 0) << json;
    return request;
  }
  // The requests to the path that carry the test's own source version ("T"), not the manager's.
  std::vector<HttpRecord> Sent(const char* path) {
    std::vector<HttpRecord> mine;
    for (const HttpRecord& record : backend_.RequestsTo(path)) {
      if (OnlineBackEnd::FormValue(record.query, "source") == "Nyra_T") mine.push_back(record);
    }
    return mine;
  }

  std::mutex mutex_;
  std::map<std::string, HttpReply> answers_;
};

TEST_F(GlobalDeviceIDTest, TheManagersAssignmentKeepsTheServicesIdAndStopsRetrying) {
  GlobalDeviceIdManager& manager = *nyra_->GetGlobalDeviceIdManager();
  DeliverUntil([&] { return manager.GetState() == GlobalDeviceIdManager::kFinished; });
  EXPECT_TRUE(manager.HasId());
  std::string id;
  EXPECT_EQ(nyra_->GetGlobalDeviceId(id), 0);
  EXPECT_EQ(id, "123456789012");
  std::string stored;
  EXPECT_EQ(manager.LoadGlobalDeviceId(stored), 0);
  EXPECT_EQ(stored, "123456789012");
  const std::vector<HttpRecord> sent = backend_.RequestsTo("/assign_global_id/");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query.rfind("cid=game&source=Nyra_1.1.3&device_type=ios&device_version=", 0), 0u) << sent[0].query;
  EXPECT_EQ(sent[0].query.find("global_device_id"), std::string::npos) << "no id was stored yet";
  EXPECT_EQ(sent[0].Header("X-VT-mimetype"), "json");
  // However long the manager goes on, it sends no second assignment.
  for (int pass = 0; pass < 20; ++pass) {
    hand_.Advance(30000);
    manager.Update();
    Nyra::DispatchPendingCallbacks();
  }
  EXPECT_EQ(manager.GetState(), GlobalDeviceIdManager::kFinished);
  EXPECT_EQ(backend_.Hits("/assign_global_id/"), 1u);
}

TEST_F(GlobalDeviceIDTest, EachOperationsQueryAndAnswer) {
  Answer("/update_device_id/", HttpReply::Text(200, "updated"));
  Answer("/get_device_id/", HttpReply::Text(200, "D-1"));
  struct Case {
    const char* path;
    std::int32_t (Nyra_GlobalDeviceID::*handler)(NyraRequest&);
    const char* params;
    const char* query;
    bool jsonHeader;
    const char* answer;
  };
  const Case cases[] = {
      {"/assign_global_id/", &Nyra_GlobalDeviceID::HandleAssignGlobalId,
       R"("device_type": "ios", "device_version": "12", "idfa": "A B", "waid": "W")",
       "cid=game&source=Nyra_T&device_type=ios&device_version=12&idfa=A%20B&waid=W", true, "123456789012"},
      {"/update_device_id/", &Nyra_GlobalDeviceID::HandleUpdateDeviceId,
       R"("device_type": "ios", "device_version": "12", "global_device_id": "G", "mac": "M")",
       "cid=game&source=Nyra_T&global_device_id=G&device_type=ios&device_version=12&mac=M", false, "updated"},
      {"/get_device_id/", &Nyra_GlobalDeviceID::HandleGetDeviceId,
       R"("device_type": "ios", "device_version": "12", "global_device_id": "G", "device_id_type": "idfv")",
       "cid=game&source=Nyra_T&device_type=ios&device_version=12&global_device_id=G&device_id_type=idfv", false, "D-1"},
      {"/get_global_id/", &Nyra_GlobalDeviceID::HandleGetGlobalId,
       R"("device_type": "ios", "device_version": "", "sn": "S", "global_device_id": "ignored")",
       "cid=game&source=Nyra_T&device_type=ios&sn=S", true, "123456789012"},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(std::string(R"({"source_version": "T", )") + c.params + "}");
    std::string out;
    request.SetOutText(&out);
    EXPECT_EQ((FrontEnd().*c.handler)(request), 0) << c.path;
    EXPECT_EQ(request.State().error, 0) << c.path;
    EXPECT_EQ(request.GetResultKind(), NyraRequest::kResultText) << c.path;
    EXPECT_EQ(out, c.answer) << c.path;
    const std::vector<HttpRecord> sent = Sent(c.path);
    ASSERT_EQ(sent.size(), 1u) << c.path;
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query, c.query) << c.path;
    EXPECT_EQ(sent[0].HasHeader("X-VT-mimetype"), c.jsonHeader) << c.path;
    EXPECT_EQ(OnlineBackEnd::FormValue(sent[0].query, "access_token"), "") << c.path;
  }
}

TEST_F(GlobalDeviceIDTest, ParametersAreCheckedBeforeAnythingIsSent) {
  struct Case {
    std::int32_t (Nyra_GlobalDeviceID::*handler)(NyraRequest&);
    const char* params;
  };
  const Case cases[] = {
      // 8002 and 8003 require "global_device_id"; 8003 its "device_id_type".
      {&Nyra_GlobalDeviceID::HandleUpdateDeviceId,
       R"({"source_version": "T", "device_type": "a", "device_version": "1"})"},
      {&Nyra_GlobalDeviceID::HandleGetDeviceId,
       R"({"source_version": "T", "device_type": "a", "device_version": "1", "global_device_id": "G"})"},
      // A number where a text belongs, required or optional.
      {&Nyra_GlobalDeviceID::HandleAssignGlobalId,
       R"({"source_version": "T", "device_type": "a", "device_version": 1})"},
      {&Nyra_GlobalDeviceID::HandleGetGlobalId,
       R"({"source_version": "T", "device_type": "a", "device_version": "1", "imei": 5})"},
      {&Nyra_GlobalDeviceID::HandleAssignGlobalId, R"({"device_type": "a", "device_version": "1"})"},
  };
  for (const Case& c : cases) {
    NyraRequest request = Request(c.params);
    EXPECT_EQ((FrontEnd().*c.handler)(request), NyraResult::kBadParameter) << c.params;
    EXPECT_FALSE(request.IsParamsValid()) << c.params;
  }
  for (const char* path : kPaths) EXPECT_TRUE(Sent(path).empty()) << path;
}

TEST_F(GlobalDeviceIDTest, AnswersThatHoldNoTextId) {
  struct Case {
    HttpReply reply;
    std::int32_t result;
  };
  const Case cases[] = {
      {HttpReply::Text(200, R"({"ndid": 123456789012})"), -300},
      {HttpReply::Text(200, R"({"id": "1"})"), -300},
      {HttpReply::Text(200, R"(["first"])"), -300},
      {HttpReply::Text(200, "[]"), -24},
      {HttpReply::Text(200, "null"), -24},
      {HttpReply::Text(200, ""), -12},
      {HttpReply::Text(200, "{\"ndid\": "), -12},
      {HttpReply::Text(404, "unknown"), 404},
      {HttpReply::Text(503, "busy"), 503},
  };
  for (const Case& c : cases) {
    Answer("/assign_global_id/", c.reply);
    NyraRequest request = Request(R"({"source_version": "T", "device_type": "a", "device_version": "1"})");
    std::string out = "before";
    request.SetOutText(&out);
    EXPECT_EQ(FrontEnd().HandleAssignGlobalId(request), c.result) << c.reply.body;
    EXPECT_EQ(request.State().error, c.result);
    EXPECT_EQ(out, "") << c.reply.body;
  }
  // 8002 and 8003 hand the status digits on as their text.
  Answer("/update_device_id/", HttpReply::Text(409, "conflict"));
  NyraRequest update =
      Request(R"({"source_version": "T", "device_type": "a", "device_version": "1", "global_device_id": "G"})");
  EXPECT_EQ(FrontEnd().HandleUpdateDeviceId(update), 409);
  std::string text;
  ASSERT_EQ(update.GetResponseAsString(text), 0);
  EXPECT_EQ(text, "409");
  // The fault plan's codes come through unchanged.
  backend_.FailUnder("/get_global_id/", OnlineBackEnd::Fault(500).Times(1));
  NyraRequest global = Request(R"({"source_version": "T", "device_type": "a", "device_version": "1"})");
  EXPECT_EQ(FrontEnd().HandleGetGlobalId(global), 500);
}

// Run by the ThreadSanitizer script too (its filter takes "Concurrency").
class GlobalDeviceIDConcurrencyTest : public GlobalDeviceIDTest {};

TEST_F(GlobalDeviceIDConcurrencyTest, AStartDuringARequestReplacesTheClientWithoutFreeingIt) {
  backend_.FailUnder("/assign_global_id/", OnlineBackEnd::Fault::Hold());
  const std::size_t before = Sent("/assign_global_id/").size();
  std::atomic<std::int32_t> result{1};
  std::string out;
  std::thread sender([&] {
    NyraRequest request = Request(R"({"source_version": "T", "device_type": "a", "device_version": "1"})");
    request.SetOutText(&out);
    result = FrontEnd().HandleAssignGlobalId(request);
  });
  while (Sent("/assign_global_id/").size() == before) std::this_thread::yield();
  std::shared_ptr<BaseServiceManager> first;
  {
    vtwebtools::MutexLock lock(FrontEnd().lock);
    first = FrontEnd().serviceClient;
  }
  for (int start = 0; start < 3; ++start) EXPECT_EQ(FrontEnd().StartGlobalDeviceID("game"), 0);
  {
    vtwebtools::MutexLock lock(FrontEnd().lock);
    EXPECT_NE(FrontEnd().serviceClient, first);
  }
  std::weak_ptr<BaseServiceManager> watch = first;
  first.reset();
  backend_.ClearFault("/assign_global_id/");
  backend_.ReleaseHeld();
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(out, "123456789012");
  // The replaced client goes with its last user (the worker loop may hold it for a last tick);
  // the new one serves.
  while (!watch.expired()) std::this_thread::yield();
  NyraRequest next = Request(R"({"source_version": "T", "device_type": "a", "device_version": "1"})");
  EXPECT_EQ(FrontEnd().HandleAssignGlobalId(next), 0);
}

TEST_F(GlobalDeviceIDTest, QueuedRequestsRunOnTheWorker) {
  NyraRequest request = Request(R"({"source_version": "T", "device_type": "a", "device_version": "1"})");
  bool done = false;
  request.SetCallback([&](NyraRequest&) { done = true; }, nullptr, false);
  EXPECT_EQ(FrontEnd().HandleGetGlobalId(request), 0);
  DeliverUntil([&] { return done; });
  EXPECT_EQ(request.State().error, 0);
  std::string id;
  EXPECT_EQ(request.GetResponseAsString(id), 0);
  EXPECT_EQ(id, "123456789012");
}

// The "ndid" entry's scheme: none is taken as HTTPS, "https://" works, any other refuses.
class NdidSchemeTest : public online_test::LiveServiceTest {
 protected:
  std::string NdidEntry(const std::string& host) const override { return "http://" + host; }
};

TEST_F(NdidSchemeTest, APlainHttpAddressIsRefused) {
  Nyra_GlobalDeviceID& frontEnd = *nyra_->GetServices().Get<Nyra_GlobalDeviceID>();
  EXPECT_EQ(frontEnd.StartGlobalDeviceID("game"), -3);
  {
    vtwebtools::MutexLock lock(frontEnd.lock);
    EXPECT_FALSE(frontEnd.serviceClient);
    EXPECT_FALSE(frontEnd.started);
  }
  NyraRequest request;
  request.State().params["source_version"] = "T";
  request.State().params["device_type"] = "a";
  request.State().params["device_version"] = "1";
  EXPECT_EQ(frontEnd.HandleAssignGlobalId(request), NyraResult::kNoClient);
  EXPECT_EQ(request.State().error, NyraResult::kNoClient);
  EXPECT_EQ(backend_.Hits("/assign_global_id/"), 0u);
}

class NdidHttpsTest : public online_test::LiveServiceTest {
 protected:
  std::string NdidEntry(const std::string& host) const override { return "https://" + host; }
};

TEST_F(NdidHttpsTest, AnHttpsAddressIsTakenAsItIs) {
  Nyra_GlobalDeviceID& frontEnd = *nyra_->GetServices().Get<Nyra_GlobalDeviceID>();
  EXPECT_EQ(frontEnd.StartGlobalDeviceID("game"), 0);
  NyraRequest request;
  request.State().params["source_version"] = "T";
  request.State().params["device_type"] = "a";
  request.State().params["device_version"] = "1";
  // No route here: the back end's 404 shows the request arrived.
  EXPECT_EQ(frontEnd.HandleGetGlobalId(request), 404);
}

TEST(GlobalDeviceIDBeforeStart, HandlersRefuseBeforeInitialisationWithoutTouchingTheRequest) {
  Nyra::SetInitializedForTesting(false);
  Nyra_GlobalDeviceID frontEnd{std::weak_ptr<NyraContext>()};
  NyraRequest request;
  EXPECT_EQ(frontEnd.HandleAssignGlobalId(request), NyraResult::kNotInitialized);
  EXPECT_EQ(request.State().error, NyraResult::kNotRun);
  EXPECT_EQ(frontEnd.StartGlobalDeviceID("x"), NyraResult::kClientGone);
}

}  // namespace
