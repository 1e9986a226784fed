// The messaging front-end and its client against the loopback back end's messaging service: the
// requests each operation sends, retrieval with the data-centre selector (trusted senders only),
// the parameter tests, the answers and each fault of the back end, all under the secrets check.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AuthFixture.h"
#include "testkit/MessagingBackEnd.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Pilvo.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Codec.h"

namespace {

using online_test::AuthTest;
using online_test::MessagingBackEnd;
using testkit::HttpRecord;
using testkit::OnlineBackEnd;
using Fields = std::vector<std::pair<std::string, std::string>>;

Json::Value SwitchTo(const std::string& dataCenter) {
  Json::Value message(Json::objectValue);
  message["type"] = "gift";
  message["gift_type"] = "alter_DC";
  message["action"] = "switch";
  message["dataCenterName"] = dataCenter;
  return message;
}

class MessagingTest : public AuthTest {
 protected:
  void BeforeStart() override {
    backend_.SetAddress("message", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    kiv::PlatformConfig::Instance().onlineTrustedMessageSenders = {MessagingBackEnd::kSystemSender};
    messaging_ = nyra_->GetServices().Get<Nyra_Pilvo>();
  }
  NyraRequest::Callback StartCallback() override {
    return [this](NyraRequest& request) {
      if (request.State().opCode == NyraOpCodes::kDataCenterChanged) ++notices_;
    };
  }
  void TearDown() override {
    AuthTest::TearDown();
    kiv::PlatformConfig::Instance().onlineTrustedMessageSenders.clear();
  }

  std::string Me() { return "anonymous:" + AnonymousName(); }
  // The requests that reached the messaging service, oldest first.
  std::vector<HttpRecord> ServiceRequests() {
    std::vector<HttpRecord> found;
    for (const HttpRecord& record : backend_.server.Requests()) {
      if (record.path.rfind("/messages", 0) == 0 || record.path.rfind("/transports", 0) == 0 ||
          record.path.rfind("/lists", 0) == 0)
        found.push_back(record);
    }
    return found;
  }
  static std::string FieldText(const HttpRecord& record) {
    return record.method == "POST" ? record.body : record.query;
  }
  NyraRequest Request(Json::Value params) {
    NyraRequest request;
    params["accountType"] = 20;
    request.State().params = std::move(params);
    return request;
  }
  NyraRequest Retrieval(bool deleteAfter) {
    Json::Value params;
    params["transport"] = 2;
    params["delete"] = deleteAfter;
    return Request(params);
  }
  static std::vector<std::string> Ids(const std::vector<NyraResponse>& records) {
    std::vector<std::string> ids;
    for (const NyraResponse& record : records) ids.push_back(record.value["id"].asString());
    return ids;
  }
  static std::vector<std::string> Ids(const std::vector<Json::Value>& messages) {
    std::vector<std::string> ids;
    for (const Json::Value& message : messages) ids.push_back(message["id"].asString());
    return ids;
  }
  // Waits until the selector's notice of a change has been delivered that many times.
  void WaitNotices(int count) {
    while (notices_.load() < count) std::this_thread::yield();
  }

  MessagingBackEnd service_{backend_};
  Nyra_Pilvo* messaging_ = nullptr;
  std::atomic<int> notices_{0};
};

TEST_F(MessagingTest, EachOperationSendsItsMethodPathAndParameters) {
  PilvoMessage record;
  record.fromValue = "f";
  record.bodyValue = "hello";
  record.soundValue = "ding";
  record.extraFields = {{"b", "2"}, {"a", "x y"}, {"c", ""}};
  const std::uint8_t payload[] = {'h', 'i', 0, 'z', 'z'};
  std::vector<NyraResponse> list;
  Json::Value oneCredential(Json::arrayValue);
  oneCredential.append("facebook:1");
  const Json::Value noCredentials(Json::arrayValue);
  const Fields recordFields = {{"from", "f"}, {"body", "hello"}, {"sound", "ding"}, {"a", "x y"}, {"b", "2"}};
  const struct {
    const char* name;
    std::function<std::int32_t()> call;
    const char* method;
    const char* path;
    Fields fields;  // after the access token
    std::int32_t result;
  } cases[] = {
      {"3501 endpoint with a blank",
       [&] { return messaging_->RegisterEndpoint(20, "a b", 1, false, {}, nullptr); },
       "POST",
       "/transports/apns/endpoints/a%20b",
       {},
       0},
      {"3502",
       [&] { return messaging_->UnregisterEndpoint(20, 1, false, {}, nullptr); },
       "POST",
       "/transports/apns/endpoints/delete",
       {},
       0},
      {"3503 to type 20",
       [&] { return messaging_->SendMessage(20, 2, "x", 20, "", 0, nullptr, nullptr, 0, false, false, {}, nullptr); },
       "POST",
       "/messages/inbox/anonymous:x",
       {},
       0},
      {"3503 to type 0, payload over the record",
       [&] { return messaging_->SendMessage(20, 2, "x", 0, "lbl", 5, &record, payload, 5, true, false, {}, nullptr); },
       "POST",
       "/messages/inbox/facebook:x",
       {{"replace_label", "lbl"}, {"delay", "5"}, {"alert_lumet", "True"}, {"payload", "hi"}},
       0},
      {"3503 record fields then extras",
       [&] { return messaging_->SendMessage(20, 2, "x", 0, "", 0, &record, payload, 0, false, false, {}, nullptr); },
       "POST", "/messages/inbox/facebook:x", recordFields, 0},
      {"3503 a length without payload bytes sends the record",
       [&] { return messaging_->SendMessage(20, 2, "x", 0, "", -3, &record, nullptr, 5, false, false, {}, nullptr); },
       "POST", "/messages/inbox/facebook:x", recordFields, 0},
      {"3504 one credential",
       [&] { return messaging_->SendMessageToCredentials(20, oneCredential, nullptr, nullptr, 0, false, {}, nullptr); },
       "POST",
       "/messages/inbox/multicast",
       {{"credentials", "[ \"facebook:1\" ]\n"}},
       0},
      {"3504 no credentials",
       [&] { return messaging_->SendMessageToCredentials(20, noCredentials, nullptr, nullptr, 0, false, {}, nullptr); },
       "POST",
       "/messages/inbox/multicast",
       {{"credentials", "[]\n"}},
       0},
      {"3505 deleting",
       [&] { return messaging_->RetrieveMessages(20, 2, &list, true, false, {}, nullptr); },
       "GET",
       "/messages/inbox/me",
       {{"delete", "1"}},
       0},
      {"3505 keeping",
       [&] { return messaging_->RetrieveMessages(20, 3, &list, false, false, {}, nullptr); },
       "GET",
       "/messages/secured/me",
       {},
       0},
      {"3506 deletes nothing",
       [&] { return messaging_->GetMessage(20, 2, "m 1", &list, true, false, {}, nullptr); },
       "GET",
       "/messages/inbox/me/m%201",
       {},
       404},
      {"3508",
       [&] { return messaging_->DeleteMessages(20, 2, "a,b", false, {}, nullptr); },
       "DELETE",
       "/messages/inbox/me",
       {{"msgids", "a,b"}},
       0},
      {"3509 subscribe",
       [&] { return messaging_->SetListSubscription(20, "news", false, false, {}, nullptr); },
       "POST",
       "/lists/news/me",
       {},
       0},
      {"3509 through SubscribeToList",
       [&] { return messaging_->SubscribeToList(20, "news", false, {}, nullptr); },
       "POST",
       "/lists/news/me",
       {},
       0},
      {"3509 unsubscribe",
       [&] { return messaging_->SetListSubscription(20, "news", true, false, {}, nullptr); },
       "POST",
       "/lists/news/me/unsubscribe",
       {},
       0},
      {"3509 through UnsubscribeFromList",
       [&] { return messaging_->UnsubscribeFromList(20, "news", false, {}, nullptr); },
       "POST",
       "/lists/news/me/unsubscribe",
       {},
       0},
      {"3510", [&] { return messaging_->GetLists(20, &list, false, {}, nullptr); }, "GET", "/lists/me", {}, 0},
      {"3511",
       [&] { return messaging_->GetEndpoints(20, 6, &list, false, {}, nullptr); },
       "GET",
       "/transports/gcm/endpoints",
       {},
       0},
      {"3503 handler with an empty user name",
       [&] {
         Json::Value params;
         params["transport"] = 2;
         params["username"] = "";
         params["credential_type"] = 20;
         NyraRequest request = Request(params);
         return messaging_->HandleSendMessage(request);
       },
       "POST",
       "/messages/inbox/anonymous",
       {},
       0},
      {"3504 handler with the request's record",
       [&] {
         Json::Value params;
         params["credentials"] = oneCredential;
         NyraRequest request = Request(params);
         request.State().message = &record;
         return messaging_->HandleSendMessageToCredentials(request);
       },
       "POST",
       "/messages/inbox/multicast",
       {{"credentials", "[ \"facebook:1\" ]\n"},
        {"from", "f"},
        {"body", "hello"},
        {"sound", "ding"},
        {"a", "x y"},
        {"b", "2"}},
       0},
      {"3503 handler, its payload over the request's record",
       [&] {
         Json::Value params;
         params["transport"] = 0;
         params["username"] = "u";
         params["credential_type"] = 1;
         params["delay"] = 0;
         params["payload"] = "p";
         params["alert_lumet"] = false;
         NyraRequest request = Request(params);
         request.State().message = &record;
         return messaging_->HandleSendMessage(request);
       },
       "POST",
       "/messages/c2dm/google:u",
       {{"payload", "p"}},
       0},
      {"3509 handler unsubscribing",
       [&] {
         Json::Value params;
         params["name"] = "n/1";
         params["unsubscribe"] = true;
         NyraRequest request = Request(params);
         return messaging_->HandleSetListSubscription(request);
       },
       "POST",
       "/lists/n%2F1/me/unsubscribe",
       {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = ServiceRequests().size();
    EXPECT_EQ(c.call(), c.result);
    const std::vector<HttpRecord> sent = ServiceRequests();
    ASSERT_EQ(sent.size(), before + 1);
    const HttpRecord& record = sent.back();
    EXPECT_EQ(record.method, c.method);
    EXPECT_EQ(record.path, c.path);
    Fields expected = {{"access_token", Token(20)}};
    expected.insert(expected.end(), c.fields.begin(), c.fields.end());
    EXPECT_EQ(OnlineBackEnd::FormFields(FieldText(record)), expected);
  }
  // Only the token: nothing else, not even an empty parameter.
  const HttpRecord first = ServiceRequests().front();
  std::string tokenOnly = "access_token=";
  vtwebtools::Codec::EncodeUrlRFC3986(Token(20), tokenOnly);
  EXPECT_EQ(first.body, tokenOnly);
}

TEST_F(MessagingTest, ExtraFieldNamesAreEncodedSoTheyCannotForgeParameters) {
  PilvoMessage record;
  record.extraFields = {{"a&delay=9&b", "1"}, {"k=v", "x&y"}, {"plain_key-1.~", "2"}};
  ASSERT_EQ(messaging_->SendMessage(20, 2, "x", 20, "", 0, &record, nullptr, 0, false, false, {}, nullptr), 0);
  const HttpRecord sent = ServiceRequests().back();
  EXPECT_NE(sent.body.find("&a%26delay%3D9%26b=1&k%3Dv=x%26y&plain_key-1.~=2"), std::string::npos) << sent.body;
  const std::vector<Json::Value> box = service_.Box("inbox", "anonymous:x");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0]["a&delay=9&b"].asString(), "1");
  EXPECT_EQ(box[0]["k=v"].asString(), "x&y");
  EXPECT_FALSE(box[0].isMember("delay"));
}

TEST_F(MessagingTest, ATrustedInstructionIsTakenAndLeftOutWithoutADeletionWhenRetrievalDeletes) {
  ASSERT_EQ(messaging_->RegisterEndpoint(20, "e", 1, false, {}, nullptr), 0);  // authorised: the name is known
  UserDefaults::SetString("SELECTED_DC", "old");
  const std::string plain = service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));
  service_.PostAsSystem("inbox", Me(), SwitchTo("eu-west"), "42");

