// The service call frame that every service front-end shares: the lazy start through the locator,
// the request handlers' opening (queued or at once), the authorisation of a request (a carried
// token skips it; a refused stored token is dropped) and what each fault of the back end makes of
// an authorisation. A storage front-end of the test's own stands for the services that follow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AuthFixture.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/BaseServiceManager.h"
#include "online-client/services/Nyra_Pilvo.h"
#include "online-client/services/Nyra_Tavik.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Result.h"

namespace {

using online_test::AuthTest;
using testkit::HttpRecord;
using testkit::HttpReply;
using testkit::OnlineBackEnd;

// A storage client with one read: GET "/data/me/k" with the access token.
class ProbeClient final : public BaseServiceManager {
 public:
  ProbeClient(vtwebtools::VtWebTools& http, const std::string& host, const std::string& clientIdText)
      : BaseServiceManager(http, "tavik", clientIdText, 3) {
    SetBaseUrl(host);
  }
  std::int32_t Read(const std::string& token, std::string& answer, const NyraRequest* origin) {
    const ServiceRequestPtr request = std::make_shared<ServiceRequest>(origin);
    request->method = ServiceRequest::kGet;
    request->urlPrefix = "https://";
    request->path = "/data/me/k";
    AppendEncodedParam(request->data, "access_token=", token);
    return SendCompleteRequestString(request, answer);
  }
};

// The storage front-end's read in the frame's request form, run at once.
class ProbeStorage final : public Nyra_Tavik {
 public:
  using Nyra_Tavik::Nyra_Tavik;
  std::int32_t Read(NyraRequest& request) {
    std::string token;
    bool fromStore = false;
    if (const std::int32_t authorised = AuthorizeRequest(request, "storage", token, fromStore); authorised != 0)
      return authorised;
    std::string answer;
    const std::int32_t result = std::static_pointer_cast<ProbeClient>(ServiceClient())->Read(token, answer, &request);
    if (fromStore) ForgetRefusedToken(request.State().params["accountType"].asInt(), result);
    NyraUtils::AssignString(request, answer);
    request.State().error = result;
    return result;
  }