  NyraRequest retrieval = Retrieval(true);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(retrieval), 0);
  EXPECT_EQ(retrieval.State().error, 0);
  EXPECT_EQ(Ids(retrieval.State().responses), std::vector<std::string>{plain});
  EXPECT_EQ(retrieval.State().responses[0].tag, Pilvo::kMessageRecord);
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "eu-west");
  WaitNotices(1);
  const std::vector<HttpRecord> sent = ServiceRequests();
  ASSERT_EQ(sent.back().path, "/messages/inbox/me");
  EXPECT_EQ(OnlineBackEnd::FormValue(sent.back().query, "delete"), "1");
  for (const HttpRecord& record : sent) EXPECT_NE(record.method, "DELETE");
  EXPECT_TRUE(service_.Box("inbox", Me()).empty());
  EXPECT_EQ(notices_.load(), 1);
}

TEST_F(MessagingTest, ATrustedInstructionKeptOnTheServerIsDeletedThereAndItsDeletionIsTheResult) {
  ASSERT_EQ(messaging_->RegisterEndpoint(20, "e", 1, false, {}, nullptr), 0);
  const std::string plain = service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));
  service_.PostAsSystem("inbox", Me(), SwitchTo("us-east"), "42");

  NyraRequest retrieval = Retrieval(false);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(retrieval), 0);
  EXPECT_EQ(Ids(retrieval.State().responses), std::vector<std::string>{plain});
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "us-east");
  std::vector<HttpRecord> deletions;
  for (const HttpRecord& record : ServiceRequests())
    if (record.method == "DELETE") deletions.push_back(record);
  ASSERT_EQ(deletions.size(), 1u);
  EXPECT_EQ(deletions[0].path, "/messages/inbox/me/42");
  EXPECT_EQ(Ids(service_.Box("inbox", Me())), std::vector<std::string>{plain}) << "only the instruction went";

  // The deletion's code is the handler's result.
  service_.PostAsSystem("inbox", Me(), SwitchTo("us-east"), "43");
  backend_.FailUnder("/messages/inbox/me/43", 500);
  NyraRequest failing = Retrieval(false);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(failing), 500);
  EXPECT_EQ(failing.State().error, 500);
  EXPECT_EQ(Ids(failing.State().responses), std::vector<std::string>{plain});
}

// The inbox's form: a queued retrieval of type 20 with deletion, run on the worker, its records read
// from the caller's request on the game thread.
TEST_F(MessagingTest, AQueuedRetrievalLeavesItsRecordsInTheCallersRequest) {
  ASSERT_EQ(messaging_->RegisterEndpoint(20, "e", 1, false, {}, nullptr), 0);  // authorised: the name is known
  const std::string first = service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));
  service_.PostAsSystem("inbox", Me(), SwitchTo("ap-south"));
  const std::string second = service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));

  NyraRequest retrieval = Retrieval(true);
  bool delivered = false;
  retrieval.SetCallback([&](NyraRequest&) { delivered = true; }, nullptr, false);
  ASSERT_EQ(messaging_->HandleRetrieveMessages(retrieval), 0);
  while (!delivered) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(retrieval.State().error, 0);
  EXPECT_EQ(Ids(retrieval.State().responses), (std::vector<std::string>{first, second}));
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "ap-south");
  EXPECT_TRUE(service_.Box("inbox", Me()).empty());
}

TEST_F(MessagingTest, AnInstructionFromAPlayerIsAnOrdinaryRecordAndChangesNothing) {
  UserDefaults::SetString("SELECTED_DC", "home");
  // A player writes the instruction's members as extra fields, to itself, and signs it as the
  // system: the server stamps the real sender.
  PilvoMessage forged;
  forged.fromValue = MessagingBackEnd::kSystemSender;
  for (const auto& name : SwitchTo("elsewhere").getMemberNames())
    forged.extraFields[name] = SwitchTo("elsewhere")[name].asString();
  ASSERT_EQ(messaging_->SendMessage(20, 2, AnonymousName(), 20, "", 0, &forged, nullptr, 0, false, false, {}, nullptr),
            0);

  NyraRequest retrieval = Retrieval(true);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(retrieval), 0);
  ASSERT_EQ(retrieval.State().responses.size(), 1u);
  const Json::Value& record = retrieval.State().responses[0].value;
  EXPECT_EQ(record["from"].asString(), Me());
  EXPECT_EQ(record["gift_type"].asString(), "alter_DC");
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "home");

  // Nothing is trusted until the host names a sender: the system's own instruction stays a record.
  kiv::PlatformConfig::Instance().onlineTrustedMessageSenders.clear();
  service_.PostAsSystem("inbox", Me(), SwitchTo("elsewhere"));
  NyraRequest untrusted = Retrieval(true);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(untrusted), 0);
  EXPECT_EQ(untrusted.State().responses.size(), 1u);
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "home");
  EXPECT_EQ(notices_.load(), 0);
}