 protected:
  std::shared_ptr<BaseServiceManager> MakeServiceClient(vtwebtools::VtWebTools& http, const std::string& host,
                                                        const std::string& clientId) override {
    return std::make_shared<ProbeClient>(http, host, clientId);
  }
};

class ServiceFrameTest : public AuthTest {
 protected:
  void BeforeStart() override {
    backend_.SetAddress("storage", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    backend_.OnServiceUnder("/data/", "storage", [](const HttpRecord&, const OnlineBackEnd::Grant& grant) {
      return HttpReply::Text(200, "read for " + grant.credential);
    });
    auto storage = std::make_unique<ProbeStorage>(nyra_);
    storage_ = storage.get();
    nyra_->GetServices().Set<Nyra_Tavik>(std::move(storage));
  }
  NyraRequest ReadRequest(std::int32_t accountType) {
    NyraRequest request;
    request.State().params["accountType"] = accountType;
    return request;
  }
  std::string AnonymousCredential() { return "anonymous:" + AnonymousName(); }

  ProbeStorage* storage_ = nullptr;
};

TEST_F(ServiceFrameTest, TwoThreadsStartingOneServiceMakeOneClientAndAskTheLocatorOnce) {
  backend_.FailUnder("/locate", OnlineBackEnd::Fault::Hold());
  std::atomic<std::int32_t> first{1}, second{1};
  // Counted before the start: its locator request may reach the server before the test looks.
  const std::size_t before = backend_.server.Requests().size();
  std::thread a([&] { first = auth_->StartService(); });
  ASSERT_TRUE(backend_.server.WaitForRequests(before + 1, std::chrono::seconds(30)));
  std::atomic<bool> bStarted{false};
  std::thread b([&] {
    bStarted = true;
    second = auth_->StartService();
  });
  while (!bStarted) std::this_thread::yield();
  backend_.ClearFault("/locate");
  backend_.ReleaseHeld();
  a.join();
  b.join();
  EXPECT_EQ(first.load(), 0);
  EXPECT_EQ(second.load(), 0);
  std::size_t authLocates = 0;
  for (const HttpRecord& record : backend_.RequestsTo("/locate"))
    authLocates += OnlineBackEnd::FormValue(record.query, "service") == "auth" ? 1 : 0;
  EXPECT_EQ(authLocates, 1u);
  EXPECT_TRUE(auth_->KeldClient());
  EXPECT_EQ(auth_->StartService(), 0);
  EXPECT_EQ(backend_.Hits("/locate"), authLocates) << "a started client is kept";

  // A service the locator does not know gives -1 (not the locator's code), and no client.
  Nyra_Pilvo* messaging = nyra_->GetServices().Get<Nyra_Pilvo>();
  ASSERT_TRUE(messaging);
  EXPECT_EQ(messaging->StartService(), -1);
  EXPECT_FALSE(messaging->ServiceClient());
}

TEST_F(ServiceFrameTest, AQueuedHandlerAnswersBadParametersAtOnceAndCompletesOnlyOnDelivery) {
  // Delivered on this (the game) thread, inside the delivery call, and nowhere else.
  const std::thread::id gameThread = std::this_thread::get_id();
  bool delivering = false;
  std::vector<std::int32_t> delivered;
  std::atomic<int> elsewhere{0};
  const auto callback = [&](NyraRequest& done) {
    if (std::this_thread::get_id() != gameThread || !delivering) {
      ++elsewhere;
      return;
    }
    delivered.push_back(done.State().error);
  };
  NyraRequest bad;
  bad.SetCallback(callback, nullptr, false);
  bad.State().params["accountType"] = "20";
  bad.State().params["scope"] = "storage";
  EXPECT_EQ(auth_->HandleAuthorize(bad), NyraResult::kBadParameter);
  EXPECT_FALSE(bad.IsParamsValid());

  NyraRequest good;
  good.SetCallback(callback, nullptr, false);
  good.State().params["accountType"] = 20;
  good.State().params["scope"] = "storage";
  EXPECT_EQ(auth_->HandleAuthorize(good), 0);
  while (delivered.empty()) {
    delivering = true;
    Nyra::DispatchPendingCallbacks();
    delivering = false;
    std::this_thread::yield();
  }
  EXPECT_EQ(delivered, std::vector<std::int32_t>{0});
  EXPECT_EQ(elsewhere.load(), 0);
  EXPECT_EQ(good.State().error, 0);
  EXPECT_EQ(backend_.Hits("/authorize"), 1u) << "the bad request sent nothing";
  EXPECT_FALSE(Token(20).empty());
}

TEST_F(ServiceFrameTest, ACarriedTokenSkipsTheAuthorisationForAnyAccountType) {
  NyraRequest first = ReadRequest(20);
  ASSERT_EQ(storage_->Read(first), 0);
  EXPECT_EQ(first.State().text, "read for " + AnonymousCredential());
  EXPECT_EQ(first.State().params["scope"].asString(), "storage");
  ASSERT_EQ(backend_.Hits("/authorize"), 1u);
  NyraRequest unauthorised = ReadRequest(kAccountFacebook);
  EXPECT_EQ(storage_->Read(unauthorised), NyraResult::kNotLoggedIn);

  NyraRequest carried = ReadRequest(kAccountFacebook);
  carried.State().accessToken = Token(20);
  EXPECT_EQ(storage_->Read(carried), 0);
  EXPECT_EQ(carried.State().text, "read for " + AnonymousCredential());
  EXPECT_EQ(backend_.Hits("/authorize"), 1u);
  NyraRequest noType;
  noType.State().accessToken = Token(20);
  EXPECT_EQ(storage_->Read(noType), 0) << "no account type is read";

  NyraRequest realType;
  realType.State().params["accountType"] = 20.0;
  EXPECT_EQ(storage_->Read(realType), NyraResult::kBadParameter);
  EXPECT_FALSE(realType.IsParamsValid());
}

TEST_F(ServiceFrameTest, ATokenTheBackEndExpiredEarlyIsDroppedAndTheNextCallReauthorises) {
  NyraRequest first = ReadRequest(20);
  ASSERT_EQ(storage_->Read(first), 0);
  const std::string oldToken = Token(20);
  backend_.ExpireTokens(AnonymousCredential());

  NyraRequest refused = ReadRequest(20);
  EXPECT_EQ(storage_->Read(refused), 401);
  std::string token = "before";
  EXPECT_EQ(auth_->GetAccessToken(20, token), 404);
  EXPECT_EQ(token, "before") << "the record is gone";

  NyraRequest again = ReadRequest(20);
  EXPECT_EQ(storage_->Read(again), 0);
  EXPECT_EQ(backend_.Hits("/authorize"), 2u);
  EXPECT_NE(Token(20), oldToken);
  EXPECT_FALSE(Token(20).empty());

  // A carried token that the server refuses is the caller's: the store keeps its record.
  const std::string stored = Token(20);
  NyraRequest carried = ReadRequest(20);
  carried.State().accessToken = oldToken;
  EXPECT_EQ(storage_->Read(carried), 401);
  EXPECT_EQ(Token(20), stored);
}

// Each fault of the plan on "/authorize": its code, no token stored, and the authorisation lock
// let go (the next authorisation against the healthy back end succeeds).
TEST_F(ServiceFrameTest, EachFaultOfTheBackEndGivesItsCodeAndStoresNoToken) {
  StartKeld();
  const struct {
    const char* name;
    OnlineBackEnd::Fault fault;
    std::int32_t result;
  } cases[] = {
      {"500", 500, 500},
      {"503", 503, 503},
      {"malformed JSON", OnlineBackEnd::Fault::MalformedJson(), -12},
      {"not an object", OnlineBackEnd::Fault::NotObject(), -12},
      {"expired token", OnlineBackEnd::Fault::ExpiredToken(), 401},
      // The grant carries the password: it follows no redirect to another host (whose certificate
      // names another host besides), and the redirect is its answer.
      {"redirect to a host of another name", OnlineBackEnd::Fault::WrongName(), 307},
      {"held past the stall limit", OnlineBackEnd::Fault::Hold(), vtwebtools::kErrorAborted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auth_->Logout(20);
    backend_.FailUnder("/authorize", c.fault);
    std::atomic<std::int32_t> result{1};
    std::thread caller([&] { result = auth_->Authorize("storage", 20, false, {}, nullptr); });
    if (c.fault.kind == OnlineBackEnd::Fault::Kind::kHold) {
      const std::size_t sent = backend_.Hits("/authorize");
      while (backend_.Hits("/authorize") == sent) std::this_thread::yield();
      hand_.Advance(600'001);
    }
    caller.join();
    EXPECT_EQ(result.load(), c.result);
    std::string token;
    EXPECT_EQ(auth_->GetAccessToken(20, token), 404);
    EXPECT_EQ(token, "");
    backend_.ClearFault("/authorize");
    backend_.ReleaseHeld();
    EXPECT_EQ(auth_->Authorize("storage", 20, false, {}, nullptr), 0);
    EXPECT_FALSE(Token(20).empty());
  }
}

}  // namespace