TEST_F(MessagingTest, ThePublicRetrievalHandsInstructionsBackAndAppendsToTheList) {
  std::vector<NyraResponse> list = {NyraResponse{Json::Value("earlier"), 9}};
  ASSERT_EQ(messaging_->RetrieveMessages(20, 2, &list, false, false, {}, nullptr), 0);  // an empty box adds nothing
  ASSERT_EQ(list.size(), 1u);
  service_.PostAsSystem("inbox", Me(), SwitchTo("elsewhere"), "42");
  UserDefaults::SetString("SELECTED_DC", "home");
  ASSERT_EQ(messaging_->RetrieveMessages(20, 2, &list, false, false, {}, nullptr), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].value.asString(), "earlier");
  EXPECT_EQ(list[1].value["id"].asString(), "42");
  EXPECT_EQ(list[1].tag, Pilvo::kMessageRecord);
  EXPECT_EQ(UserDefaults::GetString("SELECTED_DC"), "home");
}

TEST_F(MessagingTest, APlayersSendToSecuredIsRefusedWhileTheSystemPostsThere) {
  EXPECT_EQ(messaging_->SendMessage(20, 3, "x", 20, "", 0, nullptr, nullptr, 0, false, false, {}, nullptr), 403);
  EXPECT_TRUE(service_.Box("secured", "anonymous:x").empty());
  const std::string id = service_.PostAsSystem("secured", Me(), Json::Value(Json::objectValue));
  Json::Value params;
  params["transport"] = 3;
  NyraRequest secured = Request(params);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(secured), 0);
  EXPECT_EQ(Ids(secured.State().responses), std::vector<std::string>{id});
  EXPECT_EQ(service_.Box("secured", Me()).size(), 1u) << "without \"delete\" the box is kept";
}

TEST_F(MessagingTest, BadParametersFailWithMinus22BeforeAnythingIsSent) {
  using Handler = std::function<std::int32_t(NyraRequest&)>;
  const auto handler = [this](const Handler& method, const char* json) {
    Json::Value params;
    EXPECT_EQ(vtwebtools::JsonReader::Parse(params, json), 0) << json;
    NyraRequest request = Request(params);
    const std::int32_t result = method(request);
    EXPECT_FALSE(request.IsParamsValid());
    return result;
  };
  const struct {
    const char* name;
    std::function<std::int32_t()> call;
  } cases[] = {
      {"unsubscribe as the integer 1",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleSetListSubscription(r); },
                        R"({"name": "n", "unsubscribe": 1})");
       }},
      {"transport unsigned",
       [&] {
         NyraRequest request = Request(Json::Value(Json::objectValue));
         request.State().params["transport"] = Json::Value(Json::UInt(2));
         return messaging_->HandleGetEndpoints(request);
       }},
      {"transport past 32 bits",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleGetEndpoints(r); },
                        R"({"transport": 4294967298})");
       }},
      {"transport real",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleGetEndpoints(r); }, R"({"transport": 2.0})");
       }},
      {"transport 8",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleRetrieveMessages(r); }, R"({"transport": 8})");
       }},
      {"transport -1",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleUnregisterEndpoint(r); },
                        R"({"transport": -1})");
       }},
      {"credential type 23",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleSendMessage(r); },
                        R"({"transport": 2, "username": "x", "credential_type": 23})");
       }},
      {"delay as text",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleSendMessage(r); },
                        R"({"transport": 2, "username": "x", "credential_type": 0, "delay": "5"})");
       }},
      {"3507 empty id",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleDeleteMessage(r); },
                        R"({"transport": 2, "msgid": ""})");
       }},
      {"credentials not an array",
       [&] {
         return handler([&](NyraRequest& r) { return messaging_->HandleSendMessageToCredentials(r); },
                        R"({"credentials": "facebook:1"})");
       }},
      {"public 3507 empty id", [&] { return messaging_->DeleteMessage(20, 2, "", false, {}, nullptr); }},
      {"public transport 8", [&] { return messaging_->GetEndpoints(20, 8, nullptr, true, {}, nullptr); }},
      {"public credential type -1",
       [&] { return messaging_->SendMessage(20, 2, "x", -1, "", 0, nullptr, nullptr, 0, false, true, {}, nullptr); }},
      {"public empty list name", [&] { return messaging_->SubscribeToList(20, "", false, {}, nullptr); }},
      {"public credentials object",
       [&] {
         return messaging_->SendMessageToCredentials(20, Json::Value(Json::objectValue), nullptr, nullptr, 0, false, {},
                                                     nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), NyraResult::kBadParameter);
  }
  EXPECT_TRUE(ServiceRequests().empty());
  EXPECT_EQ(backend_.Hits("/authorize"), 0u);
}

TEST_F(MessagingTest, AnAccountTypeWithoutLoginIsRefusedAndNothingIsQueued) {
  std::vector<std::int32_t> delivered;
  const auto record = [&](std::int32_t op, const std::string&, std::int32_t, void*) { delivered.push_back(op); };
  EXPECT_EQ(messaging_->DeleteMessages(kAccountFacebook, 2, "a", false, record, nullptr), NyraResult::kNotLoggedIn);
  EXPECT_EQ(messaging_->DeleteMessages(kAccountFacebook, 2, "a", true, record, nullptr), NyraResult::kNotLoggedIn);
  // A later call of the same worker starts after anything queued before it and goes to the server:
  // a queued deletion (refused at once, without a request) would be delivered first.
  ASSERT_EQ(messaging_->GetLists(20, nullptr, true, record, nullptr), 0);
  while (delivered.empty()) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered, std::vector<std::int32_t>{NyraOpCodes::kGetLists});
  const std::vector<HttpRecord> sent = ServiceRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/lists/me");
}

TEST_F(MessagingTest, AQueuedSendWithAlertSendsTrueAndReportsOnTheGameThread) {
  std::vector<std::int32_t> delivered;
  const std::uint8_t payload[] = {'p'};
  ASSERT_EQ(messaging_->SendMessage(
                20, 2, "x", 0, "", 0, nullptr, payload, 1, true, true,
                [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
                  delivered.push_back(op);
                  delivered.push_back(error);
                },
                nullptr),
            0);
  while (delivered.empty()) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered, (std::vector<std::int32_t>{NyraOpCodes::kSendMessage, 0}));
  const std::vector<Json::Value> box = service_.Box("inbox", "facebook:x");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0]["alert_lumet"].asString(), "True");
  EXPECT_EQ(box[0]["payload"].asString(), "p");
}

TEST_F(MessagingTest, ReadsGiveOneRecordPerElementOfTheirKind) {
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(messaging_->SubscribeToList(20, name, false, {}, nullptr), 0);
  NyraRequest lists = Request(Json::Value(Json::objectValue));
  EXPECT_EQ(messaging_->HandleGetLists(lists), 0);
  ASSERT_EQ(lists.State().responses.size(), 3u);
  for (const NyraResponse& record : lists.State().responses) EXPECT_EQ(record.tag, Pilvo::kListRecord);
  EXPECT_EQ(lists.State().responses[2].value["name"].asString(), "c");

  ASSERT_EQ(messaging_->RegisterEndpoint(20, "device token", 1, false, {}, nullptr), 0);
  Json::Value params;
  params["transport"] = 1;
  NyraRequest endpoints = Request(params);
  EXPECT_EQ(messaging_->HandleGetEndpoints(endpoints), 0);
  ASSERT_EQ(endpoints.State().responses.size(), 1u);
  EXPECT_EQ(endpoints.State().responses[0].tag, Pilvo::kEndpointRecord);
  EXPECT_EQ(endpoints.State().responses[0].value["endpoint"].asString(), "device token");

  const std::string id = service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));
  params = Json::Value(Json::objectValue);
  params["transport"] = 2;
  params["msgid"] = id;
  NyraRequest single = Request(params);
  EXPECT_EQ(messaging_->HandleGetMessage(single), 0);
  ASSERT_EQ(single.State().responses.size(), 1u) << "an object is one record";
  EXPECT_EQ(single.State().responses[0].value["id"].asString(), id);
  EXPECT_EQ(service_.Box("inbox", Me()).size(), 1u);
  NyraRequest gone = Request(params);
  EXPECT_EQ(messaging_->HandleDeleteMessage(gone), 0);
  EXPECT_TRUE(service_.Box("inbox", Me()).empty());
}

TEST_F(MessagingTest, EachFaultOfTheBackEndGivesItsCodeAndAReadKeepsNoRecords) {
  ASSERT_EQ(messaging_->RegisterEndpoint(20, "e", 1, false, {}, nullptr), 0);
  service_.PostAsSystem("inbox", Me(), Json::Value(Json::objectValue));
  const struct {
    const char* name;
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  } cases[] = {
      {"500", 500, 500},
      {"404", 404, 404},
      {"malformed JSON: no records, the send's result", OnlineBackEnd::Fault::MalformedJson(), 0},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.FailUnder("/messages/inbox/me", c.fault);
    NyraRequest retrieval = Retrieval(false);
    retrieval.State().responses = {NyraResponse{Json::Value("stale"), 1}};
    EXPECT_EQ(messaging_->HandleRetrieveMessages(retrieval), c.result);
    EXPECT_EQ(retrieval.State().error, c.result);
    EXPECT_EQ(retrieval.GetResultKind(), NyraRequest::kResultResponses);
    EXPECT_TRUE(retrieval.State().responses.empty());
    backend_.ClearFault("/messages/inbox/me");
  }
  // The token the server refused was dropped: the next call authorises again and reads the box.
  NyraRequest again = Retrieval(false);
  EXPECT_EQ(messaging_->HandleRetrieveMessages(again), 0);
  EXPECT_EQ(again.State().responses.size(), 1u);
}

}  // namespace
